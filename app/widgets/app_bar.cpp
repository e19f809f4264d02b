/*
 * Lays out a fixed-height title bar by hand rather than with a layout: placeTitle puts the leading
 * widget at the left, the action box at the right at its size hint, and the title label between
 * them, centred on the whole bar. Each change that can alter those sizes (a new title, leading
 * widget or action, a resize, or an action shown or hidden, caught by the event filter) calls
 * placeTitle again.
 */
#include "app_bar.h"

#include "app_look.h"
#include "icon_button.h"
#include "navigator.h"
#include "providers/app_theme_data.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent) {
    // Lets the style sheet paint the background of this plain QWidget subclass; without it the bar
    // colour would not show.
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(AppThemeData::appBarHeight);
    m_title = new QLabel(title, this);
    // Titles carry record names (a group, a school): never markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setFont(AppFonts::font(AppThemeData::appBarTitleSize, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_actionsBox = new QWidget(this);
    m_actions = new QHBoxLayout(m_actionsBox);
    m_actions->setContentsMargins(0, 0, 8, 0);
    m_actions->setSpacing(4);
}

void AppBar::setTitle(const QString& title) {
    m_title->setText(title);
    placeTitle();
}

QString AppBar::title() const {
    return m_title->text();
}

IconButton* AppBar::setBackButton(bool popsPage) {
    auto* back = new IconButton(QStringLiteral("arrow_back"), 24, Qt::white, this);
    back->setToolTip(QStringLiteral("Atrás"));
    // leadingClicked is emitted first; the page is popped only when popsPage is true and a
    // navigator is found for the bar.
    connect(back, &QToolButton::clicked, this, [this, popsPage] {
        emit leadingClicked();
        if (popsPage)
            if (auto* nav = Navigator::of(this))
                nav->pop();
    });
    setLeading(back);
    return back;
}

IconButton* AppBar::setMenuButton() {
    auto* menu = new IconButton(QStringLiteral("menu"), 24, Qt::white, this);
    menu->setToolTip(QStringLiteral("Abrir menú de navegación"));
    connect(menu, &QToolButton::clicked, this, &AppBar::leadingClicked);
    setLeading(menu);
    return menu;
}

void AppBar::setLeading(QWidget* widget) {
    // The old widget is deleted later, not at once, so it is not destroyed while an event it is
    // handling is still running; passing the same widget again keeps it.
    if (m_leading && m_leading != widget)
        m_leading->deleteLater();
    m_leading = widget;
    if (widget) {
        widget->setParent(this);
        // A child added to a parent that is already visible stays hidden until shown.
        widget->show();
    }
    placeTitle();
}

void AppBar::addAction(QWidget* widget) {
    widget->setParent(m_actionsBox);
    m_actions->addWidget(widget);
    // An action shown or hidden later changes the room the actions take.
    widget->installEventFilter(this);
    placeTitle();
}

bool AppBar::eventFilter(QObject* watched, QEvent* event) {
    // These events fire when a child is shown or hidden; the layout is invalidated first so the
    // box's size hint reflects the change before placeTitle reads it.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        m_actions->invalidate();
        placeTitle();
    }
    return QWidget::eventFilter(watched, event);
}

IconButton* AppBar::addActionIcon(const QString& materialIconName, const QString& toolTip) {
    auto* button = new IconButton(materialIconName, 24, Qt::white, this);
    button->setToolTip(toolTip);
    addAction(button);
    return button;
}

QSize AppBar::sizeHint() const {
    return {400, AppThemeData::appBarHeight};
}

void AppBar::resizeEvent(QResizeEvent*) {
    placeTitle();
}

void AppBar::placeTitle() {
    const int h = height();
    int left = 16;
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        m_leading->setGeometry(8, (h - s.height()) / 2, s.width(), s.height());
        // Eight pixels on each side of the leading widget: with a 40 px button, left is 56.
        left = 8 + s.width() + 8;
    }
    const QSize a = m_actionsBox->sizeHint();
    // The actions take exactly their hinted width, flush right and at full height.
    m_actionsBox->setGeometry(width() - a.width(), 0, a.width(), h);
    const int right = a.width() + 16;
    // Centred on the bar, but never under the leading button or actions.
    const int side = qMax(left, right);
    // Using the larger inset on both sides keeps the label centred: at width 400, left 56 and
    // actions 80 wide (right 96), the label spans x 96 to 304. qMax stops a negative width when
    // the bar is narrower than both insets.
    m_title->setGeometry(side, 0, qMax(0, width() - 2 * side), h);
}
