/*
 * Builds the app's whole look from one seed colour. themeFor makes the seed opaque, then derives
 * from it a QPalette and one application style sheet. toThemeData feeds themeFor the stored colour
 * of a fixed palette entry. The helpers in the anonymous namespace blend colours linearly, print
 * them as #rrggbb or rgba() text, and share the grey constants, so the palette and the style sheet
 * agree on their neutrals. appThemes keeps the fixed palettes in a function-local static that is
 * built on the first call and returned by reference from then on.
 */
#include "app_theme_data.h"

namespace {

// `a` laid over `base` at the given opacity, as an opaque colour; style
// sheets draw opaque tints more predictably than rgba() over unknown
// backgrounds.
QColor over(const QColor& base, const QColor& a, double opacity) {
    // Clamping keeps t within 0..1, so an opacity out of range can only give `base` (at 0) or `a`
    // (at 1), never a colour beyond the two.
    const double t = qBound(0.0, opacity, 1.0);
    // Each channel is interpolated as base + (a − base)·t. For example, a red channel of 0.5 laid
    // over white at 0.38 gives 1.0 + (0.5 − 1.0)·0.38 = 0.81. The alpha of both inputs is ignored,
    // so the result is always opaque.
    return QColor::fromRgbF(float(base.redF() + (a.redF() - base.redF()) * t),
                            float(base.greenF() + (a.greenF() - base.greenF()) * t),
                            float(base.blueF() + (a.blueF() - base.blueF()) * t));
}

QString hex(const QColor& c) {
    // HexRgb leaves out alpha and always yields "#rrggbb". Every colour printed here comes from
    // over() or from the opaque primary, so nothing is lost.
    return c.name(QColor::HexRgb);
}

QString rgba(const QColor& c, double alpha) {
    // The channels print as 0..255 integers but alpha as a 0..1 fraction with two decimals, so
    // rgba(kBlack, 0.04) reads "rgba(0, 0, 0, 0.04)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(alpha, 'f', 2));
}

const QColor kWhite(0xFFFFFFFF);
const QColor kBlack(0xFF000000);
const QColor kText(0xFF212121);          // grey 900
const QColor kSecondaryText(0xFF757575); // grey 600
const QColor kDisabledText(0xFF9E9E9E);  // grey 500
const QColor kDivider(0xFFE0E0E0);       // grey 300
const QColor kOutline(0xFFBDBDBD);       // grey 400

// All three colour groups get the same roles, and disabled ones differ only in text and highlight.
// The seed reaches only Highlight, Link and LinkVisited; everything else stays neutral whatever
// the theme.
QPalette paletteFor(const QColor& c) {
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? kDisabledText : kText;
        p.setColor(group, QPalette::Window, kWhite);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, kWhite);
        p.setColor(group, QPalette::AlternateBase, QColor(0xFFFAFAFA));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, kSecondaryText);
        p.setColor(group, QPalette::Button, kWhite);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, kWhite);
        // A disabled highlight is the seed at 38% over white, an opaque pale tint, matching the
        // opaque-only approach of over().
        p.setColor(group, QPalette::Highlight, disabled ? over(kWhite, c, 0.38) : c);
        p.setColor(group, QPalette::HighlightedText, kWhite);
        p.setColor(group, QPalette::Link, c);
        p.setColor(group, QPalette::LinkVisited, c);
        p.setColor(group, QPalette::ToolTipBase, QColor(0xFF616161));
        p.setColor(group, QPalette::ToolTipText, kWhite);
        p.setColor(group, QPalette::Light, kWhite);
        p.setColor(group, QPalette::Midlight, QColor(0xFFEEEEEE));
        p.setColor(group, QPalette::Mid, kOutline);
        p.setColor(group, QPalette::Dark, QColor(0xFF9E9E9E));
        p.setColor(group, QPalette::Shadow, QColor(0xFF616161));
    }
    return p;
}

QString styleSheetFor(const QColor& c) {
    const QString primary = hex(c);
    // Hover and pressed darken the seed toward black by 4% and 12%. For example, a channel of 200
    // becomes 200·0.96 = 192 on hover and 200·0.88 = 176 when pressed.
    const QString hover = hex(over(c, kBlack, 0.04));
    const QString pressed = hex(over(c, kBlack, 0.12));
    // A busy button keeps its colour, only paler, so the white spinner in
    // it stays visible.
    const QString disabled = hex(over(kWhite, c, 0.55));
    // tint8 and tint12 are the seed at 8% and 12% over white. They serve as light backgrounds
    // behind primary-coloured text on hover, on press and on selected menu items.
    const QString tint8 = hex(over(kWhite, c, 0.08));
    const QString tint12 = hex(over(kWhite, c, 0.12));
    const QString subtleHover = rgba(kBlack, 0.04);

    QString s;
    s += QStringLiteral(
        "QToolTip { background-color: #616161; color: white; border: none; padding: 4px 8px; }\n");
    s += QStringLiteral("QScrollArea { border: none; background: transparent; }\n");

    // App bar: flat, primary, white title centred by the widget itself.
    s += QStringLiteral("AppBar { background-color: %1; border: none; }\n").arg(primary);
    // The pixel size comes from AppThemeData::appBarTitleSize, so changing that constant changes
    // the sheet without editing this string.
    s += QStringLiteral("AppBar QLabel#appBarTitle { color: white; font-size: %1px;"
                        " font-weight: 700; background: transparent; }\n")
             .arg(AppThemeData::appBarTitleSize);
    s += QStringLiteral("AppBar QLabel { color: white; background: transparent; }\n");

    // Raised (filled) buttons by default; text and outlined ones on request.
    s += QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: 20px;"
                        " padding: 0px 24px; min-height: 40px; font-weight: 500; }\n"
                        "QPushButton:hover { background-color: %2; }\n"
                        "QPushButton:pressed { background-color: %3; }\n"
                        "QPushButton:disabled { background-color: %4; color: rgba(255, 255, 255, 0.85); }\n")
             .arg(primary, hover, pressed, disabled);
    // Buttons whose "variant" property is "text", and every button inside a QDialogButtonBox, give
    // up the filled default for primary-coloured text on a transparent background, tinted pale on
    // hover and press.
    s += QStringLiteral(
             "QPushButton[variant=\"text\"], QDialogButtonBox QPushButton { background-color: transparent;"
             " color: %1; padding: 0px 12px; }\n"
             "QPushButton[variant=\"text\"]:hover, QDialogButtonBox QPushButton:hover { background-color: "
             "%2; }\n"
             "QPushButton[variant=\"text\"]:pressed, QDialogButtonBox QPushButton:pressed { "
             "background-color: %3; }\n"
             "QPushButton[variant=\"text\"]:disabled, QDialogButtonBox QPushButton:disabled {"
             " background-color: transparent; color: #9E9E9E; }\n")
             .arg(primary, tint8, tint12);
    // Outlined buttons use the neutral outline grey for their border and primary for their text;
    // when disabled, both turn to the greys.
    s += QStringLiteral(
             "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1;"
             " border: 1px solid #BDBDBD; }\n"
             "QPushButton[variant=\"outlined\"]:hover { background-color: %2; }\n"
             "QPushButton[variant=\"outlined\"]:disabled { color: #9E9E9E; border-color: #E0E0E0; }\n")
             .arg(primary, tint8);

    // Unselected tabs keep a transparent 2px bottom border, so the 2px primary underline of the
    // selected tab replaces it without changing the tab's height. %1 appears twice and fills both
    // the text colour and the underline.
    s += QStringLiteral("QTabBar::tab { background: transparent; color: #757575; border: none;"
                        " border-bottom: 2px solid transparent; padding: 10px 16px; font-weight: 500; }\n"
                        "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }\n"
                        "QTabBar::tab:hover:!selected { background: %2; }\n"
                        "QTabWidget::pane { border: none; border-top: 1px solid #E0E0E0; }\n")
             .arg(primary, subtleHover);

    // The selected menu item gets the 12% tint but keeps the dark text colour, so it stays
    // readable on any seed.
    s += QStringLiteral("QMenu { background-color: white; border: 1px solid #E0E0E0; padding: 4px 0px; }\n"
                        "QMenu::item { padding: 8px 24px 8px 16px; color: #212121; }\n"
                        "QMenu::item:selected { background-color: %1; color: #212121; }\n")
             .arg(tint12);
    return s;
}

} // namespace

// toRgb converts a colour given in any spec to RGB before setAlpha forces it opaque. A translucent
// seed therefore still yields opaque palette and sheet colours.
ThemeData AppThemeData::themeFor(const QColor& seed) {
    ThemeData t;
    t.primary = seed.toRgb();
    t.primary.setAlpha(255);
    t.onPrimary = kWhite;
    t.font.setFamilies({fontFamily, emojiFontFamily});
    t.font.setPixelSize(14);
    t.palette = paletteFor(t.primary);
    t.styleSheet = styleSheetFor(t.primary);
    return t;
}

ThemeData AppThemeData::toThemeData() const {
    // fromRgba keeps the stored alpha, but themeFor replaces it with 255 anyway.
    return themeFor(QColor::fromRgba(color));
}

const QList<AppThemeData>& appThemes() {
    // Each entry fills id, nombre, emoji, color and descripcion in declaration order. The order of
    // the list is the order the caller gets.
    static const QList<AppThemeData> themes = {
        {QStringLiteral("guinda_nem"), QStringLiteral("Guinda NEM"), QStringLiteral("🏫"), 0xFF6E182A,
         QStringLiteral("Colores oficiales SEP")},
        {QStringLiteral("azul_oceano"), QStringLiteral("Azul Océano"), QStringLiteral("🌊"), 0xFF1A4A7A,
         QStringLiteral("Mar y cielo despejado")},
        {QStringLiteral("verde_bosque"), QStringLiteral("Verde Bosque"), QStringLiteral("🌿"), 0xFF1B5E38,
         QStringLiteral("Naturaleza y calma")},
        {QStringLiteral("morado_real"), QStringLiteral("Morado Real"), QStringLiteral("💜"), 0xFF4A1A7A,
         QStringLiteral("Creatividad y nobleza")},
        {QStringLiteral("ambar_calido"), QStringLiteral("Ámbar Cálido"), QStringLiteral("🍂"), 0xFF8C4A00,
         QStringLiteral("Tierra y energía")},
        {QStringLiteral("indigo_noche"), QStringLiteral("Índigo Nocturno"), QStringLiteral("🌙"), 0xFF1A237E,
         QStringLiteral("Profesionalismo")},
        {QStringLiteral("rosa_primavera"), QStringLiteral("Rosa Primavera"), QStringLiteral("🌸"), 0xFF7A1A4A,
         QStringLiteral("Optimismo y alegría")},
        {QStringLiteral("turquesa_menta"), QStringLiteral("Turquesa Menta"),
         QStringLiteral("\U0001F3DD\uFE0F"), 0xFF00796B, QStringLiteral("Calma y frescura")},
        {QStringLiteral("esmeralda"), QStringLiteral("Esmeralda"), QStringLiteral("🌲"), 0xFF0E5A44,
         QStringLiteral("Éxito y esperanza")},
        {QStringLiteral("terracota"), QStringLiteral("Terracota"), QStringLiteral("🧱"), 0xFFA0402C,
         QStringLiteral("Herencia y calidez")},
        {QStringLiteral("oro_escolar"), QStringLiteral("Oro Escolar"), QStringLiteral("\u2600\uFE0F"),
         0xFFB58900, QStringLiteral("Brillo e iluminación")},
        {QStringLiteral("naranja_citrico"), QStringLiteral("Naranja Cítrico"), QStringLiteral("🍊"),
         0xFFD84315, QStringLiteral("Juventud y entusiasmo")},
        {QStringLiteral("gris_grafito"), QStringLiteral("Gris Grafito"), QStringLiteral("🪨"), 0xFF37474F,
         QStringLiteral("Elegancia y sobriedad")},
        {QStringLiteral("lavanda"), QStringLiteral("Lavanda"), QStringLiteral("🪻"), 0xFF5E35B1,
         QStringLiteral("Sabiduría e intuición")},
    };
    // A reference to the same list is returned on every call, so callers may keep it for the
    // program's lifetime.
    return themes;
}
