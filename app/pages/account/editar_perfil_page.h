#pragma once

#include "supabase/json_util.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppBar;
class BusyButton;
class DateField;
class GenderChoice;
class OutlinedTextField;
class QStackedWidget;

// Lets the signed-in teacher change the profile given at setup. Shows the
// profile cached on the machine at once, then the cloud row when it can be
// read. Saving updates the row when the cloud can be reached, and always
// the cache; an edit that did not reach the cloud is kept to be sent later.
// Pops with the result true after a save; the back button gives no result.
class EditarPerfilPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 520;
    static inline const QString savedText = QStringLiteral("Perfil actualizado correctamente ✅");
    static inline const QString savedLocallyText =
        QStringLiteral("Perfil guardado en este equipo; se enviará a la nube cuando haya conexión.");

    explicit EditarPerfilPage(QWidget* parent = nullptr);
    ~EditarPerfilPage() override;

    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    QString genero() const { return m_genero; }
    QDate fechaNacimiento() const;
    void setFechaNacimiento(const QDate& date);
    // Whether the opening load has read the cloud row (and finished).
    bool hasLoadedRow() const { return m_rowLoaded; }
    bool isRefreshing() const { return m_refreshing; }

    AppBar* appBar() const { return m_appBar; }
    OutlinedTextField* nombresField() const { return m_nombres; }
    OutlinedTextField* paternoField() const { return m_paterno; }
    OutlinedTextField* maternoField() const { return m_materno; }
    OutlinedTextField* telefonoField() const { return m_telefono; }
    DateField* fechaField() const { return m_fecha; }
    GenderChoice* maestraChoice() const { return m_maestra; }
    GenderChoice* maestroChoice() const { return m_maestro; }
    BusyButton* saveButton() const { return m_save; }

signals:
    // The opening load is over (the row was read, or could not be).
    void refreshFinished();

private:
    QWidget* buildContent();
    OutlinedTextField* buildField(const QString& label, const QString& icon);
    GenderChoice* buildGeneroButton(const QString& text, const QString& value);
    void chooseGenero(const QString& value, bool animated = true);
    void setSaving(bool saving);
    // The columns the screen would write now (without updated_at).
    plumaris::supabase::Json shownColumns() const;

    QCoro::Task<void> loadCurrentProfile();
    void loadFromCache();
    void seleccionarFecha();
    QCoro::Task<void> guardarCambios();

    bool m_isLoading = true;
    bool m_isSaving = false;
    bool m_rowLoaded = false;
    bool m_refreshing = true;
    QString m_genero = QStringLiteral("femenino");
    // What the screen showed before the teacher edited: the cached profile,
    // or the row once read. Without the row, only what differs from it is
    // sent, so an incomplete cache never overwrites the cloud.
    plumaris::supabase::Json m_baseline;

    AppBar* m_appBar = nullptr;
    QStackedWidget* m_body = nullptr;
    GenderChoice* m_maestra = nullptr;
    GenderChoice* m_maestro = nullptr;
    OutlinedTextField* m_nombres = nullptr;
    OutlinedTextField* m_paterno = nullptr;
    OutlinedTextField* m_materno = nullptr;
    OutlinedTextField* m_telefono = nullptr;
    DateField* m_fecha = nullptr;
    BusyButton* m_save = nullptr;
};
