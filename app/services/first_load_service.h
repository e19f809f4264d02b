#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The first load of the local record when the dashboard opens: the group
// and school stores are loaded; when both are empty the cloud copy is
// restored and, when the record is still empty after that (an empty or
// unreachable cloud), the demo school is seeded.
//
// The dashboard owns it. Once it is gone (signing out during the download
// removes the dashboard) nothing more is written into the record, above
// all no demo school, which would otherwise hide the teacher's own record
// from the next teacher.
class FirstLoadService : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        kept,      // the record held a school or a group
        restored,  // the cloud copy came back
        seeded,    // the demo school fills the record
        abandoned, // the service went away during a wait
        failed,    // a store failed; logged
    };

    explicit FirstLoadService(QObject* parent = nullptr);

    // Runs the first load for `self`. Never throws.
    static QCoro::Task<Outcome> run(QPointer<FirstLoadService> self);

signals:
    // The school whose calendar now applies (the first school of the
    // store; none without a school): emitted after each step that may
    // have changed it, while the stores are up to date.
    void calendarNeeded(const std::optional<QString>& centroId);

private:
    void reloadStores();
    void askForCalendar();
};
