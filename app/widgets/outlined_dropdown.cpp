#include "outlined_dropdown.h"

#include "app_look.h"
#include "material_colors.h"
#include "material_icons.h"
#include "wheel_policy.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStylePainter>

#include <algorithm>
#include <utility>

namespace {

// The box holds only the text, inside the field's border, icon and arrow;
// its list opens under the whole field, as wide as the border at least and
// wide enough for the longest item, so no name is cut.
class DropdownBox : public QComboBox {
public:
    explicit DropdownBox(QWidget* field)
        : QComboBox(field)
        , m_field(field) {
        connect(this, &QComboBox::currentIndexChanged, this, &DropdownBox::updateTip);
    }

    // The shown text as it fits the box: a long one is cut with an
    // ellipsis, never in the middle of a letter.
    QString shownText() const {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        return elided(opt);
    }

    // While the shown text is cut, the whole of it is the field's tooltip.
    void updateTip() {
        if (!m_field)
            return;
        const QString full = currentIndex() >= 0 ? currentText() : QString();
        const QString tip = shownText() != full ? AppLabels::plainToolTip(full) : QString();
        if (m_field->toolTip() != tip)
            m_field->setToolTip(tip);
    }

    void showPopup() override {
        auto* container = qobject_cast<QFrame*>(view()->parentWidget());
        if (!container || !m_field) {
            QComboBox::showPopup();
            return;
        }
        container->setMinimumWidth(std::max(m_field->width(), listWidth(*container)));
        QComboBox::showPopup();
        if (!container->isVisible())
            return;
        // Line the list up with the field's border, within the screen.
        QPoint at = container->pos();
        at.setX(m_field->mapToGlobal(QPoint(0, 0)).x());
        if (const QScreen* shown = m_field->screen()) {
            const QRect area = shown->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(),
                               std::max(area.left(), area.right() + 1 - container->width())));
        }
        container->move(at);
    }

    // The text is cut with an ellipsis: the box can be as narrow as its
    // field's layout needs, down to a letter and the ellipsis.
    QSize minimumSizeHint() const override {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QSize full = QComboBox::minimumSizeHint();
        QRect room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        const int chrome = qMax(0, width() - room.width());
        const int icon = count() > 0 && !itemIcon(0).isNull() ? iconSize().width() + 4 : 0;
        return {qMin(full.width(), chrome + icon + fontMetrics().horizontalAdvance(QStringLiteral("W…"))),
                full.height()};
    }

protected:
    // As QComboBox paints itself, with the text cut to the room it has.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
            opt.currentText = placeholderText();
        }
        opt.currentText = elided(opt);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }

    void resizeEvent(QResizeEvent* e) override {
        QComboBox::resizeEvent(e);
        updateTip();
    }

private:
    QString elided(const QStyleOptionComboBox& opt) const {
        QRect room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        if (!opt.currentIcon.isNull())
            room.setLeft(room.left() + opt.iconSize.width() + 4);
        return fontMetrics().elidedText(opt.currentText, Qt::ElideRight, qMax(0, room.width()));
    }

    // The list draws its items as menu entries in the box's font; measure
    // them the way a menu does.
    int listWidth(const QFrame& container) const {
        const QFontMetrics fm(font());
        int widest = 0;
        for (int i = 0; i < count(); ++i) {
            QStyleOptionMenuItem item;
            item.initFrom(this);
            item.menuItemType = QStyleOptionMenuItem::Normal;
            item.text = itemText(i);
            item.icon = itemIcon(i);
            item.maxIconWidth = item.icon.isNull() ? 0 : iconSize().width();
            item.font = font();
            item.fontMetrics = fm;
            const QSize text(fm.horizontalAdvance(item.text) +
                                 (item.icon.isNull() ? 0 : iconSize().width() + 4),
                             fm.height());
            widest =
                std::max(widest, style()->sizeFromContents(QStyle::CT_MenuItem, &item, text, this).width());
        }
        int width = widest + 2 * view()->frameWidth() + 2 * container.frameWidth();
        if (count() > maxVisibleItems())
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
        return width;
    }

    QPointer<QWidget> m_field;
};

} // namespace

OutlinedDropdown::OutlinedDropdown(const QString& label, QWidget* parent)
    : OutlinedField(label, parent) {
    m_combo = new DropdownBox(this);
    m_combo->setObjectName(QStringLiteral("outlinedEditor"));
    m_combo->setFont(AppFonts::font(15));
    m_combo->setFrame(false);
    m_combo->setMinimumHeight(32);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->view()->setTextElideMode(Qt::ElideRight);
    // Forms and settings scroll; the wheel over a drop-down scrolls them.
    WheelPolicy::passToPage(m_combo);
    setEditor(m_combo);
    auto* arrow = new IconLabel(QStringLiteral("arrow_drop_down"), 24, QColor(MaterialColors::grey700), this);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    addSuffix(arrow);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_value = m_combo->itemData(index);
        floatingChanged(isFloating());
        refresh();
        emit valueChanged(m_value);
    });
    showValue();
}

void OutlinedDropdown::addItem(const QString& text, const QVariant& value) {
    m_updating = true;
    m_combo->addItem(text, value);
    m_updating = false;
    showValue();
}

void OutlinedDropdown::addItems(const QStringList& texts) {
    for (const QString& t : texts)
        addItem(t, t);
}

void OutlinedDropdown::clearItems() {
    m_updating = true;
    m_combo->clear();
    m_updating = false;
    showValue();
}

void OutlinedDropdown::setValue(const QVariant& value) {
    m_value = value;
    showValue();
}

int OutlinedDropdown::currentIndex() const {
    return m_combo->currentIndex();
}

bool OutlinedDropdown::isEmpty() const {
    return m_combo->currentIndex() < 0;
}

void OutlinedDropdown::floatingChanged(bool floating) {
    // A combo box without a placeholder shows its first item, and picks it
    // when the placeholder goes: focusing an empty drop-down (or one whose
    // value is none of its items) would choose for the teacher.
    const int index = m_combo->currentIndex();
    const bool updating = std::exchange(m_updating, true);
    m_combo->setPlaceholderText(floating ? QString() : label());
    if (m_combo->currentIndex() != index)
        m_combo->setCurrentIndex(index);
    m_updating = updating;
    // The field draws the border and the arrow; the box only holds the text,
    // grey while it stands in for the label.
    const bool empty = m_combo->currentIndex() < 0;
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; border: none; padding: 0px; color: %1; }"
                       "QComboBox::drop-down { border: none; width: 0px; }"
                       "QComboBox::down-arrow { image: none; width: 0px; }")
            .arg(empty ? QStringLiteral("#757575") : QStringLiteral("#212121")));
}

void OutlinedDropdown::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && isEnabled()) {
        m_combo->setFocus(Qt::MouseFocusReason);
        m_combo->showPopup();
        return;
    }
    OutlinedField::mousePressEvent(e);
}

void OutlinedDropdown::showValue() {
    m_updating = true;
    m_combo->setCurrentIndex(m_value.isValid() ? m_combo->findData(m_value) : -1);
    m_updating = false;
    floatingChanged(isFloating());
    refresh();
    static_cast<DropdownBox*>(m_combo)->updateTip();
}

QString OutlinedDropdown::shownText() const {
    return static_cast<DropdownBox*>(m_combo)->shownText();
}
