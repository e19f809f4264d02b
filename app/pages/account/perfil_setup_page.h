#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class BusyButton;
class DateField;
class GenderChoice;
class OutlinedTextField;
class QPushButton;

// Shown by the start gate to a signed-in teacher without a profile row:
// gender, names, birth date and mobile number. Saving writes the row,
// caches the profile, creates the demo school and restarts at a new gate.
class PerfilSetupPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardMaxWidth = 500;
    static inline const QString generoFemenino = QStringLiteral("femenino");
    static inline const QString generoMasculino = QStringLiteral("masculino");

    explicit PerfilSetupPage(QWidget* parent = nullptr);
    ~PerfilSetupPage() override;

    QString genero() const { return m_genero; }
    QDate fechaNacimiento() const;
    bool isSaving() const { return m_isSaving; }

    OutlinedTextField* nombresField() const { return m_nombres; }
    OutlinedTextField* paternoField() const { return m_paterno; }
    OutlinedTextField* maternoField() const { return m_materno; }
    OutlinedTextField* telefonoField() const { return m_telefono; }
    DateField* fechaField() const { return m_fecha; }
    GenderChoice* maestraChoice() const { return m_maestra; }
    GenderChoice* maestroChoice() const { return m_maestro; }
    BusyButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Sets the birth date as the picker would (tests, and the picker's answer).
    void setFechaNacimiento(const QDate& date);

private:
    GenderChoice* buildGeneroButton(const QString& text, const QString& value);
    OutlinedTextField* buildTextField(const QString& label, const QString& icon);
    void chooseGenero(const QString& value);
    void setSaving(bool saving);
    void seleccionarFecha();
    QCoro::Task<void> guardarPerfil();
    QCoro::Task<void> cancel();

    QString m_genero = generoFemenino;
    bool m_isSaving = false;
    bool m_isCancelling = false;
    GenderChoice* m_maestra = nullptr;
    GenderChoice* m_maestro = nullptr;
    OutlinedTextField* m_nombres = nullptr;
    OutlinedTextField* m_paterno = nullptr;
    OutlinedTextField* m_materno = nullptr;
    OutlinedTextField* m_telefono = nullptr;
    DateField* m_fecha = nullptr;
    BusyButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
