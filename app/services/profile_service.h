#pragma once

#include "services/account_service.h"
#include "services/preferences_service.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The signed-in teacher's row of `perfiles_maestros` for the profile
// screens: reading it, creating it at setup, saving an edit, and the edit
// that could not reach the cloud yet (ProfileSync keeps it). The values
// travel as a MaestroProfile: texts, the birth date as YYYY-MM-DD (empty
// when there is none).
class ProfileService {
public:
    ProfileService() = delete;

    // The signed-in teacher's row: a null or missing column gives empty
    // text, a null gender "femenino"; the birth date as the row has it.
    // None while nobody is signed in or when the teacher has no row.
    // Throws what the client throws.
    static QCoro::Task<std::optional<MaestroProfile>> loadRow();

    // Writes the signed-in teacher's row with every value, stamped with the
    // local time of the save. On the teacher's one row: a save whose answer
    // got lost, or whose later steps failed, can be repeated without a
    // duplicate. Throws std::runtime_error "No hay sesión activa." while
    // nobody is signed in, ServiceRefusal when the service refuses the row,
    // else what the client throws.
    static QCoro::Task<void> createRow(MaestroProfile values);

    // Sends the edit `shown` to the signed-in teacher's row, together with
    // an edit kept from before: every column when `wholeRow` (the screen
    // showed the row as read), else only the columns that differ from
    // `baseline`, so an incomplete cache never overwrites the cloud. Returns
    // whether the row was updated; when it was not (no connection, nobody
    // signed in) the changed columns are kept unsent, over an earlier edit.
    // A failed update is logged, not thrown; failing to keep the edit throws
    // PreferenceStoreError.
    static QCoro::Task<bool> saveEdit(MaestroProfile shown, MaestroProfile baseline, bool wholeRow);

    // Whether an edit still waits to be sent (while it does, nothing may
    // rewrite the cached profile from the older row). Never throws.
    static bool hasUnsentEdit();
    // Sends the kept edit, if any; see sendUnsentProfileEdit(). Never throws.
    static QCoro::Task<void> sendUnsentEdit();
};
