#pragma once

// What the dashboard's tests share: the app's look, records written through
// the real repositories, a pinned "today", the dashboard opened in a window
// with its stores, and ways to read what it shows.

#include "fixtures/screen_support.h"
#include "fixtures/sync/await_task.h"
#include "fixtures/ui_fixture.h"
#include "fixtures/waits.h"

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "pages/dashboard/attendance_card.h"
#include "pages/dashboard/week_strip.h"
#include "pages/dashboard/dashboard_page.h"
#include "providers/app_theme_data.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_calendario_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_grupo_repository.h"
#include "services/platform.h"
#include "services/sync_service.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/message_bar_host.h"
#include "widgets/pill.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QTime>

#include <memory>

namespace dashtest {

using screentest::installLook;
using screentest::pinToday;
using screentest::newId;
using screentest::addCentro;
using screentest::addGrupo;
using screentest::addAlumno;
using screentest::mark;
using screentest::saveMarks;
using screentest::marksOf;
using screentest::settle;
using screentest::click;

// "Now" for the app: that day at the given time.
inline QDateTime at(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A school calendar with the given first and last days of the trimesters.
inline CalendarioEscolar calendarioEscuela(const CentroTrabajo& centro, const QDate& t1, const QDate& t1Fin,
                                           const QDate& t2, const QDate& t2Fin, const QDate& t3,
                                           const QDate& t3Fin) {
    const QDateTime now = Platform::clock().now();
    CalendarioEscolar c(newId(), QStringLiteral("2024-2025"), QDateTime(t1, QTime(0, 0)),
                        QDateTime(t1Fin, QTime(0, 0)), QDateTime(t2, QTime(0, 0)), QDateTime(t2Fin, QTime(0, 0)),
                        QDateTime(t3, QTime(0, 0)), QDateTime(t3Fin, QTime(0, 0)), now, now, centro.id,
                        QStringLiteral("Quintana Roo"));
    LocalCalendarioRepository().saveCalendario(c);
    return c;
}

// Opens the dashboard as the gate would and waits for its first load.
inline DashboardPage* openDashboard(UiFixture& ui, int timeoutMs = waits::kMs) {
    auto* page = new DashboardPage;
    ui.navigator->push(page);
    synctest::spinUntil([page] { return !page->isLoading(); }, timeoutMs);
    settle();
    return page;
}

template <typename T = QWidget> T* child(QWidget* root, const QString& objectName) {
    if (!root)
        return nullptr;
    const QList<T*> found = root->findChildren<T*>(objectName);
    for (T* w : found) {
        // A body that was replaced is hidden until it is deleted.
        if (w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

inline QString text(QWidget* root, const QString& objectName) {
    if (auto* label = child<QLabel>(root, objectName))
        return label->text();
    if (auto* pill = child<Pill>(root, objectName))
        return pill->text();
    return {};
}

// The number in a count row of the day summary, -1 when the row is absent.
inline int count(AttendanceCard* card, const QString& row) {
    QWidget* w = child(card, row);
    if (!w)
        return -1;
    auto* pill = w->findChild<Pill*>(QStringLiteral("count"));
    return pill ? pill->text().toInt() : -1;
}

inline QList<DayTile*> tiles(DashboardPage* page) {
    AttendanceCard* card = page->attendanceCard();
    return card && card->weekStrip() ? card->weekStrip()->tiles() : QList<DayTile*>();
}

inline QString tileStatus(DayTile* tile) {
    auto* label = tile->findChild<QLabel*>(QStringLiteral("tileStatus"));
    return label ? label->text() : QString();
}

inline QString barText(UiFixture& ui) {
    auto* host = MessageBarHost::of(&ui.window);
    return host && host->currentBar() ? host->currentText() : QString();
}

} // namespace dashtest
