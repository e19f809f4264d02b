#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// What the settings screen's storage dialog clears. Synchronous steps throw
// what the preference store throws (PreferenceStoreError); what was removed
// before a failure stays removed.
namespace StorageActions {

// The video library's cached table and the time of its last download, so
// that the next visit downloads the newest videos.
QCoro::Task<void> clearVideoCache();

// The palette, the state and the automatic-upload setting, which then read
// as their defaults.
void resetAppPreferences();

// The local record the cloud can give back, as the record-key table marks
// it for the local reset (schools, groups, students, attendance,
// activities, grades and every traits list). The school calendars, the
// profile cache, the settings, the sync log, the theme and the video cache
// stay. The caller holds the sync busy flag meanwhile.
void clearLocalRecord();

} // namespace StorageActions
