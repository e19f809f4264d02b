#pragma once

#include <QString>

// How student names are printed in an export.
enum class NameFormat {
    mayusculas,  // everything in capitals
    tipoOracion, // each word capitalised
};

// "NameFormat.mayusculas" / "NameFormat.tipoOracion".
QString toString(NameFormat format);

// The teacher's profile as the profile screens hand it over. The three
// optional values are empty texts when the caller has none.
struct MaestroProfile {
    QString nombres;
    QString apellidos; // first (paternal) surname
    QString genero;    // "masculino", "femenino" or "otro"
    QString apellidoMaterno = {};
    QString telefono = {};
    QString fechaNacimiento = {}; // YYYY-MM-DD as the screens pass it
};

// Small pieces of state that are not class records: the teacher-profile
// cache, two settings, the sync log and the sign-out wipe. Class-wide and
// synchronous: the preference client answers from its in-memory copy and
// every write is on disk when the call returns. Nothing is caught here; a
// failing store (PreferenceStoreError) reaches the caller.
class PreferencesService {
public:
    PreferencesService() = delete;

    // Keys owned by this service.
    static inline const QString keyNombres = QStringLiteral("maestro_nombres");
    static inline const QString keyApellidos = QStringLiteral("maestro_apellidos");
    static inline const QString keyMaterno = QStringLiteral("maestro_materno");
    static inline const QString keyTelefono = QStringLiteral("maestro_telefono");
    static inline const QString keyGenero = QStringLiteral("maestro_genero");
    static inline const QString keyFechaNacimiento = QStringLiteral("maestro_fecha_nacimiento");
    static inline const QString keyEstadoMexico = QStringLiteral("maestro_estado_republica");
    static inline const QString keyAutoSync = QStringLiteral("settings_auto_sync_enabled");
    static inline const QString keySyncLogs = QStringLiteral("app_sync_logs");

    static inline const QString defaultGenero = QStringLiteral("otro");
    static inline const QString defaultEstado = QStringLiteral("Quintana Roo");
    static constexpr int maxSyncLogEntries = 50;

    // Teacher-profile cache. Writes the names, the surnames, the phone and
    // the gender; the birth date only when one is given, so an empty one
    // keeps the date stored before.
    static void saveMaestroProfile(const MaestroProfile& profile);
    static QString getMaestroFirstName();
    static QString getMaestroLastName();
    static QString getMaestroMaterno();
    static QString getMaestroPhone();
    static QString getMaestroBirthDate();
    static QString getMaestroGender();
    // Given names and first surname, or "Maestro(a)".
    static QString getMaestroName();
    // First given name and first surname, or "Maestro(a)".
    static QString getMaestroShortName();
    // The dashboard's greeting for today's weekday and the cached gender.
    static QString getRandomGreeting();

    // Settings; both outlive a sign-out.
    static QString getEstadoMexico();
    static void saveEstadoMexico(const QString& estado);
    static bool isAutoSyncEnabled();
    static void setAutoSyncEnabled(bool enabled);

    // Puts "[HH:mm] message" at the front of the sync log, which keeps the
    // newest fifty entries.
    static void addSyncLog(const QString& message);

    // Sign-out wipe: removes the local record, every traits list, the
    // profile cache, the stored profile-check outcome, the sync log and the
    // record's bookkeeping keys; settings, theme, video cache and the
    // backend's sign-in stay.
    static void clearAllUserData();
    // Whether clearAllUserData removes this key.
    static bool isUserDataKey(const QString& key);
};
