#pragma once

#include "outlined_field.h"

#include <QVariant>

class QComboBox;

// An outlined drop-down of (text, value) items with validators. A value
// that is none of the items is kept and shown as no selection: saving
// without choosing keeps it, choosing an item replaces it.
class OutlinedDropdown : public OutlinedField {
    Q_OBJECT
public:
    explicit OutlinedDropdown(const QString& label = {}, QWidget* parent = nullptr);

    void addItem(const QString& text, const QVariant& value);
    // Items whose values are their texts.
    void addItems(const QStringList& texts);
    void clearItems();

    // The chosen item's value, or the kept value, or an invalid QVariant.
    QVariant value() const override { return m_value; }
    void setValue(const QVariant& value);
    // The shown item, -1 when none.
    int currentIndex() const;
    QComboBox* comboBox() const { return m_combo; }
    // The chosen item's text as the box shows it: cut with an ellipsis when
    // it is longer than the box, the whole text then being the tooltip.
    QString shownText() const;

signals:
    void valueChanged(const QVariant& value);

protected:
    bool isEmpty() const override;
    void floatingChanged(bool floating) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void showValue();

    QComboBox* m_combo;
    QVariant m_value;
    bool m_updating = false;
};
