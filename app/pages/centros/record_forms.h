#pragma once

#include "models/alumno.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppBar;
class BusyButton;
class OutlinedDropdown;
class OutlinedField;
class OutlinedTextArea;
class OutlinedTextField;
class QDialog;
class QVBoxLayout;

// What the three record forms share: a title bar in the primary colour, a
// scrolling column of named fields and a full-width "Guardar". The checks
// run only when "Guardar" is pressed; while the write runs the button is
// busy, so a double click cannot add twice. A failed write keeps the form
// open with what was typed and says "No se pudo guardar." in its window.
class RecordFormPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 500;
    static constexpr int dialogHeight = 600;

    bool isEditMode() const { return m_editMode; }
    bool isSaving() const { return m_saving; }
    BusyButton* saveButton() const { return m_save; }
    AppBar* appBar() const { return m_bar; }
    // The field that fills that record field ("nombre", "grado", ...).
    OutlinedField* field(const QString& name) const;

    // "Guardar": checks the fields and, when they pass, paints the busy
    // button and then writes.
    void guardar();

signals:
    // After a successful write, with the message for the mode; the dialog
    // closes and the opener shows the message.
    void saved(const QString& message);

protected:
    RecordFormPage(const QString& title, bool editMode, QWidget* parent);
    OutlinedTextField* addText(const QString& name, const QString& label, const QString& icon,
                               const QString& hint = {});
    OutlinedDropdown* addDropdown(const QString& name, const QString& label, const QString& icon);
    // A field of two lines and more.
    OutlinedTextArea* addTextArea(const QString& name, const QString& label, const QString& icon);
    // Two fields side by side.
    void addPair(OutlinedField* left, OutlinedField* right);
    // The value a text field gives the record: none when it was never typed
    // into and showed no stored text, else its text.
    static std::optional<QString> typed(const OutlinedTextField* field, const std::optional<QString>& stored);
    static std::optional<QString> typed(const OutlinedTextArea* field, const std::optional<QString>& stored);

    // Builds the record from the fields and hands it to the store; throws
    // what the store throws. Returns the message to show.
    virtual QString write() = 0;

private:
    void runWrite();

    bool m_editMode;
    bool m_saving = false;
    AppBar* m_bar;
    QVBoxLayout* m_fields;
    BusyButton* m_save;
    QList<OutlinedField*> m_all;
};

class AddCentroTrabajoPage : public RecordFormPage {
    Q_OBJECT
public:
    explicit AddCentroTrabajoPage(std::optional<CentroTrabajo> centro = std::nullopt, QWidget* parent = nullptr);

protected:
    QString write() override;

private:
    std::optional<CentroTrabajo> m_centro;
    OutlinedTextField* m_nombre;
    OutlinedTextField* m_clave;
    OutlinedTextField* m_sector;
    OutlinedTextField* m_zona;
    OutlinedTextField* m_comunidad;
};

class AddGrupoPage : public RecordFormPage {
    Q_OBJECT
public:
    AddGrupoPage(QString centroTrabajoId, std::optional<Grupo> grupo = std::nullopt, QWidget* parent = nullptr);

protected:
    QString write() override;

private:
    QString m_centroTrabajoId;
    std::optional<Grupo> m_grupo;
    OutlinedDropdown* m_grado;
    OutlinedTextField* m_letra;
    OutlinedDropdown* m_ciclo;
};

class AddAlumnoPage : public RecordFormPage {
    Q_OBJECT
public:
    AddAlumnoPage(QString grupoId, std::optional<Alumno> alumno = std::nullopt, QWidget* parent = nullptr);

protected:
    QString write() override;

private:
    QString m_grupoId;
    std::optional<Alumno> m_alumno;
    OutlinedTextField* m_matricula;
    OutlinedTextField* m_nombres;
    OutlinedTextField* m_paterno;
    OutlinedTextField* m_materno;
    OutlinedDropdown* m_genero;
    OutlinedDropdown* m_edad;
    OutlinedTextArea* m_observaciones;
};

// Shows `form` in a dialog of 500 by 600 over `opener`'s window, opened
// with open(); after a save the dialog closes and the message shows in a
// bar at the foot of `opener`'s window. Returns the dialog (deleted when it
// closes).
QDialog* openRecordForm(QWidget* opener, RecordFormPage* form);
