/*
 * Paints each tab itself. A selection value runs from 0 (grey) to 1 (selected), is moved by a
 * QVariantAnimation, and blends the tab's border, fill, icon and text colours. A tab emits clicked
 * only when a left press and its release both happen on it. The bar puts the four tabs in a
 * centred FlowLayout and forwards each click as tabSelected with the tab's index. The bar does not
 * change the selection on a click; its owner must call setCurrent.
 */
#include "pages/trimestre/trimestre_tab_bar.h"

#include "pages/trimestre/trimestre_look.h"
#include "widgets/app_look.h"
#include "widgets/flow_layout.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

using namespace MaterialColors;
namespace Look = TrimestreLook;

namespace {

// Shared by sizeHint and paintEvent, so the size a tab asks for matches where it draws its icon
// and label.
constexpr int kIconSize = 20;
constexpr int kPadH = 16;
constexpr int kPadV = 10;
constexpr int kGap = 8;

QColor blend(const QColor& from, const QColor& to, qreal t) {
    const QColor a = from.toRgb(), b = to.toRgb();
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

QFont tabFont() {
    return AppFonts::font(14, QFont::DemiBold);
}

} // namespace

TrimestreTabButton::TrimestreTabButton(const QString& icon, const QString& label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_animation(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(200);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Each animation step stores the new value and asks for a repaint.
        m_progress = v.toReal();
        update();
    });
}

void TrimestreTabButton::setSelected(bool selected, bool animated) {
    // Setting the same state again returns early, so a running fade is not restarted.
    if (selected == m_selected)
        return;
    m_selected = selected;
    const qreal target = selected ? 1.0 : 0.0;
    m_animation->stop();
    if (!animated) {
        m_progress = target;
        update();
        return;
    }
    // The fade starts from the current value: deselecting at 0.4 fades from 0.4 to 0 over the full
    // 200 ms.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

QSize TrimestreTabButton::sizeHint() const {
    const QFontMetrics fm(tabFont());
    // Width is 32 of padding, plus a 20 icon, plus an 8 gap, which makes 60 plus the label's
    // advance; height is 20 plus the larger of 20 and the font height.
    return {kPadH * 2 + kIconSize + kGap + fm.horizontalAdvance(m_label), kPadV * 2 + qMax(kIconSize, fm.height())};
}

void TrimestreTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = Look::primary();
    // A half-pixel inset keeps the 1 px border inside the widget instead of clipped at its edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // At 0 both alphas are 0, so an unselected tab shows no border and no fill.
    p.setPen(QPen(AppColors::withAlpha(primary, 0.2 * m_progress), 1));
    p.setBrush(AppColors::withAlpha(primary, 0.08 * m_progress));
    p.drawRoundedRect(r, 10, 10);
    const QColor iconColor = blend(QColor(grey500), primary, m_progress);
    const QColor textColor = blend(QColor(grey600), primary, m_progress);
    const int y = (height() - kIconSize) / 2;
    p.drawPixmap(kPadH, y, MaterialIcons::pixmap(m_icon, kIconSize, iconColor, devicePixelRatioF()));
    p.setFont(tabFont());
    p.setPen(textColor);
    p.drawText(QRect(kPadH + kIconSize + kGap, 0, width() - kPadH * 2 - kIconSize - kGap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

void TrimestreTabButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void TrimestreTabButton::mouseReleaseEvent(QMouseEvent* e) {
    // m_pressed stops a release that follows no press on this tab from clicking it; a release
    // outside the tab clears the press without clicking.
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

TrimestreTabBar::TrimestreTabBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trimestreTabBar"));
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setRowAlignment(Qt::AlignHCenter);
    flow->setContentsMargins(12, 12, 12, 12);
    const QList<QPair<QString, QString>> tabs{
        {QStringLiteral("assignment"), QStringLiteral("Registro de Evidencias / Actividades")},
        {QStringLiteral("settings"), QStringLiteral("Rasgos a Evaluar")},
        {QStringLiteral("list"), QStringLiteral("Calificaciones")},
        {QStringLiteral("bar_chart"), QStringLiteral("Estadísticas")},
    };
    for (int i = 0; i < tabs.size(); ++i) {
        auto* button = new TrimestreTabButton(tabs.at(i).first, tabs.at(i).second, this);
        button->setObjectName(QStringLiteral("tab%1").arg(i));
        // The first tab starts selected, with no animation.
        button->setSelected(i == 0, false);
        connect(button, &TrimestreTabButton::clicked, this, [this, i] { emit tabSelected(i); });
        flow->addWidget(button);
        m_buttons.append(button);
    }
}

void TrimestreTabBar::setCurrent(int index) {
    // An index outside 0 to 3 is ignored and m_current is left as it was.
    if (index < 0 || index >= m_buttons.size())
        return;
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setSelected(i == index);
}
