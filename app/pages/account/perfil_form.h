#pragma once

#include "services/preferences_service.h"

#include <QDate>
#include <QString>
#include <QWidget>

class DateField;
class GenderChoice;
class OutlinedTextField;

// The profile fields the profile setup and the profile edit share: the
// "Maestra" / "Maestro" choice, given names, both surnames, the birth-date
// box and the telephone, with their validation and the birth-date picker.
// The two screens differ in look and in a few rules, chosen by `Kind`:
// - setup: radius 12, grey 400 borders, "Nombres", "Número de Celular"
//   with at least 10 digits, the picker always opening on 1990-01-01, Enter
//   in the telephone field submitting the form;
// - edit: radius 10, "Nombre(s)", "Teléfono" not validated, the picker
//   opening on the current date.
class PerfilForm : public QWidget {
    Q_OBJECT
public:
    enum class Kind { setup, edit };

    static inline const QString generoFemenino = QStringLiteral("femenino");
    static inline const QString generoMasculino = QStringLiteral("masculino");
    static constexpr int phoneDigits = 10;

    explicit PerfilForm(Kind kind, QWidget* parent = nullptr);
    ~PerfilForm() override;

    // Any text: a value neither button names chooses neither.
    QString genero() const { return m_genero; }
    void chooseGenero(const QString& value, bool animated = true);
    QDate fechaNacimiento() const;
    void setFechaNacimiento(const QDate& date);

    // What the form holds: texts trimmed, the birth date as YYYY-MM-DD
    // (empty while none).
    MaestroProfile values() const;
    // Fills the form: texts as given, the birth date from its text (text
    // that is not a date gives none).
    void setValues(const MaestroProfile& values, bool animated);

    // Checks the fields that have rules and shows their messages under
    // them; true when every one passes.
    bool validate();
    // While saving, taps on the choices and the date box do nothing.
    void setLocked(bool locked) { m_locked = locked; }

    // The birth-date picker, within 1940-01-01..today.
    void seleccionarFecha();

    OutlinedTextField* nombresField() const { return m_nombres; }
    OutlinedTextField* paternoField() const { return m_paterno; }
    OutlinedTextField* maternoField() const { return m_materno; }
    OutlinedTextField* telefonoField() const { return m_telefono; }
    DateField* fechaField() const { return m_fecha; }
    GenderChoice* maestraChoice() const { return m_maestra; }
    GenderChoice* maestroChoice() const { return m_maestro; }

signals:
    // Enter in the telephone field of the setup form.
    void submitted();

private:
    GenderChoice* buildGeneroButton(const QString& text, const QString& value);
    OutlinedTextField* buildTextField(const QString& label, const QString& icon);

    Kind m_kind;
    bool m_locked = false;
    QString m_genero = generoFemenino;
    GenderChoice* m_maestra = nullptr;
    GenderChoice* m_maestro = nullptr;
    OutlinedTextField* m_nombres = nullptr;
    OutlinedTextField* m_paterno = nullptr;
    OutlinedTextField* m_materno = nullptr;
    OutlinedTextField* m_telefono = nullptr;
    DateField* m_fecha = nullptr;
};
