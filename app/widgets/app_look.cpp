/*
 * Sets up the interface's fonts, locale, Qt translations and widget style once, and gives small
 * helpers for the app font, plain-text labels and tooltips, and colour arithmetic. Fonts go
 * through ensureFamily, which tries the shipped folders, then the system's families, then the
 * fallback folders. loadFrom registers every matching file in one folder before it checks whether
 * the family appeared. initialize runs its work on the first call only. The colour helpers are
 * plain functions of their arguments, except primary(), which reads AppTheme's current colour.
 */
#include "app_look.h"
#include <QPalette>
#include <QLabel>
#include "widgets/app_theme.h"

#include "providers/app_theme_data.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTranslator>

namespace {

// loadFrom logs each registered file under this category, so those messages can be switched on or
// off apart from the rest of the output.
Q_LOGGING_CATEGORY(fontLog, "plumaris.fonts")

// The fonts the program ships with: a macOS bundle's resources, or the
// "fonts" folder beside the program (a Linux install). They are the known
// versions, so they are taken even where the system has the family.
QStringList shippedFontFolders() {
    // cleanPath resolves the "..", so the bundle path steps from the executable's folder to the
    // sibling Resources folder; the bundle folder is tried before the folder beside the program.
    const QString appDir = QCoreApplication::applicationDirPath();
    return {QDir::cleanPath(appDir + QStringLiteral("/../Resources/fonts")), appDir + QStringLiteral("/fonts")};
}

// Where a family the system lacks may still be: the source tree's assets,
// then where Debian's font packages put them.
QStringList fallbackFontFolders() {
    // The assets folder goes in only when the build defines PLUMARIS_ASSETS_DIR, and it comes
    // before every system folder.
    QStringList dirs;
#ifdef PLUMARIS_ASSETS_DIR
    dirs << QStringLiteral(PLUMARIS_ASSETS_DIR "/fonts");
#endif
    dirs << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont")
         << QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF")
         << QStringLiteral("/usr/share/fonts/truetype/roboto/hinted")
         << QStringLiteral("/usr/share/fonts/truetype/noto");
    return dirs;
}

// Asks the font database each time, so fonts registered since the last call count; the
// case-insensitive match accepts a family whatever its capitals.
bool familyAvailable(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Registers the files matching `patterns` from the first of `dirs` that
// gives the family.
bool loadFrom(const QStringList& dirs, const QString& family, const QStringList& patterns) {
    // A folder counts only when at least one file was registered and the family then exists under
    // that name; otherwise the next folder is tried, and fonts already registered from the earlier
    // folder stay registered.
    for (const QString& dir : dirs) {
        const QStringList files = QDir(dir).entryList(patterns, QDir::Files);
        bool loaded = false;
        for (const QString& file : files) {
            const QString path = QDir(dir).filePath(file);
            // addApplicationFont gives a negative id for a file it cannot read as a font.
            if (QFontDatabase::addApplicationFont(path) >= 0) {
                loaded = true;
                qCDebug(fontLog).noquote() << "Font" << family << "from" << path;
            }
        }
        if (loaded && familyAvailable(family))
            return true;
    }
    return false;
}

// The || chain stops at the first success: a shipped copy is taken even when the system has the
// family, the system copy comes second, and the fallback folders come last. When all three fail
// there is only a warning, and Qt substitutes another font.
void ensureFamily(const QString& family, const QStringList& patterns) {
    if (loadFrom(shippedFontFolders(), family, patterns) || familyAvailable(family) ||
        loadFrom(fallbackFontFolders(), family, patterns))
        return;
    qWarning().noquote() << "Font not found:" << family;
}

bool g_initialized = false;

} // namespace

namespace AppLook {

void initialize() {
    // Every call after the first returns here and does nothing, because the flag is set before any
    // of the work runs.
    if (g_initialized)
        return;
    g_initialized = true;

    // Roboto ships as several files, one per weight, so its pattern matches all of them; the other
    // two families each come from a single file.
    ensureFamily(AppThemeData::fontFamily, {QStringLiteral("Roboto-*.ttf")});
    ensureFamily(AppFonts::iconFamily, {QStringLiteral("MaterialIcons-Regular.ttf")});
    ensureFamily(AppThemeData::emojiFontFamily, {QStringLiteral("NotoColorEmoji.ttf")});

    // setDefault affects QLocale objects made after this line, such as the one a
    // default-constructed QLocale gives for number and date formatting.
    const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    QLocale::setDefault(spanish);

    // With no application object yet, the translation step is skipped. The translator's parent is
    // the application, so it lives as long as the application does.
    if (auto* app = QCoreApplication::instance()) {
        auto* translator = new QTranslator(app);
        // Tries qtbase_es_MX first, then qtbase_es.
        if (translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
        } else {
            qWarning() << "Qt's Spanish translations were not found";
            // A translator that loaded nothing is deleted here, because it is never installed.
            delete translator;
        }
    }
    // The cast succeeds only for a widgets QApplication, so a QCoreApplication or QGuiApplication
    // gets no style. When Fusion cannot be created, the current style stays.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
}

} // namespace AppLook

namespace AppFonts {

QFont font(int pixelSize, QFont::Weight weight) {
    QFont f;
    // Roboto is listed first; for characters Roboto lacks, Qt then looks in the emoji family.
    f.setFamilies({AppThemeData::fontFamily, AppThemeData::emojiFontFamily});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont iconFont(int pixelSize) {
    QFont f(iconFamily);
    f.setPixelSize(pixelSize);
    // NoFontMerging keeps Qt from taking missing glyphs from other fonts, so every character is
    // drawn with the icon family alone.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool iconFontAvailable() {
    // This is true as well when the system, not the app, supplied the family, because the check
    // asks the database and not whether loadFrom succeeded.
    return familyAvailable(iconFamily);
}

} // namespace AppFonts

namespace AppLabels {

// The colour goes into the label's own palette as WindowText. Without a parent, the caller owns
// the returned label.
QLabel* plain(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(AppFonts::font(pixelSize, weight));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

QString plainToolTip(const QString& text) {
    // A text that Qt would not take for markup is returned unchanged. One that it would take is
    // escaped and wrapped in a paragraph, which Qt then reads as markup and shows with the
    // entities as literal characters.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace AppLabels

namespace AppColors {

QColor primary() {
    const QColor current = AppTheme::instance()->primary();
    // m_current in AppTheme stays invalid until a theme is first put, and during that time the
    // palette's highlight colour stands in.
    return current.isValid() ? current : QApplication::palette().color(QPalette::Highlight);
}

QColor tint(const QColor& color, qreal alpha) {
    const QColor c = color.toRgb();
    // This moves each channel from white toward the colour by alpha, and the input's own alpha is
    // ignored. For example, channel 200 at alpha 0.5 gives 255 − 27.5 + 0.5 = 228. Alpha 0 gives
    // white, and alpha 1 gives the original colour.
    auto mix = [alpha](int channel) { return int(255 + (channel - 255) * alpha + 0.5); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

QColor withAlpha(const QColor& color, qreal alpha) {
    QColor c = color;
    // This replaces the existing alpha instead of scaling it; see withOpacity for scaling.
    c.setAlphaF(float(alpha));
    return c;
}

QColor withOpacity(const QColor& color, qreal opacity) {
    QColor c = color;
    // The two alphas multiply: a colour at 0.5 alpha with opacity 0.5 ends at 0.25.
    c.setAlphaF(float(color.alphaF() * opacity));
    return c;
}

QColor mix(const QColor& from, const QColor& to, qreal t) {
    // Each channel is interpolated in linear RGB floats. For example, black to white at t = 0.25
    // gives 0.25 in each colour channel.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace AppColors

