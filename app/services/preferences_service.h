#pragma once

#include "repositories/record_keys.h"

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
// cache, two settings, the sync log, the sign-out wipe and the settings'
// local reset. Class-wide and synchronous: the preference client answers
// from its in-memory copy and every write is on disk when the call returns.
// Nothing is caught here; a failing store (PreferenceStoreError) reaches the
// caller.
class PreferencesService {
public:
    PreferencesService() = delete;

    // Keys owned by this service. Those that describe the teacher are
    // named with the record keys, which the wipes read.
    static inline const QString keyNombres{RecordKeys::maestroNombres};
    static inline const QString keyApellidos{RecordKeys::maestroApellidos};
    static inline const QString keyMaterno{RecordKeys::maestroMaterno};
    static inline const QString keyTelefono{RecordKeys::maestroTelefono};
    static inline const QString keyGenero{RecordKeys::maestroGenero};
    static inline const QString keyFechaNacimiento{RecordKeys::maestroFechaNacimiento};
    static inline const QString keySyncLogs{RecordKeys::syncLog};
    // Settings, which outlive a sign-out.
    static inline const QString keyEstadoMexico = QStringLiteral("maestro_estado_republica");
    static inline const QString keyAutoSync = QStringLiteral("settings_auto_sync_enabled");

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
    // backend's sign-in stay. The keys are those RecordKeys marks.
    static void clearAllUserData();

    // The settings' local reset: removes the record lists the cloud copy
    // restores (schools, groups, students, attendance, activities, grades
    // and every traits list) and keeps the calendars, the profile cache,
    // the profile-check outcome, the record's owner, the sync log, the
    // settings, theme, video cache and the backend's sign-in. The caller
    // holds the sync busy flag meanwhile, so that no transfer reads half a
    // record, and reloads the stores after.
    static void clearLocalRecord();
};
