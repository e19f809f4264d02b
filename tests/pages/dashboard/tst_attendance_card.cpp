// The dashboard's attendance card under the offscreen platform: the week
// strip and the day summary of the selected group, suspending and resuming
// a day, and the card holding to its group and dates whatever other scope
// the shared stores are given.

#include "pages/dashboard/dashboard_test_support.h"

#include "pages/dashboard/suspend_dialog.h"
#include "pages/ajustes/ajustes_page.h"
#include "pages/asistencia_mensual/asistencia_completa_page.h"
#include "pages/centros/centros_trabajo_page.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/equipos_page.h"
#include "pages/herramientas/ruleta_page.h"
#include "pages/routes.h"
#include "pages/trimestre/trimestre_page.h"
#include "pages/videoteca/videoteca_nem_page.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "repositories/local_calendario_repository.h"
#include "widgets/outlined_text_field.h"

#include <QLineEdit>
#include <QPushButton>

using namespace dashtest;

namespace {

// Monday of the week that holds kToday, so the strip runs from here to kMonday.addDays(4) and
// kToday is its third tile, at index 2.
const QDate kMonday(2025, 3, 10);
const QDate kToday(2025, 3, 12); // Wednesday

// One school, one group and its students as the tests build them; alumnos keeps the order in which
// the students were added, and marcar depends on that order.
struct Clase {
    CentroTrabajo centro;
    Grupo grupo;
    QList<Alumno> alumnos;
};

// Builds a school, the group "1º A" and `alumnos` students named ApellidoA, ApellidoB and so on.
// For example, claseDe(10) gives ten students in one group.
Clase claseDe(int alumnos, const QString& escuela = QStringLiteral("Escuela Uno")) {
    Clase c;
    c.centro = addCentro(escuela);
    c.grupo = addGrupo(c.centro, QStringLiteral("1º"), QStringLiteral("A"));
    for (int i = 0; i < alumnos; ++i)
        c.alumnos.append(addAlumno(c.grupo, QStringLiteral("Apellido%1").arg(QChar(u'A' + i)), QStringLiteral("N")));
    return c;
}

// The first `n` students with `estado` on that day.
void marcar(const Clase& c, const QDate& day, const QList<EstadoAsistencia>& estados) {
    // The i-th estado goes to the i-th student, so a shorter list leaves the remaining students
    // without a mark that day. The list must not be longer than the class, because at() indexes
    // both lists.
    QList<Asistencia> marks;
    for (int i = 0; i < estados.size(); ++i)
        marks.append(mark(c.grupo, c.alumnos.at(i), day, estados.at(i)));
    saveMarks(marks);
}

// Lets a day's marks be written as a sum of lists, e.g. repeat(presente, 7) + {retardo, falta,
// falta} for ten students.
QList<EstadoAsistencia> repeat(EstadoAsistencia estado, int n) {
    return QList<EstadoAsistencia>(n, estado);
}

// Looks only at the week the strip currently shows and gives nullptr for any other day. Callers
// click or dereference the result, so the day must be on screen.
DayTile* tileOf(DashboardPage* page, const QDate& day) {
    for (DayTile* tile : tiles(page)) {
        if (tile->data().date == day)
            return tile;
    }
    return nullptr;
}

// Reads the school's calendar straight from the local repository, not from the shared store, so
// checks see what was saved. A school with no stored calendar gives an empty list.
QList<EventoEspecial> eventosDe(const QString& centroId) {
    const auto c = LocalCalendarioRepository().getCalendarioEscuela(centroId);
    return c ? c->eventosEspeciales : QList<EventoEspecial>();
}

} // namespace

class TestAttendanceCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }

    // Each tile's percentage and colour, and the counts of the day.
    void weekAndSummary() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = claseDe(10);
        using E = EstadoAsistencia;
        // Excused marks count as present: 5 presente plus 5 justificado is 10 of 10, so 100%.
        marcar(c, kMonday, repeat(E::presente, 5) + repeat(E::justificado, 5));          // 100 %
        marcar(c, kMonday.addDays(1), repeat(E::presente, 9) + QList<E>{E::falta});      // 90 %
        // A retardo does not count as present: 7 of 10 gives 70%, and the day also has 1 retardo
        // and 2 faltas.
        marcar(c, kToday, repeat(E::presente, 7) + QList<E>{E::retardo, E::falta, E::falta}); // 70 %
        // Only three of the ten students are marked, and the percentage is taken over the marked
        // ones: 2 of 3 is 66.7, shown as 67%. The other seven count as sin registro further down.
        marcar(c, kMonday.addDays(3), {E::presente, E::presente, E::retardo});           // 2 of 3
        DashboardPage* page = openDashboard(ui);

        const QList<DayTile*> strip = tiles(page);
        QCOMPARE(strip.size(), 5);
        QStringList labels;
        for (DayTile* tile : strip)
            labels << tileStatus(tile);
        // Friday has no marks at all, so its tile shows a dash instead of a percentage.
        QCOMPARE(labels, (QStringList{QStringLiteral("100%"), QStringLiteral("90%"), QStringLiteral("70%"),
                                      QStringLiteral("67%"), QStringLiteral("—")}));
        // Colours follow the rounded percentage: 100 and 90 share one colour, 70 has another and
        // 67 a third. The unmarked Friday gets an invalid QColor.
        QCOMPARE(strip.at(0)->percentColor(), QColor::fromRgba(0xFF388E3C));
        QCOMPARE(strip.at(1)->percentColor(), QColor::fromRgba(0xFF388E3C));
        QCOMPARE(strip.at(2)->percentColor(), QColor::fromRgba(0xFFF57C00));
        QCOMPARE(strip.at(3)->percentColor(), QColor::fromRgba(0xFFD32F2F));
        QVERIFY(!strip.at(4)->percentColor().isValid());
        // Today starts out selected, carries the "tileHoy" pill that the other tiles lack, and has
        // the 2.5 border.
        QVERIFY(strip.at(2)->data().selected && strip.at(2)->data().today);
        QVERIFY(strip.at(2)->findChild<Pill*>(QStringLiteral("tileHoy")));
        QVERIFY(!strip.at(1)->findChild<Pill*>(QStringLiteral("tileHoy")));
        QCOMPARE(strip.at(2)->borderWidth(), 2.5);

        AttendanceCard* card = page->attendanceCard();
        // The summary is for the selected Wednesday: 7 presente, 2 falta, 1 retardo. With every
        // student marked, the sin registro row reads -1 here, while the unmarked Friday below
        // reads 10.
        QCOMPARE(text(card, QStringLiteral("daySummaryTitle")), QStringLiteral("Asistencia Hoy"));
        QCOMPARE(count(card, QStringLiteral("countAsistentes")), 7);
        QCOMPARE(count(card, QStringLiteral("countAusentes")), 2);
        QCOMPARE(count(card, QStringLiteral("countRetardos")), 1);
        QCOMPARE(count(card, QStringLiteral("countSinRegistro")), -1);
        QCOMPARE(text(card, QStringLiteral("weekMonthPill")), QStringLiteral("Mar 2025"));

        // A day with part of the group marked, then the Friday without any.
        click(tileOf(page, kMonday.addDays(3)));
        settle();
        card = page->attendanceCard();
        QCOMPARE(page->selectedDate(), kMonday.addDays(3));
        // Days other than today are titled day/month with no year, so Thursday 13 March gives
        // "13/3".
        QCOMPARE(text(card, QStringLiteral("daySummaryTitle")), QStringLiteral("Asistencia 13/3"));
        QCOMPARE(count(card, QStringLiteral("countRetardos")), 1);
        // Ten students minus the three marked on Thursday leaves 7 without a record.
        QCOMPARE(count(card, QStringLiteral("countSinRegistro")), 7);
        QVERIFY(!tileOf(page, kToday)->data().selected);
        // Once today is no longer selected, its tile drops back to the 1.5 border.
        QCOMPARE(tileOf(page, kToday)->borderWidth(), 1.5);
        click(tileOf(page, kMonday.addDays(4)));
        settle();
        card = page->attendanceCard();
        QCOMPARE(count(card, QStringLiteral("countAsistentes")), 0);
        QCOMPARE(count(card, QStringLiteral("countAusentes")), 0);
        QCOMPARE(count(card, QStringLiteral("countRetardos")), 0);
        QCOMPARE(count(card, QStringLiteral("countSinRegistro")), 10);
        // An unmarked weekday still offers the roll call button, enabled.
        QVERIFY(child<QPushButton>(card, QStringLiteral("tomarAsistenciaButton"))->isEnabled());
    }

    // Opened on a Saturday: the week just ended, the orange notice, no roll
    // call and no suspension. The chevrons move the week, not the day.
    void weekendAndChevrons() {
        UiFixture ui;
        // Saturday 15 March 2025: the strip shows the week just ended, 10 to 14 March, and none of
        // its tiles is today.
        pinToday(QDate(2025, 3, 15));
        claseDe(3);
        DashboardPage* page = openDashboard(ui);
        AttendanceCard* card = page->attendanceCard();
        QCOMPARE(tiles(page).first()->data().date, kMonday);
        QCOMPARE(tiles(page).last()->data().date, kMonday.addDays(4));
        // On a weekend the notice reads Fin de Semana, roll call is disabled and the suspend
        // button is not there at all.
        QCOMPARE(text(card, QStringLiteral("inhabilText")), QStringLiteral("Fin de Semana"));
        QVERIFY(!child<QPushButton>(card, QStringLiteral("tomarAsistenciaButton"))->isEnabled());
        QVERIFY(!child(card, QStringLiteral("suspenderClaseButton")));

        // Next moves the strip to 17 March, but selectedDate stays the Saturday. So the title
        // still says Hoy and the weekend notice stays.
        click(child(card, QStringLiteral("weekNextButton")));
        settle();
        card = page->attendanceCard();
        QCOMPARE(tiles(page).first()->data().date, QDate(2025, 3, 17));
        QCOMPARE(page->selectedDate(), QDate(2025, 3, 15));
        QCOMPARE(text(card, QStringLiteral("daySummaryTitle")), QStringLiteral("Asistencia Hoy"));
        QCOMPARE(text(card, QStringLiteral("inhabilText")), QStringLiteral("Fin de Semana"));
        // Three steps back from 17 March land on 10 March, 3 March and then 24 February, and the
        // month pill follows the shown week into February.
        for (int i = 0; i < 3; ++i) {
            click(child(page->attendanceCard(), QStringLiteral("weekPrevButton")));
            settle();
        }
        QCOMPARE(tiles(page).first()->data().date, QDate(2025, 2, 24));
        QCOMPARE(text(page->attendanceCard(), QStringLiteral("weekMonthPill")), QStringLiteral("Feb 2025"));
    }

    // A week across a month end shows the marks of both months, whatever
    // month the store holds.
    void weekAcrossMonthEnd() {
        UiFixture ui;
        // Wednesday 30 April 2025, so the strip runs from 28 April to 2 May.
        pinToday(QDate(2025, 4, 30));
        const Clase c = claseDe(4);
        marcar(c, QDate(2025, 4, 28), repeat(EstadoAsistencia::presente, 4));
        marcar(c, QDate(2025, 5, 2), repeat(EstadoAsistencia::falta, 3) + QList<EstadoAsistencia>{EstadoAsistencia::presente});
        DashboardPage* page = openDashboard(ui);
        QCOMPARE(AppStores::current().asistencias().asistencias().size(), 4); // April only
        QCOMPARE(tileStatus(tileOf(page, QDate(2025, 4, 28))), QStringLiteral("100%"));
        // The May tile gets its value even though only April's marks are in the store: 1 presente
        // of 4 marked gives 25%.
        QCOMPARE(tileStatus(tileOf(page, QDate(2025, 5, 2))), QStringLiteral("25%"));
        click(tileOf(page, QDate(2025, 5, 2)));
        settle();
        QCOMPARE(text(page->attendanceCard(), QStringLiteral("daySummaryTitle")), QStringLiteral("Asistencia 2/5"));
        // Three faltas on 2 May.
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countAusentes")), 3);
    }

    // Another screen loads another group's students, or another month, into
    // the shared stores: the card keeps to its group and its dates.
    void otherScopeInTheStores() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = claseDe(3);
        // A second group in the same school with one student; nothing of this group may show in
        // the card.
        const Grupo otro = addGrupo(c.centro, QStringLiteral("2º"), QStringLiteral("B"));
        addAlumno(otro, QStringLiteral("Zapata"), QStringLiteral("Eva"));
        // Two of the three students are marked today and the third has no record.
        marcar(c, kToday, {EstadoAsistencia::falta, EstadoAsistencia::presente});
        DashboardPage* page = openDashboard(ui);
        // Captures the five tile labels followed by the four counts, so a change of group, week or
        // day shows up as a difference between lists.
        auto snapshot = [page] {
            QStringList s;
            for (DayTile* tile : tiles(page))
                s << tileStatus(tile);
            for (const char* row : {"countAsistentes", "countAusentes", "countRetardos", "countSinRegistro"})
                s << QString::number(count(page->attendanceCard(), QString::fromLatin1(row)));
            return s;
        };
        const QStringList before = snapshot();
        // Index 2 is kToday, the Wednesday: 1 presente of 2 marked gives 50%.
        QCOMPARE(before.at(2), QStringLiteral("50%"));

        AppStores& stores = AppStores::current();
        // The monthly page for the other group goes on top of the dashboard. The stores are then
        // loaded with that group's students and with February's marks of this group.
        ui.navigator->push(new AsistenciaCompletaPage(otro.id, otro.nombreGenerado()));
        settle();
        stores.alumnos().loadAlumnos(otro.id);
        stores.asistencias().loadAsistencias(c.grupo.id, 2025, 2);
        settle();
        QCOMPARE(snapshot(), before);
        // After returning to the dashboard, the card must still match the snapshot taken before.
        ui.navigator->pop();
        settle();
        QCOMPARE(snapshot(), before);

        // Even with the dashboard on top, a month loaded elsewhere does not
        // change what the week shows.
        stores.asistencias().loadAsistencias(c.grupo.id, 2024, 12);
        settle();
        QCOMPARE(snapshot(), before);
    }

    // The dialog keeps a reason of blanks from being saved and trims the
    // one it saves; the day then shows as suspended, and resumes.
    void suspendAndResume() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = claseDe(2);
        DashboardPage* page = openDashboard(ui);

        // On a weekday without a suspension, the suspend button is present.
        click(child(page->attendanceCard(), QStringLiteral("suspenderClaseButton")));
        settle();
        auto* dialog = page->findChild<SuspendDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // The prompt writes the date as day/month/year with no leading zeros.
        QCOMPARE(text(dialog, QStringLiteral("suspendText")),
                 QStringLiteral("Marcar el 12/3/2025 como una excepción en el calendario."));
        QLineEdit* field = dialog->reasonField()->lineEdit();
        // Waits for the dialog to put focus in the reason field before typing into it.
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), waits::kMs);
        // A reason of five spaces only: saving must leave the dialog open, and no calendar is
        // created for the school.
        QTest::keyClicks(field, QStringLiteral("     "));
        click(child(dialog, QStringLiteral("guardarSuspensionButton")));
        settle();
        QVERIFY(dialog->isVisible());
        QVERIFY(!LocalCalendarioRepository().getCalendarioEscuela(c.centro.id));

        field->clear();
        // The field stops at 50 characters, so 60 typed keys leave 50.
        QTest::keyClicks(field, QString(60, u'x'));
        QCOMPARE(field->text().size(), 50);
        field->clear();
        QTest::keyClicks(field, QStringLiteral("  Lluvia intensa  "));
        // Saving may close or delete the dialog; the QPointer becomes null on deletion, so the
        // check below holds in both cases.
        QPointer<SuspendDialog> guard(dialog);
        click(child(dialog, QStringLiteral("guardarSuspensionButton")));
        settle();
        QVERIFY(!guard || !guard->isVisible());
        // Exactly one event is stored, with the reason trimmed and the date as 2025-03-12.
        const QList<EventoEspecial> eventos = eventosDe(c.centro.id);
        QCOMPARE(eventos.size(), 1);
        QCOMPARE(QString::fromStdString(eventos.first().value("motivo", std::string())),
                 QStringLiteral("Lluvia intensa"));
        QCOMPARE(QString::fromStdString(eventos.first().value("fecha", std::string())), QStringLiteral("2025-03-12"));

        AttendanceCard* card = page->attendanceCard();
        // The suspended day's tile reads Inhábil and the notice shows the reason. The resume
        // button replaces both the roll call and the suspend buttons.
        QCOMPARE(tileStatus(tileOf(page, kToday)), QStringLiteral("Inhábil"));
        QCOMPARE(text(card, QStringLiteral("inhabilText")), QStringLiteral("Lluvia intensa"));
        QVERIFY(child(card, QStringLiteral("reanudarClasesButton")));
        QVERIFY(!child(card, QStringLiteral("tomarAsistenciaButton")));
        QVERIFY(!child(card, QStringLiteral("suspenderClaseButton")));

        // Resuming deletes the event. With no marks on the day, the tile goes back to the dash,
        // both buttons return and the notice is gone.
        click(child(card, QStringLiteral("reanudarClasesButton")));
        settle();
        card = page->attendanceCard();
        QVERIFY(eventosDe(c.centro.id).isEmpty());
        QCOMPARE(tileStatus(tileOf(page, kToday)), QStringLiteral("—"));
        QVERIFY(child<QPushButton>(card, QStringLiteral("tomarAsistenciaButton"))->isEnabled());
        QVERIFY(child(card, QStringLiteral("suspenderClaseButton")));
        QVERIFY(!child(card, QStringLiteral("inhabilNotice")));
    }

    // With another school's calendar in the store, suspending and resuming
    // still change the calendar of the selected group's school only.
    void suspendActsOnTheGroupsSchool() {
        UiFixture ui;
        pinToday(kToday);
        const Clase c = claseDe(2);
        const CentroTrabajo otra = addCentro(QStringLiteral("Escuela Dos"));
        // Both schools get calendars with identical trimester dates, so only the id tells which
        // one was changed.
        const CalendarioEscolar propio = calendarioEscuela(c.centro, QDate(2024, 8, 26), QDate(2024, 11, 29),
                                                           QDate(2024, 12, 2), QDate(2025, 3, 28),
                                                           QDate(2025, 3, 31), QDate(2025, 7, 16));
        const CalendarioEscolar ajeno = calendarioEscuela(otra, QDate(2024, 8, 26), QDate(2024, 11, 29),
                                                          QDate(2024, 12, 2), QDate(2025, 3, 28),
                                                          QDate(2025, 3, 31), QDate(2025, 7, 16));
        DashboardPage* page = openDashboard(ui);
        CalendarioProvider& store = AppStores::current().calendario();

        // Before suspending, the shared store is pointed at the other school's calendar.
        store.loadCalendario(otra.id, QStringLiteral("Quintana Roo"));
        QCOMPARE(store.calendario()->id, ajeno.id);
        // The dialog is opened and saved through calls, not clicks.
        SuspendDialog* dialog = page->showSuspenderClaseModal();
        dialog->reasonField()->setText(QStringLiteral("Junta"));
        dialog->guardar();
        settle();
        // The event lands in the group's school, in its existing calendar with propio's id. Two
        // calendars in all means no new one was created.
        QCOMPARE(eventosDe(c.centro.id).size(), 1);
        QVERIFY(eventosDe(otra.id).isEmpty());
        QCOMPARE(LocalCalendarioRepository().getCalendarioEscuela(c.centro.id)->id, propio.id);
        QCOMPARE(LocalCalendarioRepository().getAllCalendarios().size(), 2);

        // The store is pointed at the other school again before resuming, so resuming cannot rely
        // on the store the suspension left behind.
        store.loadCalendario(otra.id, QStringLiteral("Quintana Roo"));
        page->reanudarClases();
        settle();
        QVERIFY(eventosDe(c.centro.id).isEmpty());
        QVERIFY(eventosDe(otra.id).isEmpty());
        // After resuming, the store holds the group's own calendar.
        QCOMPARE(store.calendario()->id, propio.id);
    }
};

// QTEST_MAIN creates the application that the widgets need.
QTEST_MAIN(TestAttendanceCard)
#include "tst_attendance_card.moc"
