// The dashboard under the offscreen platform over a real preference store:
// what its selectors show for each shape of the record, what its cards and
// tools open, how it keeps its selection under another screen, the timer
// and the support link.

#include "pages/dashboard/dashboard_test_support.h"

#include "pages/dashboard/support_contact.h"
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
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "services/auto_upload_service.h"
#include "services/preferences_service.h"
#include "widgets/app_drawer.h"
#include "widgets/icon_button.h"
#include "widgets/outlined_dropdown.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QUrlQuery>

using namespace dashtest;

namespace {

// Every slot that pins this date sees 12 March 2025 as today, so the expected texts below follow
// from it: the active trimester is the second, and the day before is 11/3.
const QDate kToday(2025, 3, 12);

// Returns the text of each entry of the dropdown's combo box, in order. A null dropdown gives an
// empty list, so a selector that is missing compares equal to an empty expected list.
QStringList comboItems(OutlinedDropdown* dropdown) {
    QStringList items;
    if (!dropdown)
        return items;
    for (int i = 0; i < dropdown->comboBox()->count(); ++i)
        items << dropdown->comboBox()->itemText(i);
    return items;
}

} // namespace

// Each slot that opens the dashboard builds its own UiFixture, pins the clock, and adds its
// schools, groups and students before openDashboard.
class TestDashboardPage : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first slot, so every slot sees what installLook sets up.
    void initTestCase() { installLook(); }

    // What the top row and the cards show for each shape of the record.
    void selectors_data() {
        // The shape number picks the branch of the switch in selectors() that builds the record
        // for the row.
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("schoolItems"); // empty: no school selector
        QTest::addColumn<QString>("groupPart");      // "chip", "list", "notice" or "none"
        QTest::addColumn<QStringList>("groupItems");
        QTest::addColumn<bool>("attendanceCard");
        QTest::addColumn<bool>("emptyRecordCard");

        // One school with one group shows that group as a chip, with no school selector and no
        // list.
        QTest::newRow("one school, one group")
            << 0 << QStringList() << QStringLiteral("chip") << QStringList() << true << false;
        QTest::newRow("one school, two groups")
            << 1 << QStringList() << QStringLiteral("list")
            << QStringList{QStringLiteral("1º \"A\" - 2024-2025"), QStringLiteral("2º \"B\" - 2024-2025")} << true
            << false;
        // Two schools: the first one added is shown, and it has a single group, so a chip is
        // shown.
        QTest::newRow("several schools, the first with one group")
            << 2 << QStringList{QStringLiteral("Escuela Uno"), QStringLiteral("Escuela Dos")}
            << QStringLiteral("chip") << QStringList() << true << false;
        // The school shown has no group but the record has one elsewhere, so there is a notice and
        // no attendance card, but not the empty-record card.
        QTest::newRow("several schools, the first without groups")
            << 3 << QStringList{QStringLiteral("Escuela Uno"), QStringLiteral("Escuela Dos")}
            << QStringLiteral("notice") << QStringList() << false << false;
        // Shape 4 falls to the default branch: Escuela Uno alone with no groups, so the page shows
        // only the empty-record card.
        QTest::newRow("a school and no groups")
            << 4 << QStringList() << QStringLiteral("none") << QStringList() << false << true;
    }

    void selectors() {
        QFETCH(int, shape);
        QFETCH(QStringList, schoolItems);
        QFETCH(QString, groupPart);
        QFETCH(QStringList, groupItems);
        QFETCH(bool, attendanceCard);
        QFETCH(bool, emptyRecordCard);

        // The fixture comes first, then the clock and the record, all before openDashboard, so the
        // page's first load already sees them.
        UiFixture ui;
        pinToday(kToday);
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"));
        // Escuela Uno always exists. Shape 3 gives it no group and gives Escuela Dos one; the
        // default branch adds nothing more.
        switch (shape) {
        case 0:
            addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
            break;
        case 1:
            addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
            addGrupo(uno, QStringLiteral("2º"), QStringLiteral("B"));
            break;
        case 2: {
            addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
            const CentroTrabajo dos = addCentro(QStringLiteral("Escuela Dos"));
            addGrupo(dos, QStringLiteral("3º"), QStringLiteral("C"));
            break;
        }
        case 3: {
            const CentroTrabajo dos = addCentro(QStringLiteral("Escuela Dos"));
            addGrupo(dos, QStringLiteral("3º"), QStringLiteral("C"));
            break;
        }
        default:
            break;
        }
        DashboardPage* page = openDashboard(ui);
        // The page must have finished loading before its widgets are inspected.
        QVERIFY(!page->isLoading());

        auto* escuelas = child<OutlinedDropdown>(page, QStringLiteral("schoolSelector"));
        // A school selector exists exactly when the row expects entries, which happens only in the
        // rows with two schools.
        QCOMPARE(escuelas != nullptr, !schoolItems.isEmpty());
        QCOMPARE(comboItems(escuelas), schoolItems);
        // The selector starts on the school added first.
        if (escuelas)
            QCOMPARE(escuelas->comboBox()->currentText(), QStringLiteral("Escuela Uno"));

        auto* chip = child<Pill>(page, QStringLiteral("groupChip"));
        auto* lista = child<OutlinedDropdown>(page, QStringLiteral("groupSelector"));
        auto* notice = child<Pill>(page, QStringLiteral("noGroupsNotice"));
        // At most one of chip, list and notice exists, as named by groupPart; "none" expects all
        // three missing.
        QCOMPARE(chip != nullptr, groupPart == QStringLiteral("chip"));
        QCOMPARE(lista != nullptr, groupPart == QStringLiteral("list"));
        QCOMPARE(notice != nullptr, groupPart == QStringLiteral("notice"));
        if (chip)
            QCOMPARE(chip->text(), QStringLiteral("1º \"A\" - 2024-2025"));
        if (notice)
            QCOMPARE(notice->text(), QStringLiteral("Sin grupos en esta escuela"));
        if (lista) {
            QCOMPARE(comboItems(lista), groupItems);
            // The list starts on its first group, in the order the groups were added.
            QCOMPARE(lista->comboBox()->currentText(), groupItems.first());
        }

        // The attendance card and the active trimester card exist together, and only when a group
        // is selected.
        QCOMPARE(page->attendanceCard() != nullptr, attendanceCard);
        QCOMPARE(child(page, QStringLiteral("activeTrimesterCard")) != nullptr, attendanceCard);
        QCOMPARE(child(page, QStringLiteral("emptyRecordCard")) != nullptr, emptyRecordCard);
        // With no group at all: greeting, support banner and that card only.
        QCOMPARE(child(page, QStringLiteral("trimesterGrid")) != nullptr, !emptyRecordCard);
        QCOMPARE(child(page, QStringLiteral("toolsPanel")) != nullptr, !emptyRecordCard);
        QVERIFY(child(page, QStringLiteral("supportBanner")));
        QVERIFY(!text(page, QStringLiteral("greetingLabel")).isEmpty());
    }

    // A school without groups clears the group; the group tools and the
    // trimester cards then do nothing; choosing the school already shown
    // again picks its first group.
    void choosingSchools() {
        UiFixture ui;
        pinToday(kToday);
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"));
        const CentroTrabajo vacia = addCentro(QStringLiteral("Escuela Vacía"));
        const Grupo a = addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
        const Grupo b = addGrupo(uno, QStringLiteral("2º"), QStringLiteral("B"));
        DashboardPage* page = openDashboard(ui);
        QCOMPARE(page->selectedGrupo()->id, a.id);

        // Calling the slot directly stands in for a choice in the group list; settle lets the page
        // finish its reaction before the check.
        page->onGrupoSelected(b);
        settle();
        QCOMPARE(page->selectedGrupo()->id, b.id);

        auto* escuelas = child<OutlinedDropdown>(page, QStringLiteral("schoolSelector"));
        QVERIFY(escuelas);
        // Emitting activated(1) acts like a user choosing the second entry, Escuela Vacía, which
        // was added second.
        emit escuelas->comboBox()->activated(1);
        settle();
        QCOMPARE(page->selectedCentro()->id, vacia.id);
        QVERIFY(!page->selectedGrupo());
        QVERIFY(!page->attendanceCard());
        QCOMPARE(text(page, QStringLiteral("noGroupsNotice")), QStringLiteral("Sin grupos en esta escuela"));

        // With no group selected, each of these widgets stays on screen, but clicking it pushes
        // nothing: the navigator still holds only the dashboard.
        for (const QString& name : {QStringLiteral("tool_ruleta"), QStringLiteral("tool_equipos"),
                                    QStringLiteral("trimesterCard1"), QStringLiteral("trimesterCard2")}) {
            QWidget* w = child(page, name);
            QVERIFY2(w, qPrintable(name));
            click(w);
            settle();
            QCOMPARE(ui.navigator->depth(), 1);
        }

        // The selector is looked up again, because a choice of school can leave the earlier
        // pointer on a header that has since been rebuilt.
        escuelas = child<OutlinedDropdown>(page, QStringLiteral("schoolSelector"));
        emit escuelas->comboBox()->activated(0);
        settle();
        QCOMPARE(page->selectedGrupo()->id, a.id);
        // The same school once more: back to its first group from the second.
        page->onGrupoSelected(b);
        settle();
        escuelas = child<OutlinedDropdown>(page, QStringLiteral("schoolSelector"));
        emit escuelas->comboBox()->activated(0);
        settle();
        QCOMPARE(page->selectedGrupo()->id, a.id);
    }

    // What each card and tool opens, with what it passes.
    void opensScreens() {
        UiFixture ui;
        pinToday(kToday);
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"));
        const Grupo g = addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
        DashboardPage* page = openDashboard(ui);
        const QString nombre = g.nombreGenerado();

        // Clicks the named widget, using the button's own click when it is one, then settles. It
        // returns the page now on top, or nullptr when the widget is missing or the dashboard is
        // still on top.
        auto openWith = [&](const QString& objectName) -> QWidget* {
            QWidget* w = child(page, objectName);
            if (!w)
                return nullptr;
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->click();
            else
                click(w);
            settle();
            QWidget* top = ui.navigator->currentPage();
            return top == page ? nullptr : top;
        };
        // Pops the opened screen and settles, so the next openWith starts from the dashboard
        // again.
        auto back = [&] {
            ui.navigator->pop();
            settle();
        };

        // The second trimester card opens that trimester for the selected group, passing its id
        // and the name nombreGenerado builds.
        auto* t2 = qobject_cast<TrimestrePage*>(openWith(QStringLiteral("trimesterCard2")));
        QVERIFY(t2);
        QCOMPARE(t2->grupoId(), g.id);
        QCOMPARE(t2->grupoNombre(), nombre);
        QCOMPARE(t2->trimestre(), 2);
        back();
        // This button opens the trimester under way on kToday, not a fixed one.
        auto* active = qobject_cast<TrimestrePage*>(openWith(QStringLiteral("registrarCalificacionesButton")));
        QVERIFY(active);
        QCOMPARE(active->trimestre(), 2); // 12 March lies in the built-in second trimester
        back();
        auto* ruleta = qobject_cast<RuletaPage*>(openWith(QStringLiteral("tool_ruleta")));
        QVERIFY(ruleta);
        QCOMPARE(ruleta->grupoId(), g.id);
        QCOMPARE(ruleta->grupoNombre(), nombre);
        back();
        auto* equipos = qobject_cast<EquiposPage*>(openWith(QStringLiteral("tool_equipos")));
        QVERIFY(equipos);
        QCOMPARE(equipos->grupoId(), g.id);
        back();
        // The management, video library and coin tools open their screens without needing a group
        // value checked here.
        QVERIFY(qobject_cast<CentrosTrabajoPage*>(openWith(QStringLiteral("tool_gestion"))));
        back();
        QVERIFY(qobject_cast<VideotecaNemPage*>(openWith(QStringLiteral("tool_videoteca"))));
        back();
        QVERIFY(qobject_cast<CaraCruzPage*>(openWith(QStringLiteral("tool_caracruz"))));
        back();
        auto* full = qobject_cast<AsistenciaCompletaPage*>(openWith(QStringLiteral("verPaseCompletoButton")));
        QVERIFY(full);
        QCOMPARE(full->grupoId(), g.id);
        QCOMPARE(full->grupoNombre(), nombre);
        back();
        // The planner tool pushes nothing, so openWith returns nullptr and the stack depth stays
        // at 1.
        QVERIFY(!openWith(QStringLiteral("tool_planificador")));
        QCOMPARE(ui.navigator->depth(), 1);

        // The title bar's menu opens the drawer over the dashboard.
        IconButton* menu = nullptr;
        // The menu button is found by its icon name; if several match, the last one found is kept.
        for (IconButton* b : page->findChildren<IconButton*>())
            if (b->iconName() == QStringLiteral("menu"))
                menu = b;
        QVERIFY(menu);
        menu->click();
        settle();
        // The drawer is created as a child of the page, so it is found under it.
        QVERIFY(page->findChild<AppDrawer*>());
    }

    // The cards follow the app's clock: on the last day of a trimester it
    // is still the one under way; the day after, it is over.
    void trimesterCardsFollowToday() {
        UiFixture ui;
        // 30 November 2025 is the last day of the first trimester, whose dates read 28 Ago - 30
        // Nov. Its card is still "En curso" and offers "Gestionar", while the second card only
        // offers "Ver detalles".
        pinToday(QDate(2025, 11, 30));
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"));
        addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
        DashboardPage* page = openDashboard(ui);
        QCOMPARE(text(child(page, QStringLiteral("trimesterCard1")), QStringLiteral("trimesterStatus")),
                 QStringLiteral("En curso"));
        QCOMPARE(text(page, QStringLiteral("activeTrimesterTitle")), QStringLiteral("1er Trimestre"));
        QCOMPARE(text(page, QStringLiteral("activeTrimesterDates")), QStringLiteral("28 Ago - 30 Nov"));
        QCOMPARE(text(child(page, QStringLiteral("trimesterCard1")), QStringLiteral("trimesterFooter")),
                 QStringLiteral("Gestionar"));
        QCOMPARE(text(child(page, QStringLiteral("trimesterCard2")), QStringLiteral("trimesterFooter")),
                 QStringLiteral("Ver detalles"));

        // A second fixture with the clock one day later and its own school and group, opened as a
        // separate dashboard.
        UiFixture next;
        pinToday(QDate(2025, 12, 1));
        addGrupo(addCentro(QStringLiteral("Escuela Uno")), QStringLiteral("1º"), QStringLiteral("A"));
        DashboardPage* later = openDashboard(next);
        QCOMPARE(text(child(later, QStringLiteral("trimesterCard1")), QStringLiteral("trimesterStatus")),
                 QStringLiteral("Finalizado"));
        // On 1 December the first card reads "Finalizado" and the active card moves on to the
        // second trimester.
        QCOMPARE(text(later, QStringLiteral("activeTrimesterTitle")), QStringLiteral("2do Trimestre"));
    }

    // Another screen on top loads one school's groups and another group's
    // students; the dashboard keeps its choice meanwhile and reloads what it
    // shows once it is on top again, keeping the choice where it exists.
    void selectionKeptUnderAnotherScreen() {
        UiFixture ui;
        pinToday(kToday);
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"));
        const CentroTrabajo dos = addCentro(QStringLiteral("Escuela Dos"));
        const Grupo a = addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
        // Escuela Uno has group a with one student. Escuela Dos has b1 with two students and b2
        // with none, so b2 is the fallback for b1 later.
        addAlumno(a, QStringLiteral("Uc"), QStringLiteral("Ana"));
        const Grupo b1 = addGrupo(dos, QStringLiteral("2º"), QStringLiteral("A"));
        const Grupo b2 = addGrupo(dos, QStringLiteral("2º"), QStringLiteral("B"));
        addAlumno(b1, QStringLiteral("Pech"), QStringLiteral("Beto"));
        addAlumno(b1, QStringLiteral("Poot"), QStringLiteral("Carla"));
        DashboardPage* page = openDashboard(ui);
        // Choosing Escuela Dos selects its first group, b1. Both of b1's students have no mark for
        // today, so the count is 2.
        page->onEscuelaSelected(dos);
        settle();
        QCOMPARE(page->selectedGrupo()->id, b1.id);
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countSinRegistro")), 2);

        // With another screen on top, the shared stores are loaded for Escuela Uno, group a and
        // January of 2025, none of which the dashboard is showing.
        ui.navigator->push(new CentrosTrabajoPage);
        settle();
        AppStores& stores = AppStores::current();
        stores.grupos().loadGrupos(uno.id);
        stores.alumnos().loadAlumnos(a.id);
        stores.asistencias().loadAsistencias(a.id, 2025, 1);
        settle();
        // While covered, the dashboard keeps Escuela Dos, b1 and its count, even though the stores
        // now hold the other school's data.
        QCOMPARE(page->selectedCentro()->id, dos.id);
        QCOMPARE(page->selectedGrupo()->id, b1.id);
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countSinRegistro")), 2);

        ui.navigator->pop();
        settle();
        // Once on top again the page reloads: the group store holds all 3 groups (a, b1, b2), and
        // the student store holds b1's two students again.
        QCOMPARE(stores.grupos().grupos().size(), 3);
        QCOMPARE(page->selectedCentro()->id, dos.id);
        QCOMPARE(page->selectedGrupo()->id, b1.id);
        QCOMPARE(stores.alumnos().alumnos().size(), 2);
        QCOMPARE(stores.alumnos().alumnos().first().grupoId, b1.id);
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countSinRegistro")), 2);

        // The chosen group deleted on the other screen: its school's next.
        ui.navigator->push(new CentrosTrabajoPage);
        settle();
        stores.grupos().deleteGrupo(b1);
        settle();
        QCOMPARE(page->selectedGrupo()->id, b1.id);
        ui.navigator->pop();
        settle();
        QCOMPARE(page->selectedGrupo()->id, b2.id);
        QCOMPARE(page->selectedCentro()->id, dos.id);
        QVERIFY(child(page, QStringLiteral("noStudentsLabel")));
    }

    // A store's signal rebuilds the panel it feeds and leaves the others as
    // they are: the same widgets, still shown.
    void storeSignalUpdatesItsPanel_data() {
        // change names the branch that alters the record; rebuilt lists the panel keys whose
        // widgets must be replaced, and every other panel must keep its widget.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("rebuilt");

        const QStringList card{QStringLiteral("attendance")};
        const QStringList header{QStringLiteral("header")};
        // The first four changes touch attendance and replace only the attendance card. The next
        // three touch schools or groups and replace only the header. Choosing another group
        // replaces four panels.
        QTest::newRow("a roll call saved") << QStringLiteral("marks") << card;
        QTest::newRow("a student added") << QStringLiteral("student") << card;
        QTest::newRow("a day suspended") << QStringLiteral("suspension") << card;
        QTest::newRow("another day chosen") << QStringLiteral("day") << card;
        QTest::newRow("a school added") << QStringLiteral("school") << header;
        QTest::newRow("a group added") << QStringLiteral("group") << header;
        QTest::newRow("the group renamed") << QStringLiteral("rename") << header;
        QTest::newRow("another group chosen") << QStringLiteral("select")
                                              << QStringList{QStringLiteral("header"), QStringLiteral("attendance"),
                                                             QStringLiteral("active"), QStringLiteral("grid")};
    }

    void storeSignalUpdatesItsPanel() {
        QFETCH(QString, change);
        QFETCH(QStringList, rebuilt);

        UiFixture ui;
        pinToday(kToday);
        const CentroTrabajo uno = addCentro(QStringLiteral("Escuela Uno"));
        const Grupo a = addGrupo(uno, QStringLiteral("1º"), QStringLiteral("A"));
        const Alumno ana = addAlumno(a, QStringLiteral("Uc"), QStringLiteral("Ana"));
        DashboardPage* page = openDashboard(ui);
        DashboardBody* body = page->body();
        // Maps each panel key to the widget the page holds now, read fresh on every call.
        auto panels = [&] {
            return QHash<QString, QWidget*>{
                {QStringLiteral("header"), body->header()},
                {QStringLiteral("attendance"), page->attendanceCard()},
                {QStringLiteral("active"), body->activeTrimesterCard()},
                {QStringLiteral("grid"), body->trimesterGrid()},
                {QStringLiteral("tools"), child(page, QStringLiteral("toolsPanel"))},
                {QStringLiteral("support"), child(page, QStringLiteral("supportBanner"))},
            };
        };
        const QHash<QString, QWidget*> before = panels();
        // A QPointer turns null when its widget is deleted. A rebuilt panel is caught by its
        // pointer going null; a kept panel must still point to the same widget.
        QHash<QString, QPointer<QWidget>> alive;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // Every panel must exist before the change, or the comparison afterwards would mean
            // nothing.
            QVERIFY2(it.value(), qPrintable(it.key()));
            alive.insert(it.key(), it.value());
        }
        // Ana is the only student and has no mark yet, so one is without a record.
        QCOMPARE(count(page->attendanceCard(), QStringLiteral("countSinRegistro")), 1);

        AppStores& stores = AppStores::current();
        // Saving Ana as present for today should leave one attendee on the rebuilt card.
        if (change == QStringLiteral("marks"))
            stores.asistencias().saveAsistenciasChanges({mark(a, ana, kToday, EstadoAsistencia::presente)}, a.id,
                                                        kToday.year(), kToday.month());
        else if (change == QStringLiteral("student"))
            stores.alumnos().addAlumno(Alumno(newId(), a.id, QStringLiteral("Pech"), std::nullopt,
                                              QStringLiteral("Beto"), QStringLiteral("Masculino")));
        else if (change == QStringLiteral("suspension"))
            stores.calendario().addExcepcion(uno.id, kToday, QStringLiteral("Lluvia"));
        else if (change == QStringLiteral("day"))
            page->selectDay(kToday.addDays(-1));
        else if (change == QStringLiteral("school"))
            stores.centros().addCentro(CentroTrabajo(newId(), QStringLiteral("Escuela Dos")));
        else if (change == QStringLiteral("group"))
            stores.grupos().addGrupo(Grupo(newId(), uno.id, QStringLiteral("2º"), QStringLiteral("B"),
                                           QStringLiteral("2024-2025")));
        else if (change == QStringLiteral("rename")) {
            // Only the letter changes, A to Z, so the chip should read 1º "Z" - 2024-2025.
            Grupo renamed = a;
            renamed.grupoLetra = QStringLiteral("Z");
            stores.grupos().updateGrupo(renamed);
        } else if (change == QStringLiteral("select")) {
            // Group b is added and the store reloaded and settled first, because that load itself
            // rebuilds the header.
            const Grupo b = addGrupo(uno, QStringLiteral("2º"), QStringLiteral("B"));
            stores.grupos().loadAllGrupos();
            settle();
            // The rebuilt panels are captured again after the load, so the check covers only what
            // onGrupoSelected replaces.
            for (const QString& name : rebuilt)
                alive[name] = panels().value(name);
            page->onGrupoSelected(b);
        }
        settle();

        const QHash<QString, QWidget*> after = panels();
        // Every panel must still exist after the change. A listed one must be a new widget; any
        // other must be the very same widget.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString& name = it.key();
            QVERIFY2(after.value(name), qPrintable(name));
            if (rebuilt.contains(name)) {
                QVERIFY2(!alive.value(name), qPrintable(name + QStringLiteral(" was kept")));
            } else {
                QVERIFY2(alive.value(name) && after.value(name) == it.value(),
                         qPrintable(name + QStringLiteral(" was rebuilt")));
            }
        }

        // The panel that was rebuilt shows the change.
        AttendanceCard* card = page->attendanceCard();
        // Checks that the rebuilt panel shows the change: new counts, the suspension reason, the
        // day title, the new selector, the new name, or the empty-group label.
        if (change == QStringLiteral("marks"))
            QCOMPARE(count(card, QStringLiteral("countAsistentes")), 1);
        else if (change == QStringLiteral("student"))
            QCOMPARE(count(card, QStringLiteral("countSinRegistro")), 2);
        else if (change == QStringLiteral("suspension"))
            QCOMPARE(text(card, QStringLiteral("inhabilText")), QStringLiteral("Lluvia"));
        else if (change == QStringLiteral("day"))
            QCOMPARE(text(card, QStringLiteral("daySummaryTitle")), QStringLiteral("Asistencia 11/3"));
        else if (change == QStringLiteral("school"))
            QVERIFY(child(page, QStringLiteral("schoolSelector")));
        else if (change == QStringLiteral("group"))
            QVERIFY(child(page, QStringLiteral("groupSelector")));
        else if (change == QStringLiteral("rename"))
            QCOMPARE(text(page, QStringLiteral("groupChip")), QStringLiteral("1º \"Z\" - 2024-2025"));
        else if (change == QStringLiteral("select"))
            QVERIFY(child(page, QStringLiteral("noStudentsLabel")));
    }

    // Names come from outside and are never read as markup.
    void outsideTextIsPlain() {
        UiFixture ui;
        pinToday(kToday);
        // Every name here holds tags: the teacher's first and last names, a school name and a
        // group grade.
        PreferencesService::saveMaestroProfile(
            MaestroProfile{QStringLiteral("<b>Ana</b>"), QStringLiteral("<i>Uc</i>"), QStringLiteral("femenino")});
        const CentroTrabajo uno = addCentro(QStringLiteral("<h1>Escuela</h1>"));
        // A second school is added so the school selector exists and its entry text can be
        // checked.
        addCentro(QStringLiteral("Otra"));
        addGrupo(uno, QStringLiteral("<b>1º</b>"), QStringLiteral("A"));
        DashboardPage* page = openDashboard(ui);
        auto* greeting = child<QLabel>(page, QStringLiteral("greetingLabel"));
        QVERIFY(greeting);
        // The greeting uses plain format, so the tags appear literally in its text.
        QCOMPARE(greeting->textFormat(), Qt::PlainText);
        QVERIFY(greeting->text().contains(QStringLiteral("<b>Ana</b>")));
        // Each label on the page must either use plain format or hold text that Qt would not take
        // as rich text.
        for (QLabel* label : page->findChildren<QLabel*>())
            QVERIFY2(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()),
                     qPrintable(label->text()));
        auto* escuelas = child<OutlinedDropdown>(page, QStringLiteral("schoolSelector"));
        QCOMPARE(escuelas->comboBox()->itemText(0), QStringLiteral("<h1>Escuela</h1>"));
        QCOMPARE(text(page, QStringLiteral("groupChip")), QStringLiteral("<b>1º</b> \"A\" - 2024-2025"));
    }

    // The timer belongs to the page's automatic upload and goes with it.
    void autoSyncTimer() {
        UiFixture ui;
        pinToday(kToday);
        addGrupo(addCentro(QStringLiteral("Escuela Uno")), QStringLiteral("1º"), QStringLiteral("A"));
        DashboardPage* page = openDashboard(ui);
        // A QPointer, so the timer's deletion can be seen at the end of the slot.
        QPointer<QTimer> timer = page->autoSyncTimer();
        QVERIFY(timer);
        // The timer is owned by the auto-upload object and that object by the page, so the timer
        // goes when the page goes.
        QCOMPARE(timer->parent(), page->autoUpload());
        QCOMPARE(page->autoUpload()->parent(), page);
        // The interval is 600 × 1000 ms, which is ten minutes, and the timer repeats.
        QCOMPARE(timer->interval(), 600 * 1000);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
        // Replacing the whole stack removes the dashboard. Once settled, the timer has been
        // deleted with it and the QPointer reads null.
        ui.navigator->replaceAll(new QWidget);
        settle();
        QVERIFY(!timer);
    }

    void supportLink_data() {
        // An empty envText writes no file, so load gets a path that does not exist.
        QTest::addColumn<QString>("envText"); // empty: no file at all
        QTest::addColumn<QString>("url");     // empty: no link
        QTest::addColumn<QString>("warning"); // what the console says, if anything

        // The percent-encoded query expected after every link. The decoded text is checked
        // separately at the end of supportLink.
        const QString help = QStringLiteral("?text=Hola%2C%20necesito%20ayuda%20con%20Plumaris%20App.");
        const QString notSet = QStringLiteral("SUPPORT_PHONE is not set");
        QTest::newRow("no environment file") << QString() << QString() << notSet;
        // A file that exists but has no SUPPORT_PHONE gives the same warning as no file, and no
        // link; so does an empty value.
        QTest::newRow("keys not set") << QStringLiteral("SUPABASE_URL=http://127.0.0.1:1\n") << QString() << notSet;
        QTest::newRow("phone empty") << QStringLiteral("SUPPORT_PHONE=\n") << QString() << notSet;
        // With a phone number only, the link uses the default address followed by the number.
        QTest::newRow("phone only: the default address")
            << QStringLiteral("SUPPORT_PHONE=529981112233\n") << QStringLiteral("https://wa.me/529981112233") + help
            << QString();
        // The address and the number are joined with a slash, and the quotes around the number's
        // value are removed.
        QTest::newRow("both set")
            << QStringLiteral("SUPPORT_CHAT_ADDRESS=https://chat.example.mx/c\nSUPPORT_PHONE=\"529981112233\"\n")
            << QStringLiteral("https://chat.example.mx/c/529981112233") + help << QString();
        // Neither a javascript: address nor a value holding a space and a query counts. There is
        // no link, and the warning names SUPPORT_PHONE as not a phone number.
        QTest::newRow("not a web address, not a number")
            << QStringLiteral("SUPPORT_CHAT_ADDRESS=javascript:alert(1)\nSUPPORT_PHONE=52 998?x=1\n") << QString()
            << QStringLiteral("SUPPORT_PHONE in .* is not a phone number");
        // A rejected address does not block the link: the default address is used with the valid
        // number.
        QTest::newRow("a bad address keeps the default one")
            << QStringLiteral("SUPPORT_CHAT_ADDRESS=javascript:alert(1)\nSUPPORT_PHONE=529981112233\n")
            << QStringLiteral("https://wa.me/529981112233") + help << QString();
    }

    void supportLink() {
        QFETCH(QString, envText);
        QFETCH(QString, url);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".env"));
        if (!envText.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(envText.toUtf8());
        }
        // The expected warning is swallowed by pattern. failOnWarning then makes any other warning
        // that mentions SUPPORT_ fail the row.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("SUPPORT_")));
        // load reads the file at the given path, and chatUrl builds the link from the result. An
        // empty expected url means chatUrl must return an empty QUrl.
        const QUrl chat = SupportContact::chatUrl(SupportContact::load(path));
        QCOMPARE(chat.toString(QUrl::FullyEncoded), url);
        // Decoding the text query must give back the greeting message, which proves the encoding
        // round-trips.
        if (!url.isEmpty())
            QCOMPARE(QUrlQuery(chat).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                     QStringLiteral("Hola, necesito ayuda con Plumaris App."));
    }

    void supportLinkNotOpened_data() {
        QTest::addColumn<QString>("envText");
        QTest::addColumn<bool>("warned");
        // No number shipped: no link at all, and the console names the key.
        QTest::newRow("no SUPPORT_PHONE") << QStringLiteral("SUPABASE_URL=http://127.0.0.1:9\n") << true;
        // A number, but no URL opener answers here.
        QTest::newRow("nothing opens it") << QStringLiteral("SUPPORT_PHONE=529981112233\n") << false;
    }

    void supportLinkNotOpened() {
        QFETCH(QString, envText);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".env"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(envText.toUtf8());
        }
        // The variable points the app at this file. The scope guard unsets it when the slot
        // returns, even when a check fails early.
        qputenv("PLUMARIS_ENV_FILE", path.toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("PLUMARIS_ENV_FILE"); });
        UiFixture ui;
        pinToday(kToday);
        addGrupo(addCentro(QStringLiteral("Escuela Uno")), QStringLiteral("1º"), QStringLiteral("A"));
        DashboardPage* page = openDashboard(ui);
        auto* button = child<QPushButton>(page, QStringLiteral("supportButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Contactar Soporte"));
        // The expected warning carries the file's path, escaped so the dots and separators in it
        // match literally.
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SUPPORT_PHONE is not set in ") +
                                                                  QRegularExpression::escape(path)));
        button->click();
        // Both rows end with the same message in the bar, polled until waits::kMs runs out.
        QTRY_COMPARE_WITH_TIMEOUT(barText(ui), QStringLiteral("No se pudo abrir WhatsApp."), waits::kMs);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc file is included
// because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard_page.moc"
