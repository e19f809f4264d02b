#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class BusyButton;
class DateField;
class GenderChoice;
class OutlinedTextField;
class PerfilForm;
class QPushButton;

// Shown by the start gate to a signed-in teacher without a profile row:
// gender, names, birth date and mobile number. Saving writes the row,
// caches the profile, creates the demo school and restarts at a new gate.
class PerfilSetupPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardMaxWidth = 500;

    explicit PerfilSetupPage(QWidget* parent = nullptr);
    ~PerfilSetupPage() override;

    QString genero() const;
    QDate fechaNacimiento() const;
    bool isSaving() const { return m_isSaving; }

    PerfilForm* form() const { return m_form; }
    OutlinedTextField* nombresField() const;
    OutlinedTextField* paternoField() const;
    OutlinedTextField* maternoField() const;
    OutlinedTextField* telefonoField() const;
    DateField* fechaField() const;
    GenderChoice* maestraChoice() const;
    GenderChoice* maestroChoice() const;
    BusyButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Sets the birth date as the picker would (tests, and the picker's answer).
    void setFechaNacimiento(const QDate& date);

private:
    void setSaving(bool saving);
    QCoro::Task<void> guardarPerfil();
    QCoro::Task<void> cancel();

    bool m_isSaving = false;
    bool m_isCancelling = false;
    PerfilForm* m_form = nullptr;
    BusyButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
