/*
 * Builds the side menu widget and ties each entry to a navigation callback supplied by the screen
 * that opened it. The constructor lays out a painted header with an avatar, the greeting and a
 * product label, then the entry buttons (recorded in m_entries for lookup) and a hidden footer,
 * and starts loadName, which later fills in the teacher's short name and the version line. A click
 * goes through choose, which closes the drawer through its DrawerOverlay parent and then calls the
 * callback, at once for signing out and after navigationDelayMs for the other entries.
 * openAppDrawer creates the drawer and hands it to DrawerOverlay::openOn.
 */
#include "widgets/app_drawer.h"

#include "plugins/application_info/application_info_client.h"
#include "services/platform.h"
#include "services/preferences_service.h"
#include "utils/detached.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/drawer_overlay.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/navigator.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

QColor primaryColor() {
    const QColor primary = AppTheme::instance()->primary();
    // Falls back to a fixed colour when the theme has no valid primary colour.
    return primary.isValid() ? primary : QColor(0xFF6E182A);
}

// The header's white circle with a person in the primary colour.
class DrawerAvatar : public QWidget {
public:
    explicit DrawerAvatar(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(rect());
        const QPixmap person =
            MaterialIcons::pixmap(QStringLiteral("person"), 36, primaryColor(), devicePixelRatioF());
        const QSizeF size = person.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), person);
    }
};

class DrawerHeader : public QWidget {
public:
    explicit DrawerHeader(QWidget* parent)
        : QWidget(parent) {
        // Repaints the header fill whenever the theme's primary colour changes.
        connect(AppTheme::instance(), &AppTheme::primaryChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), primaryColor());
    }
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // A 1 px fixed height with a grey background turns the frame into a thin rule.
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(QColor(MaterialColors::grey300).name()));
    return line;
}

} // namespace

AppDrawer::AppDrawer(QWidget* page, Navigate navigate, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_navigate(std::move(navigate)) {
    setObjectName(QStringLiteral("AppDrawer"));
    // The palette and autoFillBackground give the drawer an opaque white surface over the page
    // beneath it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // The rules match only buttons named drawerEntry, so the other children keep their default
    // look.
    setStyleSheet(
        QStringLiteral("QPushButton#drawerEntry { border: none; background: transparent; text-align: left;"
                       " padding: 12px 16px; font-family: Roboto; font-size: 14px; }"
                       "QPushButton#drawerEntry:hover { background: rgba(0, 0, 0, 10); }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new DrawerHeader(this);
    header->setMinimumHeight(164);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 24, 16, 16);
    headerColumn->setSpacing(8);
    headerColumn->addStretch(1);
    headerColumn->addWidget(new DrawerAvatar(header), 0, Qt::AlignLeft);
    m_greeting = new QLabel(header);
    // The teacher typed these names; they are shown as written.
    m_greeting->setTextFormat(Qt::PlainText);
    m_greeting->setFont(AppFonts::font(16, QFont::Bold));
    m_greeting->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_greeting->setWordWrap(true);
    headerColumn->addWidget(m_greeting);
    auto* product = new QLabel(QStringLiteral("Quenda NEM"), header);
    product->setFont(AppFonts::font(14));
    product->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); background: transparent;"));
    headerColumn->addWidget(product);
    column->addWidget(header);
    column->addSpacing(8);

    const QColor grey700(MaterialColors::grey700);
    const QColor text(MaterialColors::grey900);
    const QColor red(MaterialColors::red);
    column->addWidget(
        addEntry(Entry::inicio, QStringLiteral("home"), QStringLiteral("Inicio"), grey700, text));
    column->addWidget(addEntry(Entry::videoteca, QStringLiteral("video_library"),
                               QStringLiteral("Dududivur UDE"), grey700, text));
    column->addWidget(
        addEntry(Entry::escuelas, QStringLiteral("school"), QStringLiteral("Mis Escuelas"), grey700, text));
    column->addWidget(divider(this));
    column->addWidget(addEntry(Entry::ajustes, QStringLiteral("settings"),
                               QStringLiteral("Ajustes y Sincronización"), QColor(MaterialColors::blueGrey),
                               text));
    column->addWidget(divider(this));
    column->addWidget(
        addEntry(Entry::cerrarSesion, QStringLiteral("logout"), QStringLiteral("Cerrar Sesión"), red, red));
    column->addStretch(1);

    m_footer = new QLabel(this);
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setFont(AppFonts::font(12));
    m_footer->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(MaterialColors::grey).name()));
    m_footer->setContentsMargins(0, 8, 0, 16);
    m_footer->hide();
    column->addWidget(m_footer);

    // Shows the default greeting at once; loadName replaces it once the name has been read.
    setShortName(m_shortName);
    startDetached(loadName(), "The drawer's greeting");
}

QPushButton* AppDrawer::addEntry(Entry entry, const QString& icon, const QString& text,
                                 const QColor& iconColor, const QColor& textColor) {
    auto* button = new QPushButton(MaterialIcons::icon(icon, 24, iconColor), text, this);
    button->setObjectName(QStringLiteral("drawerEntry"));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, textColor);
    button->setPalette(pal);
    button->setStyleSheet(QStringLiteral("color: %1;").arg(textColor.name()));
    // The entry is captured by value, so each button reports its own entry.
    connect(button, &QPushButton::clicked, this, [this, entry] { choose(entry); });
    // Recorded so entryButton can find a button by its entry.
    m_entries.append({entry, button});
    return button;
}

QPushButton* AppDrawer::entryButton(Entry entry) const {
    // Returns the first match, or null for an entry that was never added.
    for (const auto& [e, button] : m_entries)
        if (e == entry)
            return button;
    return nullptr;
}

void AppDrawer::setShortName(const QString& name) {
    m_shortName = name;
    // The name is joined as plain text; the greeting label is in plain-text format, so any markup
    // in it shows literally.
    m_greeting->setText(QStringLiteral("¡Hola, ") + name + QStringLiteral("!"));
}

QCoro::Task<void> AppDrawer::loadName() {
    // The drawer may be destroyed while the version request is awaited, so every later member
    // access goes through self and is skipped if it is gone.
    QPointer<AppDrawer> self(this);
    QString name = defaultShortName;
    try {
        name = PreferencesService::getMaestroShortName();
    } catch (const std::exception& e) {
        qWarning().noquote() << "The teacher's name could not be read:" << e.what();
    }
    QString version;
    try {
        // Without a messenger, version stays empty and the footer stays hidden.
        if (Platform::messenger()) {
            const plumaris::plugins::ApplicationInfoClient client(Platform::messenger());
            auto read = client.get();
            // An exception from the awaited request is caught below and leaves version empty.
            const auto info = co_await std::move(read);
            version = QStringLiteral("Versión ") + info.version + QStringLiteral(" (") + info.buildNumber +
                      QStringLiteral(")");
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "The app's version could not be read:" << e.what();
    }
    // If the drawer was destroyed in the meantime, both results are dropped.
    if (!self)
        co_return;
    self->setShortName(name);
    self->m_versionLine = version;
    self->m_footer->setText(version);
    // The footer appears only when a version text was built.
    self->m_footer->setVisible(!version.isEmpty());
}

void AppDrawer::close() {
    // Only a drawer placed in a DrawerOverlay can close itself; anywhere else this does nothing.
    if (auto* overlay = qobject_cast<DrawerOverlay*>(parentWidget()))
        overlay->closeDrawer();
}

void AppDrawer::choose(Entry entry) {
    // Copied to locals first, so nothing below depends on this drawer's members after close() has
    // run.
    const QPointer<QWidget> page = m_page;
    const Navigate navigate = m_navigate;
    close();
    if (!page || !navigate)
        return;
    // Signing out asks its question at once; the other entries wait for
    // the slide-out.
    if (entry == Entry::cerrarSesion) {
        navigate(page, entry);
        return;
    }
    // The page is the timer's context, so the callback is dropped if the page is destroyed before
    // the 250 ms pass; the inner check covers the same case.
    QTimer::singleShot(navigationDelayMs, page.data(), [page, navigate, entry] {
        if (page)
            navigate(page, entry);
    });
}

AppDrawer* openAppDrawer(QWidget* page, AppDrawer::Navigate navigate) {
    // A null page gives null and creates nothing.
    if (!page)
        return nullptr;
    // Created without a parent and handed to DrawerOverlay::openOn, which places it over the page.
    auto* drawer = new AppDrawer(page, std::move(navigate));
    DrawerOverlay::openOn(page, drawer);
    return drawer;
}
