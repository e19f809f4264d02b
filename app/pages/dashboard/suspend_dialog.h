#pragma once

#include <QDate>
#include <QDialog>

class OutlinedTextField;

// "Suspender Clases": asks the reason for suspending classes on a day. A
// reason of blanks only keeps the dialog open; any other is handed over
// trimmed and the dialog closes. Shown with open(); deletes itself when
// closed.
class SuspendDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxReasonLength = 50;

    explicit SuspendDialog(const QDate& day, QWidget* parent);

    OutlinedTextField* reasonField() const { return m_reason; }
    void guardar();

signals:
    void suspender(const QString& motivo);

protected:
    void showEvent(QShowEvent* e) override;

private:
    OutlinedTextField* m_reason;
};
