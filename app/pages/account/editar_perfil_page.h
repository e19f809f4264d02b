#pragma once

#include "services/preferences_service.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class AppBar;
class BusyButton;
class DateField;
class GenderChoice;
class OutlinedTextField;
class PerfilForm;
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
    QString genero() const;
    QDate fechaNacimiento() const;
    void setFechaNacimiento(const QDate& date);
    // Whether the opening load has read the cloud row (and finished).
    bool hasLoadedRow() const { return m_rowLoaded; }
    bool isRefreshing() const { return m_refreshing; }

    AppBar* appBar() const { return m_appBar; }
    PerfilForm* form() const { return m_form; }
    OutlinedTextField* nombresField() const;
    OutlinedTextField* paternoField() const;
    OutlinedTextField* maternoField() const;
    OutlinedTextField* telefonoField() const;
    DateField* fechaField() const;
    GenderChoice* maestraChoice() const;
    GenderChoice* maestroChoice() const;
    BusyButton* saveButton() const { return m_save; }

signals:
    // The opening load is over (the row was read, or could not be).
    void refreshFinished();

private:
    QWidget* buildContent();
    void setSaving(bool saving);

    QCoro::Task<void> loadCurrentProfile();
    void loadFromCache();
    QCoro::Task<void> guardarCambios();

    bool m_isLoading = true;
    bool m_isSaving = false;
    bool m_rowLoaded = false;
    bool m_refreshing = true;
    // What the screen showed before the teacher edited: the cached profile,
    // or the row once read. Without the row, only what differs from it is
    // sent, so an incomplete cache never overwrites the cloud.
    MaestroProfile m_baseline;

    AppBar* m_appBar = nullptr;
    QStackedWidget* m_body = nullptr;
    PerfilForm* m_form = nullptr;
    BusyButton* m_save = nullptr;
};
