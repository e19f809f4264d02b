#pragma once

#include <QColor>
#include <QDialog>

class BusyButton;
class QPushButton;
class QVBoxLayout;

// The frame the trimester screen's dialogs share: an icon and a title, a
// column of content, "Cancelar" (closes at once) and a confirming button
// that only emits confirmar(). Whoever opened the dialog does the work,
// with setBusy(true) meanwhile, and closes it afterwards. Enter in a field
// presses the confirming button (never "Cancelar"); Escape cancels. Open
// with open().
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(const QString& icon, const QColor& iconColor, const QString& title, const QString& confirmText,
               const QColor& confirmColor, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    BusyButton* confirmButton() const { return m_confirm; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

signals:
    void confirmar();

protected:
    QVBoxLayout* content() const { return m_content; }

private:
    QVBoxLayout* m_content;
    QPushButton* m_cancel;
    BusyButton* m_confirm;
    bool m_busy = false;
};
