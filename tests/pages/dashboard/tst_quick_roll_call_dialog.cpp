// The dashboard's quick roll call under the offscreen platform, saving
// through the real attendance store and repository.

#include "pages/dashboard/dashboard_test_support.h"

#include "pages/dashboard/quick_roll_call_dialog.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "repositories/local_asistencia_repository.h"
#include "widgets/busy_button.h"
#include "widgets/modal_barrier.h"
#include "pages/dashboard/suspend_dialog.h"

#include <QPointer>

#include <QSet>

using namespace dashtest;

namespace {

// Pinned as today by the roll-call cases, so the dialog's subtitle reads "12/3/2025" and every
// saved mark carries this date at midnight.
const QDate kToday(2025, 3, 12);

// One group with its students, appended in the order they were created, which the cases compare
// against as the store's order.
struct Clase {
    Grupo grupo;
    QList<Alumno> alumnos; // in the store's order
};

// Seeds one school, the group "1º A" and three students; Ana's and Carla's genders differ only in
// case and Beto gets none, and the dialog is expected to show two feminine avatars and one
// masculine.
Clase clase() {
    Clase c;
    const CentroTrabajo centro = addCentro(QStringLiteral("Escuela Uno"));
    c.grupo = addGrupo(centro, QStringLiteral("1º"), QStringLiteral("A"));
    c.alumnos.append(addAlumno(c.grupo, QStringLiteral("Aké"), QStringLiteral("Ana"), QStringLiteral("Femenino")));
    c.alumnos.append(addAlumno(c.grupo, QStringLiteral("Balam"), QStringLiteral("Beto")));
    c.alumnos.append(addAlumno(c.grupo, QStringLiteral("Chan"), QStringLiteral("Carla"), QStringLiteral("FEMENINO")));
    return c;
}

// Matches a chip by its "alumnoId" property; callers dereference the result directly, so a student
// without a chip fails the case with a crash rather than a message.
EstadoChip* chipOf(QuickRollCallDialog* dialog, const Alumno& alumno) {
    for (EstadoChip* chip : dialog->findChildren<EstadoChip*>()) {
        if (chip->property("alumnoId").toString() == alumno.id)
            return chip;
    }
    return nullptr;
}

// Keys one day's marks by student id; if a student had two marks that day, QHash::insert keeps the
// later one in the list.
QHash<QString, Asistencia> byStudent(const QList<Asistencia>& marks, const QDate& day) {
    QHash<QString, Asistencia> result;
    for (const Asistencia& m : marks) {
        if (m.fecha.date() == day)
            result.insert(m.alumnoId, m);
    }
    return result;
}

// Opens the dialog the way a user does, through the attendance card's button, and settles so the
// dialog is shown before it is looked up; returns null if none was created.
QuickRollCallDialog* openRollCall(DashboardPage* page) {
    click(child(page->attendanceCard(), QStringLiteral("tomarAsistenciaButton")));
    settle();
    return page->findChild<QuickRollCallDialog*>();
}

} // namespace

class TestQuickRollCallDialog : public QObject {
    Q_OBJECT

private slots:
    // Installed once, before any case, so every dialog is built with the app's look.
    void initTestCase() { installLook(); }

    // Saved without a tap: every unmarked student as present, the marked
    // one keeps mark and id; a second roll call of the day reuses the ids.
    void saveAndRepeat() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = clase();
        // Beto's falta is saved before the dashboard opens, so the dialog has to start from a
        // stored mark rather than the all-present default.
        const Asistencia falta = mark(c.grupo, c.alumnos.at(1), kToday, EstadoAsistencia::falta);
        saveMarks({falta});
        DashboardPage* page = openDashboard(ui);

        QuickRollCallDialog* dialog = openRollCall(page);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(text(dialog, QStringLiteral("rollCallSubtitle")), QStringLiteral("12/3/2025 — 1º \"A\" - 2024-2025"));
        QCOMPARE(letra(chipOf(dialog, c.alumnos.at(0))->estado()), letra(EstadoAsistencia::presente));
        QCOMPARE(letra(chipOf(dialog, c.alumnos.at(1))->estado()), letra(EstadoAsistencia::falta));
        QCOMPARE(dialog->findChildren<QWidget*>(QStringLiteral("avatarFemenino")).size(), 2);
        QCOMPARE(dialog->findChildren<QWidget*>(QStringLiteral("avatarMasculino")).size(), 1);
        QStringList names;
        for (QLabel* l : dialog->findChildren<QLabel*>(QStringLiteral("rollCallName")))
            names << l->text();
        QCOMPARE(names, (QStringList{QStringLiteral("Aké Ana"), QStringLiteral("Balam Beto"),
                                     QStringLiteral("Chan Carla")}));

        // After saving, the dialog may already be deleted, so a QPointer lets the check accept
        // either deleted or hidden.
        QPointer<QuickRollCallDialog> guard(dialog);
        click(child(dialog, QStringLiteral("guardarPaseButton")));
        settle();
        QVERIFY(!guard || !guard->isVisible());
        QCOMPARE(barText(ui), QStringLiteral("Pase de lista guardado"));
        // Three records for three students: Beto's existing falta was updated rather than joined
        // by a second record.
        const QList<Asistencia> first = marksOf(c.grupo);
        QCOMPARE(first.size(), 3);
        const auto saved = byStudent(first, kToday);
        QCOMPARE(letra(saved.value(c.alumnos.at(0).id).estado), letra(EstadoAsistencia::presente));
        QCOMPARE(letra(saved.value(c.alumnos.at(1).id).estado), letra(EstadoAsistencia::falta));
        QCOMPARE(saved.value(c.alumnos.at(1).id).id, falta.id);
        QCOMPARE(letra(saved.value(c.alumnos.at(2).id).estado), letra(EstadoAsistencia::presente));
        // New records are dated at midnight of the day, the same form the repository's existing
        // marks use.
        QCOMPARE(saved.value(c.alumnos.at(2).id).fecha, QDateTime(kToday, QTime(0, 0)));
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countAsistentes")), 2);
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countSinRegistro")), -1);

        // Again: one tap moves a student on; the same three records change.
        dialog = openRollCall(page);
        QVERIFY(dialog);
        EstadoChip* chip = chipOf(dialog, c.alumnos.at(0));
        // Chips cycle presente, falta, retardo, justificado, so two taps from presente land on
        // retardo.
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(letra(chip->estado()), letra(EstadoAsistencia::retardo));
        click(child(dialog, QStringLiteral("guardarPaseButton")));
        settle();
        const QList<Asistencia> second = marksOf(c.grupo);
        QCOMPARE(second.size(), 3);
        // Compared as sets because only the ids matter here: the same three record ids means the
        // second roll call rewrote the first one's records instead of adding new ones.
        QCOMPARE(QSet<QString>({second.at(0).id, second.at(1).id, second.at(2).id}),
                 QSet<QString>({first.at(0).id, first.at(1).id, first.at(2).id}));
        QCOMPARE(letra(byStudent(second, kToday).value(c.alumnos.at(0).id).estado), letra(EstadoAsistencia::retardo));

        // Closing by the cross saves nothing.
        dialog = openRollCall(page);
        // Carla goes from presente to falta in the dialog only; closing by the cross must leave
        // her stored presente.
        QTest::mouseClick(chipOf(dialog, c.alumnos.at(2)), Qt::LeftButton);
        click(child(dialog, QStringLiteral("rollCallClose")));
        settle();
        QCOMPARE(letra(byStudent(marksOf(c.grupo), kToday).value(c.alumnos.at(2).id).estado), letra(EstadoAsistencia::presente));
    }

    // A save that fails leaves the dialog open, ready to try again, with
    // what the teacher marked and no message.
    void failedSaveKeepsDialogOpen() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = clase();
        DashboardPage* page = openDashboard(ui);
        QuickRollCallDialog* dialog = openRollCall(page);
        // One tap moves Ana from presente to falta, a change that must survive the failed save.
        QTest::mouseClick(chipOf(dialog, c.alumnos.at(0)), Qt::LeftButton);

        // Text the repository cannot read is never written over.
        ui.store(LocalAsistenciaRepository::storageKey, QStringLiteral("{roto"));
        auto* save = child<BusyButton>(dialog, QStringLiteral("guardarPaseButton"));
        click(save);
        settle();
        QVERIFY(dialog->isVisible());
        // After a failure the button must be idle and enabled again, otherwise the teacher could
        // not retry.
        QVERIFY(!save->isBusy());
        QVERIFY(save->isEnabled());
        QCOMPARE(letra(chipOf(dialog, c.alumnos.at(0))->estado()), letra(EstadoAsistencia::falta));
        QCOMPARE(barText(ui), QString());
        QCOMPARE(ui.onDisk(LocalAsistenciaRepository::storageKey), std::optional<QString>(QStringLiteral("{roto")));

        // An empty JSON array is readable, so the same button press now succeeds and writes one
        // mark per student.
        ui.store(LocalAsistenciaRepository::storageKey, QStringLiteral("[]"));
        click(save);
        settle();
        QCOMPARE(marksOf(c.grupo).size(), 3);
        QCOMPARE(barText(ui), QStringLiteral("Pase de lista guardado"));
    }

    // The store tells its observers about the save while it runs; a second
    // press arriving then must not store a second mark per student.
    void secondPressWhileSaving() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = clase();
        DashboardPage* page = openDashboard(ui);
        QuickRollCallDialog* dialog = openRollCall(page);
        auto* save = child<BusyButton>(dialog, QStringLiteral("guardarPaseButton"));
        int presses = 0;
        bool disabledMeanwhile = false;
        // Owns the connection so it is dropped when this case ends and cannot fire in later cases.
        QObject context;
        QObject::connect(&AppStores::current().asistencias(), &AsistenciaProvider::changed, &context, [&] {
            // Only the first change notification acts; the re-entrant calls below trigger more
            // notifications, which would otherwise recurse.
            if (presses++ > 0)
                return;
            disabledMeanwhile = !save->isEnabled();
            // Calling guardar() directly gets past the disabled button, so the three-mark count
            // below depends on the dialog itself refusing a save while one is running.
            dialog->guardar();
            save->click();
        });
        save->click();
        settle();
        QVERIFY(presses > 0);
        QVERIFY(disabledMeanwhile);
        QCOMPARE(marksOf(c.grupo).size(), 3);
    }

    // The selected day lies in the next month, which already has marks,
    // while the store holds this month: the roll call starts from those
    // marks and updates them in place.
    void acrossMonthEndNoDuplicates() {
        UiFixture ui;
        // Today is the last day of April, so the store loads April while the day picked below,
        // Friday 2 May, falls in the next month.
        pinToday(QDate(2025, 4, 30));
        const Clase c = clase();
        const QDate viernes(2025, 5, 2);
        QList<Asistencia> existing;
        for (const Alumno& a : c.alumnos)
            existing.append(mark(c.grupo, a, viernes, EstadoAsistencia::falta));
        saveMarks(existing);
        DashboardPage* page = openDashboard(ui);
        QVERIFY(AppStores::current().asistencias().asistencias().isEmpty()); // April

        DayTile* tile = nullptr;
        // Scans every tile on the page; if two tiles carried the same date, the last one would be
        // kept.
        for (DayTile* t : tiles(page))
            if (t->data().date == viernes)
                tile = t;
        QVERIFY(tile);
        click(tile);
        settle();
        QuickRollCallDialog* dialog = openRollCall(page);
        QVERIFY(dialog);
        for (const Alumno& a : c.alumnos)
            QCOMPARE(letra(chipOf(dialog, a)->estado()), letra(EstadoAsistencia::falta));
        // falta -> retardo -> justificado -> presente
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(chipOf(dialog, c.alumnos.at(1)), Qt::LeftButton);
        click(child(dialog, QStringLiteral("guardarPaseButton")));
        settle();

        const QList<Asistencia> after = marksOf(c.grupo);
        QCOMPARE(after.size(), 3);
        // Compared by position, so this also requires marksOf to return the records in the order
        // they were first saved.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(after.at(i).id, existing.at(i).id);
        QCOMPARE(letra(after.at(1).estado), letra(EstadoAsistencia::presente));
        // One student present out of three gives 33 % after truncation, shown on the last tile.
        QCOMPARE(tileStatus(tiles(page).last()), QStringLiteral("33%"));
    }

    // Both of the dashboard's dialogs dim the page under them while open.
    void dialogsDimThePage_data() {
        QTest::addColumn<bool>("suspend");
        QTest::newRow("quick roll call") << false;
        QTest::newRow("suspend dialog") << true;
    }
    void dialogsDimThePage() {
        QFETCH(bool, suspend);
        UiFixture ui;
        pinToday(kToday);
        clase();
        DashboardPage* page = openDashboard(ui);
        // A point near the bottom centre of the window, sampled once before and once after the
        // dialog opens.
        const QPoint spot(page->window()->width() / 2, page->window()->height() - 20);
        const QColor before(page->window()->grab().toImage().pixel(spot));
        QDialog* dialog = suspend ? static_cast<QDialog*>(page->showSuspenderClaseModal()) : openRollCall(page);
        QVERIFY(dialog);
        // Held in a QPointer so the case can see that rejecting the dialog destroys the barrier.
        QPointer<ModalBarrier> barrier = ModalBarrier::of(dialog);
        QVERIFY(barrier);
        QCOMPARE(barrier->parentWidget(), page->window());
        // The barrier is parented to the top-level window and covers all of it, not just the page.
        QCOMPARE(barrier->geometry(), page->window()->rect());
        QVERIFY(barrier->isVisible());
        // Black at 54 % over what was there.
        const QColor dimmed(page->window()->grab().toImage().pixel(spot));
        // Black at 54 % leaves 46 % of each channel, taken here as was × 117 / 255; for example
        // 255 becomes 117 and 200 becomes 91, with ±2 allowed for rounding.
        for (const auto& [was, is] : {std::pair{before.red(), dimmed.red()}, std::pair{before.green(), dimmed.green()},
                                      std::pair{before.blue(), dimmed.blue()}})
            QVERIFY2(qAbs(is - was * 117 / 255) <= 2, qPrintable(QStringLiteral("%1 -> %2").arg(was).arg(is)));
        dialog->reject();
        // The barrier must be gone as soon as reject() returns, with no other barrier left behind.
        QVERIFY(!barrier);
        QVERIFY(page->window()->findChildren<ModalBarrier*>().isEmpty());
    }
};

QTEST_MAIN(TestQuickRollCallDialog)
#include "tst_quick_roll_call_dialog.moc"
