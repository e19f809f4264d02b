#pragma once

#include "outlined_field.h"

class QLineEdit;
class QToolButton;

// An outlined one-line text field with label, hint, leading icon, an
// optional masked mode with an eye button, and validators whose message
// shows under the field.
class OutlinedTextField : public OutlinedField {
    Q_OBJECT
public:
    explicit OutlinedTextField(const QString& label = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Shown inside the field once the label has moved onto the border.
    void setHint(const QString& hint);
    // Masks the text; with `toggle`, an eye button shows and hides it (a
    // crossed eye while hidden, an open eye while shown).
    void setObscured(bool obscured, bool toggle = true);
    bool isObscured() const;
    void setReadOnly(bool readOnly);
    QLineEdit* lineEdit() const { return m_edit; }
    // Whether the user has typed into the field since it was made (an
    // optional field never typed into has no value).
    bool wasEdited() const { return m_edited; }

    QVariant value() const override;

signals:
    void textChanged(const QString& text);
    // Enter pressed in the field.
    void submitted();

protected:
    bool isEmpty() const override;
    void floatingChanged(bool floating) override;

private:
    void updatePlaceholder();
    void updateEye();

    QLineEdit* m_edit;
    QToolButton* m_eye = nullptr;
    QString m_hint;
    bool m_edited = false;
};
