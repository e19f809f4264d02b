// Renders the widget kit offscreen into PNG files, one per group of
// widgets, so the look can be checked by eye:
//   QT_QPA_PLATFORM=offscreen widget_kit_shots /tmp/kit-shots
#include "providers/app_theme_data.h"
#include "widgets/animations.h"
#include "widgets/app_bar.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/circular_spinner.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/drawer_overlay.h"
#include "widgets/flow_layout.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"
#include "widgets/network_image.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_field.h"
#include "widgets/pill.h"
#include "widgets/responsive_grid.h"
#include "widgets/shimmer.h"
#include "widgets/switch.h"
#include "widgets/validators.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The output directory for every shot. main sets it before any shot is taken.
QString g_dir;

// Runs a local event loop for ms milliseconds so layouts, paints, timers and animations can move
// on before a grab.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the widget as it renders and writes name.png into g_dir.
void shot(QWidget* w, const QString& name) {
    w->grab().save(QDir(g_dir).filePath(name + QStringLiteral(".png")));
}

// Builds an unparented top-level page that the caller shows and deletes. The background rule
// targets the page's object name so it does not cascade to children, and WA_StyledBackground makes
// a plain QWidget paint it.
QWidget* page(int w, int h) {
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("shotPage"));
    p->setAttribute(Qt::WA_StyledBackground);
    p->setStyleSheet(QStringLiteral("#shotPage { background-color: #FAFAFA; }"));
    p->resize(w, h);
    return p;
}

// Creates a label in the app font at the given point size and weight.
QLabel* text(const QString& t, QWidget* parent, int size = 14, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(t, parent);
    l->setFont(AppFonts::font(size, weight));
    return l;
}

// Three bars: one with a back button; one with a menu button, a white spinner and a sync action;
// and one with a back button and a dimmed group name on the right.
void appBars() {
    auto* p = page(720, 260);
    auto* col = new QVBoxLayout(p);
    auto* bar = new AppBar(QStringLiteral("Editar Perfil"), p);
    bar->setBackButton();
    auto* bar2 = new AppBar(QStringLiteral("Inicio"), p);
    bar2->setMenuButton();
    auto* spin = new CircularSpinner(20, 2, Qt::white);
    bar2->addAction(spin);
    bar2->addActionIcon(QStringLiteral("cloud_sync"), QStringLiteral("Sincronizar"));
    auto* bar3 = new AppBar(QStringLiteral("Trimestre 1"), p);
    bar3->setBackButton();
    auto* right = new QLabel(QStringLiteral("1º A"));
    right->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7);"));
    bar3->addAction(right);
    col->addWidget(bar);
    col->addWidget(bar2);
    col->addWidget(bar3);
    col->addStretch();
    // The page is shown and given 50 ms before the grab, so the bars are laid out and painted.
    p->show();
    wait(50);
    shot(p, QStringLiteral("appbars"));
    delete p;
}

void buttons() {
    // Busy mode is switched on only after the page is shown, and 300 ms pass so the spinners have
    // turned before the shot.
    auto* p = page(520, 300);
    auto* col = new QVBoxLayout(p);
    col->setSpacing(12);
    auto* raised = new QPushButton(QStringLiteral("Entrar al Dashboard"), p);
    auto* busy = new BusyButton(QStringLiteral("Actualizar Contraseña"), p);
    auto* busyText = new BusyButton(QStringLiteral("Guardar Cambios"), p);
    busyText->setIcon(MaterialIcons::icon(QStringLiteral("save"), 20, Qt::white));
    busyText->setBusyText(QStringLiteral("Guardando..."));
    auto* textButton = new QPushButton(QStringLiteral("Cancelar y regresar al inicio"), p);
    textButton->setProperty("variant", QStringLiteral("text"));
    auto* outlined = new QPushButton(QStringLiteral("Añadir nuevo rasgo"), p);
    outlined->setProperty("variant", QStringLiteral("outlined"));
    outlined->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, QColor(0xFF6E182A)));
    auto* disabled = new QPushButton(QStringLiteral("Deshabilitado"), p);
    disabled->setEnabled(false);
    // The initializer list needs a single element type, so the BusyButtons are cast to
    // QPushButton.
    for (auto* b : {static_cast<QPushButton*>(raised), static_cast<QPushButton*>(busy),
                    static_cast<QPushButton*>(busyText), textButton, outlined, disabled})
        col->addWidget(b);
    p->show();
    wait(30);
    busy->setBusy(true);
    busyText->setBusy(true);
    wait(300);
    shot(p, QStringLiteral("buttons"));
    delete p;
}

void fields() {
    auto* p = page(520, 620);
    // Fields are shot on white, replacing the page's default background rule.
    p->setStyleSheet(QStringLiteral("#shotPage { background-color: white; }"));
    auto* col = new QVBoxLayout(p);
    col->setSpacing(10);
    auto* email = new OutlinedTextField(QStringLiteral("Correo Electrónico"), p);
    email->setPrefixIcon(QStringLiteral("email"));
    auto* filled = new OutlinedTextField(QStringLiteral("Nombres"), p);
    filled->setPrefixIcon(QStringLiteral("person"));
    filled->setText(QStringLiteral("María José"));
    filled->setRadius(12);
    auto* password = new OutlinedTextField(QStringLiteral("Contraseña"), p);
    password->setPrefixIcon(QStringLiteral("lock"));
    password->setObscured(true);
    password->setText(QStringLiteral("secreto123"));
    auto* invalid = new OutlinedTextField(QStringLiteral("Nombre de la escuela *"), p);
    invalid->setHint(QStringLiteral("Ej. Primaria Centenario"));
    invalid->setPrefixIcon(QStringLiteral("school"));
    invalid->setValidators({Validators::required(QStringLiteral("El nombre es obligatorio"))});
    // validate() runs now on the empty field, so the required-field error appears in the shot.
    invalid->validate();
    auto* focused = new OutlinedTextField(QStringLiteral("Clave de la escuela (Opcional)"), p);
    focused->setHint(QStringLiteral("Ej. 00DPR0000X"));
    focused->setPrefixIcon(QStringLiteral("badge"));
    auto* grado = new OutlinedDropdown(QStringLiteral("Grado *"), p);
    grado->addItems(
        {QStringLiteral("Primer grado"), QStringLiteral("Segundo grado"), QStringLiteral("Tercer grado")});
    grado->setPrefixIcon(QStringLiteral("stairs"));
    auto* ciclo = new OutlinedDropdown(QStringLiteral("Ciclo escolar *"), p);
    ciclo->addItems({QStringLiteral("2024-2025"), QStringLiteral("2025-2026")});
    ciclo->setValue(QStringLiteral("2025-2026"));
    ciclo->setPrefixIcon(QStringLiteral("calendar_today"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{email, filled, password, invalid, focused, grado, ciclo})
        col->addWidget(w);
    col->addStretch();
    p->show();
    // The page is made the active window before the line edit takes focus, so the focused look is
    // drawn.
    QApplication::setActiveWindow(p);
    focused->lineEdit()->setFocus();
    wait(50);
    shot(p, QStringLiteral("fields"));
    delete p;
}

// The school selector's list, open: as wide as its box at least, names whole.
void dropdownPopup() {
    auto* p = page(420, 260);
    auto* col = new QVBoxLayout(p);
    auto* escuelas = new OutlinedDropdown(QString(), p);
    escuelas->setFixedWidth(280);
    escuelas->setRadius(12);
    const QStringList nombres{QStringLiteral("Telesecundaria Benito Juarez"),
                              QStringLiteral("Telesecundaria Lázaro Cárdenas del Río"),
                              QStringLiteral("ETV 12")};
    for (int i = 0; i < nombres.size(); ++i) {
        // Each school name carries its index as item data, and each gets the school icon.
        escuelas->addItem(nombres.at(i), i);
        escuelas->comboBox()->setItemIcon(i, MaterialIcons::icon(QStringLiteral("school"), 20));
    }
    escuelas->setValue(0);
    col->addWidget(escuelas);
    col->addStretch();
    p->show();
    wait(50);
    escuelas->comboBox()->showPopup();
    wait(50);
    // The open list is its own top-level window, so it is grabbed separately and drawn onto the
    // page's image at its on-screen offset.
    QWidget* popup = escuelas->comboBox()->view()->window();
    // The page and its open list, side by side as they stand on screen.
    const QPoint at = p->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    // The canvas is big enough for both the page and the list. For example, a 300-wide list at x
    // 140 on the 420-wide page needs 440.
    QPixmap both(
        QSize(qMax(p->width(), at.x() + popup->width()), qMax(p->height(), at.y() + popup->height())));
    both.fill(Qt::white);
    {
        // The painter is scoped so it has finished before the pixmap is saved.
        QPainter painter(&both);
        painter.drawPixmap(0, 0, p->grab());
        painter.drawPixmap(at, popup->grab());
    }
    both.save(QDir(g_dir).filePath(QStringLiteral("dropdown_popup.png")));
    escuelas->comboBox()->hidePopup();
    delete p;
}

// A tooltip of a record's name that looks like markup, as Qt shows it.
void plainToolTip() {
    auto* p = page(300, 120);
    p->show();
    wait(50);
    // The name mixes tags, an ampersand and bare brackets, so the shot shows whether plainToolTip
    // keeps them as written.
    QToolTip::showText(p->mapToGlobal(QPoint(20, 20)),
                       AppLabels::plainToolTip(QStringLiteral("<b>Ana</b> & <Luz>")), p);
    wait(50);
    // Qt shows the tooltip in its own top-level label named qtooltip_label. It is found among the
    // top-level widgets and grabbed only while visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible())
            shot(w, QStringLiteral("tooltip_markup_name"));
    QToolTip::hideText();
    delete p;
}

void cardsAndPills() {
    auto* p = page(640, 380);
    p->setStyleSheet(QStringLiteral("#shotPage { background-color: #F5F5F5; }"));
    auto* col = new QVBoxLayout(p);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);
    auto* card = new Card(p);
    auto* cl = new QHBoxLayout(card);
    cl->setContentsMargins(16, 16, 16, 16);
    cl->addWidget(text(QStringLiteral("Lenguajes"), card, 16, QFont::Bold));
    cl->addStretch();
    // The two sum pills get three colours each and the percentage pill two.
    auto* ok = new Pill(QStringLiteral("Σ 100 / 100 %"), card);
    ok->setColors(QColor(MaterialColors::green50), QColor(MaterialColors::green700),
                  QColor(MaterialColors::green500));
    ok->setBold(true);
    auto* bad = new Pill(QStringLiteral("Σ 110 / 100 %"), card);
    bad->setColors(QColor(MaterialColors::red50), QColor(MaterialColors::red700),
                   QColor(MaterialColors::red500));
    bad->setBold(true);
    auto* pct = new Pill(QStringLiteral("40%"), card);
    pct->setColors(QColor(MaterialColors::blue50), QColor(MaterialColors::blue900));
    pct->setBold(true);
    cl->addWidget(ok);
    cl->addWidget(bad);
    cl->addWidget(pct);
    col->addWidget(card);

    auto* row = new QHBoxLayout;
    auto* chip = new Pill(QStringLiteral("1º A"), p);
    chip->setIcon(QStringLiteral("groups"), 18);
    // The group chip's background is the primary brightened by lighter(190), a factor of 1.9.
    chip->setColors(QColor(0xFF6E182A).lighter(190), QColor(0xFF6E182A));
    auto* menuChip = new Pill(QStringLiteral("Comprensión lectora"), p);
    menuChip->setTrailingIcon(QStringLiteral("arrow_drop_down"));
    menuChip->setColors(QColor(MaterialColors::indigo50), QColor(MaterialColors::indigo700));
    menuChip->setClickable(true);
    auto* date = new Pill(QStringLiteral("5 Mar, 2025"), p);
    date->setColors(QColor(MaterialColors::grey100), QColor(MaterialColors::grey700),
                    QColor(MaterialColors::grey300));
    row->addWidget(chip);
    row->addWidget(menuChip);
    row->addWidget(date);
    row->addStretch();
    col->addLayout(row);

    auto* loginCard = new Card(p);
    loginCard->setRadius(24);
    // The login card passes an invalid colour for its border and gets a wider shadow: blur 30, 8
    // pixels down.
    loginCard->setBorderColor(QColor());
    loginCard->setShadow(30, QColor(0, 0, 0, 35), {0, 8});
    loginCard->setMinimumHeight(120);
    auto* ll = new QVBoxLayout(loginCard);
    ll->setContentsMargins(32, 24, 32, 24);
    ll->addWidget(text(QStringLiteral("Iniciar Sesión"), loginCard, 28, QFont::Bold));
    ll->addWidget(text(QStringLiteral("Ingresa tus credenciales para continuar"), loginCard, 14));
    col->addWidget(loginCard);
    col->addStretch();
    p->show();
    wait(30);
    shot(p, QStringLiteral("cards_pills"));
    delete p;
}

void spinnersAndSwitches() {
    auto* p = page(520, 200);
    auto* col = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    row->addWidget(new CircularSpinner(p));
    row->addWidget(new CircularSpinner(48, 5, QColor(MaterialColors::teal), p));
    // The small white spinner sits on a box filled with the primary colour.
    auto* onPrimary = new QWidget(p);
    onPrimary->setAttribute(Qt::WA_StyledBackground);
    onPrimary->setStyleSheet(QStringLiteral("background-color: #6E182A;"));
    onPrimary->setFixedSize(60, 40);
    auto* small = CircularSpinner::smallWhite(onPrimary);
    small->move(20, 10);
    row->addWidget(onPrimary);
    row->addStretch();
    col->addLayout(row);
    auto* row2 = new QHBoxLayout;
    auto* off = new Switch(p);
    auto* on = new Switch(p);
    on->setChecked(true);
    auto* disabled = new Switch(p);
    disabled->setEnabled(false);
    auto* disabledOn = new Switch(p);
    disabledOn->setChecked(true);
    disabledOn->setEnabled(false);
    // The four switches cover off, on, and both of those while disabled.
    for (auto* s : {off, on, disabled, disabledOn})
        row2->addWidget(s);
    row2->addStretch();
    col->addLayout(row2);
    p->show();
    // 400 ms lets the spinners turn and the switches settle before the shot.
    wait(400);
    shot(p, QStringLiteral("spinners_switches"));
    delete p;
}

void iconsAndEmoji() {
    auto* p = page(720, 260);
    p->setStyleSheet(QStringLiteral("#shotPage { background-color: white; }"));
    auto* col = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    // Each name is drawn through IconLabel at 32 in the same dark grey.
    for (const char* name : {"lock_reset", "person_pin", "menu_book", "cloud_sync", "school", "cake", "badge",
                             "video_library", "settings", "logout", "home", "calendar_month", "bar_chart"})
        row->addWidget(new IconLabel(QString::fromLatin1(name), 32, QColor(0xFF333333), p));
    row->addStretch();
    col->addLayout(row);
    QString emoji;
    // Joins every theme's emoji, each followed by a space, into one line of text.
    for (const auto& t : appThemes())
        emoji += t.emoji + QLatin1Char(' ');
    col->addWidget(text(emoji, p, 28));
    col->addWidget(
        text(QStringLiteral("👩‍🏫  Maestra     👨‍🏫  Maestro     ✅ ❌ 🎉 ✨"), p, 18));
    col->addWidget(text(QStringLiteral("Sincronización completada ✅ — Ámbar Cálido, Índigo"), p, 16));
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new IconButton(QStringLiteral("edit"), 22, QColor(MaterialColors::blue400), p));
    row2->addWidget(new IconButton(QStringLiteral("delete"), 22, QColor(MaterialColors::red400), p));
    row2->addWidget(new IconButton(QStringLiteral("chevron_right"), 24, QColor(MaterialColors::grey600), p));
    row2->addStretch();
    col->addLayout(row2);
    p->show();
    wait(30);
    shot(p, QStringLiteral("icons_emoji"));
    delete p;
}

void flowAndGrid() {
    auto* p = page(560, 520);
    auto* col = new QVBoxLayout(p);
    auto* tiles = new QWidget(p);
    auto* flow = new FlowLayout(tiles, 12, 12);
    for (const auto& t : appThemes()) {
        auto* tile = new QWidget(tiles);
        // Tiles have a fixed 80 by 84 size, so the flow layout wraps them by the page width.
        tile->setFixedSize(80, 84);
        auto* tl = new QVBoxLayout(tile);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(4);
        auto* circle = new QLabel(t.emoji, tile);
        circle->setAlignment(Qt::AlignCenter);
        circle->setFixedSize(44, 44);
        circle->setFont(AppFonts::font(20));
        // The circle is a 44-pixel label with a border radius of 22, half its side, so the style
        // sheet rounds it fully.
        circle->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 22px;")
                                  .arg(QColor::fromRgba(t.color).name()));
        auto* name = text(t.nombre, tile, 12);
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        tl->addWidget(circle, 0, Qt::AlignHCenter);
        tl->addWidget(name);
        flow->addWidget(tile);
    }
    col->addWidget(tiles);
    auto* gridBox = new QWidget(p);
    auto* grid = new ResponsiveGrid(gridBox, {{0, 1}, {400, 2}, {900, 3}});
    for (int i = 1; i <= 3; ++i) {
        auto* c = new Card(gridBox);
        c->setMinimumHeight(70);
        auto* cl = new QVBoxLayout(c);
        // The pattern gives the titles 1er, 2er and 3er Trimestre.
        cl->addWidget(text(QStringLiteral("%1er Trimestre").arg(i), c, 15, QFont::Bold));
        grid->addWidget(c);
    }
    col->addWidget(gridBox);
    col->addStretch();
    p->show();
    wait(30);
    shot(p, QStringLiteral("flow_grid"));
    delete p;
}

void messageBars() {
    // Each case holds a file name, the bar options and the message text.
    struct Case {
        const char* name;
        MessageBarOptions options;
        QString text;
    };
    // Every option set starts from its defaults and changes only floating, a colour or the kind.
    MessageBarOptions floatingGreen;
    floatingGreen.floating = true;
    floatingGreen.textColor = QColor(MaterialColors::green);
    MessageBarOptions floatingPrimary;
    floatingPrimary.floating = true;
    floatingPrimary.background = QColor(0xFF6E182A);
    MessageBarOptions success;
    success.kind = MessageKind::Success;
    MessageBarOptions error;
    error.kind = MessageKind::Error;
    const QList<Case> cases = {
        {"bar_default", {}, QStringLiteral("Estudiante descartado")},
        {"bar_success", success,
         QStringLiteral("Correo de recuperación enviado. Revisa tu bandeja de entrada.")},
        {"bar_error", error, QStringLiteral("Por favor, ingresa tu correo y contraseña")},
        {"bar_floating_green", floatingGreen, QStringLiteral("Sincronización completada ✅")},
        {"bar_floating_primary", floatingPrimary, QStringLiteral("Perfil actualizado correctamente ✅")},
    };
    for (const auto& c : cases) {
        // Each case gets a new window, so only one bar appears per shot.
        auto* window = page(900, 240);
        window->show();
        MessageBarHost::of(window)->showMessage(c.text, c.options);
        wait(30);
        shot(window, QString::fromLatin1(c.name));
        delete window;
    }
}

void drawer() {
    auto* window = page(900, 520);
    auto* col = new QVBoxLayout(window);
    col->setContentsMargins(0, 0, 0, 0);
    auto* bar = new AppBar(QStringLiteral("Inicio"), window);
    bar->setMenuButton();
    col->addWidget(bar);
    col->addWidget(text(QStringLiteral("Contenido de la página"), window, 18), 1, Qt::AlignCenter);
    window->show();
    // The drawer's panel is built without a parent and handed to DrawerOverlay::openOn.
    auto* panel = new QWidget;
    panel->setStyleSheet(QStringLiteral("background-color: white;"));
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(panel);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background-color: #6E182A;"));
    header->setFixedHeight(150);
    auto* hl = new QVBoxLayout(header);
    auto* hi = text(QStringLiteral("¡Hola, Ana López!"), header, 18, QFont::Bold);
    hi->setStyleSheet(QStringLiteral("color: white;"));
    hl->addStretch();
    hl->addWidget(hi);
    pl->addWidget(header);
    // fromUtf8 is used because one of the entries holds an accented character.
    for (const char* e : {"Inicio", "Mis Escuelas", "Ajustes y Sincronización"})
        pl->addWidget(text(QString::fromUtf8(e), panel, 15));
    pl->addStretch();
    DrawerOverlay::openOn(window, panel);
    // 400 ms lets the drawer finish opening before the shot.
    wait(400);
    shot(window, QStringLiteral("drawer"));
    delete window;
}

void datePickers() {
    auto* window = page(900, 600);
    window->show();
    // pick returns the dialog, which is grabbed on its own and then rejected before the next one
    // is opened.
    auto* single = SpanishDatePickerDialog::pick(window, QDate(1990, 1, 1), QDate(1940, 1, 1),
                                                 QDate(2025, 6, 1), window, {});
    wait(50);
    shot(single, QStringLiteral("date_picker"));
    single->reject();
    auto* range = SpanishDateRangePickerDialog::pick(window, QDate(2025, 8, 28), QDate(2025, 11, 30),
                                                     QDate(2020, 1, 1), QDate(2100, 1, 1), window, {});
    // The calendar is turned to the page for September 2025, which the August to November range
    // covers.
    range->calendar()->setCurrentPage(2025, 9);
    wait(50);
    shot(range, QStringLiteral("date_range_picker"));
    range->reject();
    // A range in April, then the month arrows pressed up to July: only the
    // chosen days stand out, none of July's.
    auto* moved = SpanishDateRangePickerDialog::pick(window, QDate(2026, 4, 5), QDate(2026, 4, 24),
                                                     QDate(2020, 1, 1), QDate(2100, 1, 1), window, {});
    wait(50);
    // The calendar takes focus first. Its next-month button is found by Qt's internal object name
    // and clicked three times, from April to July, if it exists.
    moved->calendar()->setFocus();
    if (auto* next = moved->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        for (int i = 0; i < 3; ++i)
            next->click();
    wait(50);
    shot(moved, QStringLiteral("date_range_picker_moved"));
    moved->reject();
    delete window;
}

void imagesAndShimmer() {
    auto* p = page(520, 160);
    auto* row = new QHBoxLayout(p);
    auto* shimmer = new Shimmer(p);
    shimmer->setFixedSize(160, 100);
    auto* failed = new NetworkImage(p);
    failed->setFixedSize(160, 100);
    failed->setRadius(8);
    // A missing file gives the failed look, next to a shimmer and a loaded image.
    failed->setUrl(QUrl(QStringLiteral("file:///nonexistent.png")));
    QImage img(64, 32, QImage::Format_ARGB32);
    img.fill(QColor(MaterialColors::teal));
    // The sample is written into the output directory and removed once the shot is taken.
    const QString path = QDir(g_dir).filePath(QStringLiteral("_sample.png"));
    img.save(path);
    auto* loaded = new NetworkImage(p);
    loaded->setFixedSize(160, 100);
    loaded->setRadius(8);
    loaded->setUrl(QUrl::fromLocalFile(path));
    row->addWidget(shimmer);
    row->addWidget(failed);
    row->addWidget(loaded);
    p->show();
    // 500 ms give the shimmer time to move and the loads time to finish before the shot.
    wait(500);
    shot(p, QStringLiteral("images_shimmer"));
    delete p;
    QFile::remove(path);
}

void palettes() {
    // The page height leaves room for fourteen 40-pixel bars.
    auto* p = page(700, 14 * 40);
    auto* col = new QVBoxLayout(p);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<AppBar*> bars;
    for (const auto& t : appThemes()) {
        auto* bar = new AppBar(t.nombre + QStringLiteral(" ") + t.emoji, p);
        bar->setFixedHeight(40);
        // Each bar's background is set to its theme's colour by a style sheet, so all palettes
        // show at once without applying any of them.
        bar->setStyleSheet(
            QStringLiteral("AppBar { background-color: %1; }").arg(QColor::fromRgba(t.color).name()));
        col->addWidget(bar);
    }
    p->show();
    wait(30);
    shot(p, QStringLiteral("palettes"));
    delete p;
}

void themeSwitch() {
    // Mid-way through the palette change and after it.
    auto* p = page(520, 140);
    auto* col = new QVBoxLayout(p);
    col->addWidget(new AppBar(QStringLiteral("Ajustes"), p));
    col->addWidget(new QPushButton(QStringLiteral("Guardar"), p));
    p->show();
    // The blend to the second palette is grabbed 100 ms in, then 250 ms later. The first palette
    // is put back without a blend afterwards.
    AppTheme::instance()->apply(appThemes().at(1), true);
    wait(100);
    shot(p, QStringLiteral("theme_mid_change"));
    wait(250);
    shot(p, QStringLiteral("theme_after_change"));
    AppTheme::instance()->apply(appThemes().front(), false);
    delete p;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The output directory comes from the first argument, or a fixed default under /tmp, and is
    // created together with its parents.
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kit-shots");
    QDir().mkpath(g_dir);
    // The look is set up and the first palette applied without a blend before any widget exists,
    // so every shot starts from the same theme.
    AppLook::initialize();
    AppTheme::instance()->apply(appThemes().front(), false);
    // The shots run one after another; each builds, shows, grabs and deletes its own page.
    appBars();
    buttons();
    fields();
    dropdownPopup();
    plainToolTip();
    cardsAndPills();
    spinnersAndSwitches();
    iconsAndEmoji();
    flowAndGrid();
    messageBars();
    drawer();
    datePickers();
    imagesAndShimmer();
    palettes();
    themeSwitch();
    return 0;
}
