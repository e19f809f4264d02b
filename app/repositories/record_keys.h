#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <vector>

// Every preference key that belongs to the teacher who signed in: the record
// lists and the keys that say whose record it is. Each key is written here
// once; the repositories, the sync, the demo school and both wipes take it
// from here. A key stored anywhere else would survive a sign-out and show
// one teacher's record to the next, so a new key gets its row here first.
namespace RecordKeys {

// One record list.
struct RecordKey {
    // The key of the list; empty for a list kept per group.
    QLatin1String storageKey;
    // For a list kept per group: its keys are this prefix followed by the
    // group's id, with nothing between.
    QLatin1String groupKeyPrefix;
    QLatin1String cloudTable;
    // Places in the upload and in the download, from 0. The upload sends a
    // row's parents before it (a school's calendar right after the schools,
    // the traits before their activities); the download reads the
    // calendars after the lists it replaces whole, and the traits last,
    // since it rebuilds their keys from the rows.
    int uploadPosition;
    int downloadPosition;
    // Signing out removes the whole local record.
    bool removedAtSignOut;
    // The settings' local reset removes the lists the cloud copy restores
    // and keeps the calendars: the trimester dates and suspended days set
    // here may not have reached the cloud yet.
    bool removedByLocalReset;

    constexpr bool isPerGroup() const { return groupKeyPrefix.size() > 0; }
    // Whether `key` holds this list (or one group's part of it).
    bool holds(QStringView key) const;
    // The key of one group's list; for a list not kept per group, its key.
    QString keyOf(const QString& grupoId) const;
};

using L1 = QLatin1String;

// clang-format off
//                                        storage key                  per-group prefix            cloud table                  up down sign-out reset
inline constexpr RecordKey centrosTrabajo{L1("centros_trabajo"),       L1(),                       L1("centros_trabajo"),       0, 0, true, true};
inline constexpr RecordKey grupos        {L1("grupos"),                L1(),                       L1("grupos"),                2, 1, true, true};
inline constexpr RecordKey alumnos       {L1("alumnos"),               L1(),                       L1("alumnos"),               3, 2, true, true};
inline constexpr RecordKey asistencias   {L1("asistencias"),           L1(),                       L1("asistencias"),           4, 3, true, true};
inline constexpr RecordKey evidencias    {L1("evidencias_data"),       L1(),                       L1("evidencias"),            6, 4, true, true};
inline constexpr RecordKey calificaciones{L1("calificaciones_data"),   L1(),                       L1("calificaciones"),        7, 5, true, true};
inline constexpr RecordKey calendarios   {L1("calendarios_escolares"), L1(),                       L1("calendarios_escolares"), 1, 6, true, false};
inline constexpr RecordKey rasgos        {L1(),                        L1("rasgos_evaluacion_"),   L1("rasgos_evaluacion"),     5, 7, true, true};

// The table; the sync takes its orders from the positions.
inline constexpr std::array<RecordKey, 8> records{
    centrosTrabajo, grupos, alumnos, asistencias, evidencias, calificaciones, calendarios, rasgos};
// clang-format on

// Keys that are not records but describe the signed-in teacher. Sign-out
// removes them with the record; the local reset keeps them all (the same
// teacher stays signed in).
inline constexpr L1 maestroNombres("maestro_nombres");
inline constexpr L1 maestroApellidos("maestro_apellidos");
inline constexpr L1 maestroMaterno("maestro_materno");
inline constexpr L1 maestroTelefono("maestro_telefono");
inline constexpr L1 maestroGenero("maestro_genero");
inline constexpr L1 maestroFechaNacimiento("maestro_fecha_nacimiento");
// The outcome of the teacher-profile check, for a start without a connection.
inline constexpr L1 profileStatus("profile_status_cache");
// The account the local record on this machine belongs to.
inline constexpr L1 recordOwner("local_record_owner_id");
// A profile edit that has not reached the cloud yet.
inline constexpr L1 profileEditUnsent("profile_edit_unsent");
// The sync log.
inline constexpr L1 syncLog("app_sync_logs");
// Any key beginning with "trimester_" is the teacher's too.
inline constexpr L1 trimesterPrefix("trimester_");

struct TeacherKey {
    L1 key;
    bool isPrefix;
};

inline constexpr std::array<TeacherKey, 11> teacherKeys{{
    {maestroNombres, false},
    {maestroApellidos, false},
    {maestroMaterno, false},
    {maestroTelefono, false},
    {maestroGenero, false},
    {maestroFechaNacimiento, false},
    {profileStatus, false},
    {recordOwner, false},
    {profileEditUnsent, false},
    {syncLog, false},
    {trimesterPrefix, true},
}};

// The rows in upload order and in download order.
std::vector<RecordKey> uploadOrder();
std::vector<RecordKey> downloadOrder();

// The row whose list is kept under `key`; null when `key` holds no record list.
const RecordKey* rowOf(QStringView key);
bool isRecordKey(QStringView key);

// Whether the sign-out wipe removes `key`: every record list and every
// teacher key.
bool removedAtSignOut(QStringView key);
// Whether the settings' local reset removes `key`.
bool removedByLocalReset(QStringView key);

namespace detail {
// Each position of an order is taken by exactly one row, and each row names
// either one key or a prefix.
constexpr bool isOrder(int RecordKey::*position) {
    for (int place = 0; place < int(records.size()); ++place) {
        int rows = 0;
        for (const RecordKey& row : records)
            rows += row.*position == place ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return true;
}
constexpr bool namesOneKeyEach() {
    for (const RecordKey& row : records) {
        if ((row.storageKey.size() > 0) == row.isPerGroup())
            return false;
    }
    return true;
}
} // namespace detail

static_assert(detail::isOrder(&RecordKey::uploadPosition), "two record lists share an upload position");
static_assert(detail::isOrder(&RecordKey::downloadPosition), "two record lists share a download position");
static_assert(detail::namesOneKeyEach(), "a record list names both a key and a prefix, or neither");

} // namespace RecordKeys
