#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// A modal question before something is removed: title, plain text,
// "Cancelar" (grey, closes at once) and a red confirming button. The
// confirming button only emits confirmed(); whoever opened the dialog does
// the work and closes it afterwards (with setBusy(true) meanwhile, so a
// second click does nothing). Enter presses neither button: deleting takes
// a click. Open it with open().
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // The confirming button: filled in its colour with white text, or its
    // text alone in that colour.
    enum class Look { filled, text };

    ConfirmDialog(const QString& title, const QString& text, const QString& confirmText,
                  QWidget* parent = nullptr);

    // Red and filled unless told.
    void setConfirmLook(Look look, const QColor& color = QColor());
    Look confirmLook() const { return m_look; }

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }
    QString text() const;
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

signals:
    void confirmed();

private:
    QLabel* m_text;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    Look m_look = Look::filled;
    bool m_busy = false;
};
