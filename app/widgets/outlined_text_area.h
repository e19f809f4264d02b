#pragma once

#include "outlined_field.h"

class QPlainTextEdit;

// An outlined text field of several lines, in the look of the one-line
// field: `visibleLines` lines tall (two unless told), with no limit on the
// number of lines; a longer text scrolls inside it. Enter starts a new line
// there (it never presses a dialog's button); Tab moves on to the next
// field.
class OutlinedTextArea : public OutlinedField {
    Q_OBJECT
public:
    explicit OutlinedTextArea(const QString& label = {}, int visibleLines = 2, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Shown inside the field once the label has moved onto the border.
    void setHint(const QString& hint);
    QPlainTextEdit* textEdit() const { return m_edit; }
    // Whether the user has typed into the field since it was made (an
    // optional field never typed into has no value).
    bool wasEdited() const { return m_edited; }

    QVariant value() const override;

signals:
    void textChanged(const QString& text);

protected:
    bool isEmpty() const override;
    void floatingChanged(bool floating) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updatePlaceholder();
    void updateScrollBar();
    int wrappedLines(int width) const;

    QPlainTextEdit* m_edit;
    QString m_hint;
    bool m_edited = false;
    bool m_settingText = false;
    int m_visibleLines = 2;
};
