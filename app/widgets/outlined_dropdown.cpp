#include "outlined_dropdown.h"

#include "app_look.h"
#include "material_colors.h"
#include "material_icons.h"

#include <QComboBox>
#include <QMouseEvent>

OutlinedDropdown::OutlinedDropdown(const QString& label, QWidget* parent)
    : OutlinedField(label, parent) {
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("outlinedEditor"));
    m_combo->setFont(AppFonts::font(15));
    m_combo->setFrame(false);
    m_combo->setMinimumHeight(32);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    m_combo->setPlaceholderText(floating ? QString() : label());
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
}
