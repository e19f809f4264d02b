/*
 * Slides a side panel in from the host widget's left edge over a darkening scrim, then slides it
 * out and deletes itself. openOn reparents the panel into a new overlay that covers the host and
 * starts a QVariantAnimation from 0 to 1. m_progress drives both the panel's x and the scrim's
 * alpha. closeDrawer runs the same animation back to 0, and its finished handler tells opening
 * from closing by m_closing. A click outside the panel, or Escape, closes the drawer.
 */
#include "drawer_overlay.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr qreal kScrimOpacity = 0.54;
}

DrawerOverlay* DrawerOverlay::openOn(QWidget* host, QWidget* panel, int panelWidth) {
    if (!host || !panel)
        return nullptr;
    auto* overlay = new DrawerOverlay(host, panel, panelWidth);
    overlay->show();
    overlay->raise();
    overlay->setFocus(Qt::PopupFocusReason);
    overlay->m_animation->start();
    return overlay;
}

DrawerOverlay::DrawerOverlay(QWidget* host, QWidget* panel, int panelWidth)
    : QWidget(host)
    , m_host(host)
    , m_panel(panel)
    , m_panelWidth(panelWidth) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    panel->setParent(this);
    panel->setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(16);
    shadow->setOffset(2, 0);
    shadow->setColor(QColor(0, 0, 0, 80));
    panel->setGraphicsEffect(shadow);
    panel->show();
    host->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(slideMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        place();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_closing) {
            emit opened();
            return;
        }
        hide();
        emit closed();
        deleteLater();
    });
    place();
}

void DrawerOverlay::closeDrawer() {
    if (m_closing)
        return;
    m_closing = true;
    m_animation->stop();
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    // Reversing from the current progress lets a close during the opening slide turn back
    // smoothly.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

void DrawerOverlay::place() {
    if (m_host)
        setGeometry(m_host->rect());
    // At least 56 pixels of scrim stay visible: a 320-pixel panel on a 300-pixel host becomes 244
    // pixels wide.
    const int width = qMin(m_panelWidth, qMax(0, this->width() - 56));
    // x runs from -width at progress 0 to 0 at progress 1; halfway, a 244-pixel panel sits at
    // -122.
    const int x = int(-width + width * m_progress);
    m_panel->setGeometry(x, 0, width, height());
}

void DrawerOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The alpha grows with progress, up to about 137 of 255 when fully open.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * kScrimOpacity * m_progress)));
}

void DrawerOverlay::mousePressEvent(QMouseEvent* e) {
    if (!m_panel->geometry().contains(e->position().toPoint()))
        closeDrawer();
    e->accept();
}

void DrawerOverlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        closeDrawer();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool DrawerOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
