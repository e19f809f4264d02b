#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// The sync busy flag as screens observe it: the dashboard and the settings
// screen show a spinner while it is set. The settings screen also sets it
// itself while it wipes the local record, so that no transfer runs meanwhile.
class SyncNotifier : public QObject {
    Q_OBJECT
public:
    bool value() const { return m_value; }
    // Emits changed() only when the value really changes.
    void setValue(bool value);

signals:
    void changed(bool value);

private:
    bool m_value = false;
};

// Copies the class record between the preference store and the cloud
// tables. Class-wide: the busy flag and the hashes of the last complete
// upload live for the process only, so the first automatic check after a
// start uploads whenever any record key exists.
//
// The transfers run with the app's backend client
// (plumaris::supabase::Supabase::client()) and its current session; without
// one they answer false at once. None of them raises.
class SyncService {
public:
    SyncService() = delete;

    // The busy flag.
    static SyncNotifier& syncingNotifier();
    static bool isSyncing();

    // Sends every non-empty record key to its table, one upsert per key, in
    // the upload order of RecordKeys: schools, calendars, groups, students,
    // attendance, the trait keys, activities, grades. A failing table is logged and makes the
    // result false, but the later tables are still sent; the hashes are
    // remembered only when every table succeeded. False at once when busy
    // or signed out.
    static QCoro::Task<bool> uploadLocalData();

    // Uploads everything when some record key changed since the last
    // complete upload, and writes the outcome to the sync log and the log.
    // Does not look at the automatic-upload setting (callers do). Returns
    // silently when busy.
    static QCoro::Task<void> autoUploadIfNeeded();

    // Replaces the local record with the cloud copy, in the download order
    // of RecordKeys (schools, groups, students, attendance, activities,
    // grades, calendars, traits): each table is read whole, page by page in
    // the order of its ids, and written under its key; school calendars
    // only held locally survive; the trait keys are rebuilt per group. A table that cannot be read whole fails the
    // download before its key is written; keys written before the failure
    // keep their new contents. False at once when busy or signed out.
    static QCoro::Task<bool> downloadCloudData();

    // Whether any record key now in the store differs from the text the
    // last complete upload sent (the test the automatic upload makes),
    // without uploading. A key never uploaded in this run counts as changed.
    static bool hasUnsentChanges();

    // Resumes once the busy flag is clear; at once when it already is.
    static QCoro::Task<void> waitUntilIdle();

    // The application ends and takes the backend client and the channels
    // with it. A transfer still running stops at its next step without a
    // word in the log or the sync log: it was cut short, it did not fail,
    // and what it did not send is still here and goes up at the next start.
    // No transfer starts after this.
    static void shutDown();
    static bool isShuttingDown();

    // Whether `key` is one of the keys the sync copies.
    static bool isRecordKey(const QString& key);

    // Rows per read request; the hosted service answers at most 1000.
    static constexpr qint64 pageSize = 1000;

    // Forgets the remembered hashes, clears the busy flag and takes the
    // shutdown back, as at process start. For tests.
    static void resetForTesting();
};
