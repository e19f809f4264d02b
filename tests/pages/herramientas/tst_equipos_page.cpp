/*
 * Drives EquiposPage through its widgets, found by object name. It covers the too-few-students
 * message, the numbers offered, generating teams and checking their cards, member tooltips,
 * clearing on a mode switch, and reshuffling with the grid's fade-in before returning to settings.
 * Each test builds its own UiFixture, saves one group's students and pushes a new page onto the
 * navigator. After each push or click that changes the view, it calls settle() before reading
 * widgets. Where pinRandom() is used, the shuffle is scripted so deals repeat, and the returned
 * source can be given more draws mid-test.
 */
#include "herramientas_test_support.h"
#include "pages/herramientas/equipos_page.h"
#include "pages/herramientas/equipos_widgets.h"
#include "widgets/app_bar.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace tooltest;

// Needed so the data rows below can hold a ModoEquipo column.
Q_DECLARE_METATYPE(ModoEquipo)

namespace {
// The group id shared by the saved students and the page, so the page shows exactly the students
// saved for it.
const QString kGrupo = QStringLiteral("grupo-1");

// The students are saved before the page is created and pushed, so they are already in the store
// when the page opens. settle() lets the push finish before the test reads any widget.
EquiposPage* openEquipos(UiFixture& ui, int n) {
    saveAlumnos(makeAlumnos(kGrupo, n));
    auto* page = new EquiposPage(kGrupo, QStringLiteral("2º A"));
    ui.navigator->push(page);
    settle();
    return page;
}

// Flattens the teams team by team into one id list. The list is used to count distinct dealt ids
// and to compare a whole deal before and after reshuffling.
QStringList ids(const QList<QList<Alumno>>& teams) {
    QStringList out;
    for (const auto& team : teams)
        for (const Alumno& a : team)
            out.append(a.id);
    return out;
}
} // namespace

class TestEquiposPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests, so every page is built with the same look.
    void initTestCase() { installLook(); }

    // Three is one under the minimum of four, so the page shows the message view and builds no
    // settings view.
    void tooFewStudents() {
        UiFixture ui;
        EquiposPage* page = openEquipos(ui, 3);
        QCOMPARE(page->findChild<AppBar*>()->title(), QStringLiteral("Equipos - 2º A"));
        QVERIFY(child(page, QStringLiteral("messageView")));
        QVERIFY(!child(page, QStringLiteral("settingsView")));
        QCOMPARE(text(page, QStringLiteral("messageTitle")),
                 QStringLiteral("Se necesitan al menos 4 alumnos"));
        QCOMPARE(text(page, QStringLiteral("messageCount")), QStringLiteral("Actualmente: 3 alumnos"));
    }

    // The offered chips must match validTeamCounts for the same sizes: 4 students offer only 2,
    // and 9 offer 2, 3 and 4.
    void offeredNumbers_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("4 students") << 4 << QList<int>{2};
        QTest::newRow("9 students") << 9 << QList<int>{2, 3, 4};
    }
    // An empty object name makes visibleChildren return every visible NumberChip, in the order the
    // page shows them.
    void offeredNumbers() {
        QFETCH(int, n);
        QFETCH(QList<int>, numbers);
        UiFixture ui;
        EquiposPage* page = openEquipos(ui, n);
        QCOMPARE(text(page, QStringLiteral("available")), QStringLiteral("%1 alumnos disponibles").arg(n));
        QList<int> shown;
        for (NumberChip* chip : visibleChildren<NumberChip>(page, QString()))
            shown.append(chip->number());
        QCOMPARE(shown, numbers);
        // Nothing chosen yet: no preview, the button disabled.
        QVERIFY(!child(page, QStringLiteral("preview")));
        QVERIFY(!child<QPushButton>(page, QStringLiteral("generarButton"))->isEnabled());
    }

    // Through the screen: the preview, the teams it deals and their cards.
    void generate_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<ModoEquipo>("modo");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("25 in 4 teams") << 25 << ModoEquipo::porCantidad << 4
                                       << QStringLiteral("1 de 7 y 3 de 6") << QList<int>{7, 6, 6, 6};
        QTest::newRow("25 by 4") << 25 << ModoEquipo::porParticipantes << 4
                                 << QStringLiteral("4 por equipo → 6 equipos (+1 extra)")
                                 << QList<int>{5, 4, 4, 4, 4, 4};
        QTest::newRow("11 by 4") << 11 << ModoEquipo::porParticipantes << 4
                                 << QStringLiteral("4 por equipo → 2 equipos (+3 extra)") << QList<int>{6, 5};
        QTest::newRow("62 in 31 teams")
            << 62 << ModoEquipo::porCantidad << 31 << QStringLiteral("31 equipos de 2") << QList<int>(31, 2);
    }
    // Follows the user's order of steps. The test picks the mode, checks that the question matches
    // it, clicks the chip named count_<chosen>, reads the preview, and only then finds generar
    // enabled. The row numbers are the same as in the logic test, so page and logic agree.
    void generate() {
        QFETCH(int, n);
        QFETCH(ModoEquipo, modo);
        QFETCH(int, chosen);
        QFETCH(QString, preview);
        QFETCH(QList<int>, sizes);
        UiFixture ui;
        pinRandom();
        EquiposPage* page = openEquipos(ui, n);
        click(child(page, modo == ModoEquipo::porCantidad ? QStringLiteral("modeCantidad")
                                                          : QStringLiteral("modeParticipantes")));
        QCOMPARE(text(page, QStringLiteral("question")),
                 modo == ModoEquipo::porCantidad ? QStringLiteral("¿Cuántos equipos?")
                                                 : QStringLiteral("¿Cuántos alumnos por equipo?"));
        click(child(page, QStringLiteral("count_%1").arg(chosen)));
        QCOMPARE(text(page, QStringLiteral("previewText")), preview);
        auto* generar = child<QPushButton>(page, QStringLiteral("generarButton"));
        QVERIFY(generar->isEnabled());
        click(generar);
        settle();

        QVERIFY(page->isGenerated());
        QVERIFY(child(page, QStringLiteral("resultsView")));
        QCOMPARE(text(page, QStringLiteral("resultsTitle")),
                 QStringLiteral("%1 Equipos Generados").arg(sizes.size()));
        const QList<TeamCard*> cards = visibleChildren<TeamCard>(page, QStringLiteral("teamCard"));
        QCOMPARE(cards.size(), sizes.size());
        QSet<QString> names;
        for (int i = 0; i < cards.size(); ++i) {
            // Card numbers are 1-based: the card at index 0 shows "1".
            QCOMPARE(text(cards[i], QStringLiteral("teamNumber")), QString::number(i + 1));
            QCOMPARE(text(cards[i], QStringLiteral("teamCount")),
                     QStringLiteral("%1 integrantes").arg(sizes[i]));
            QCOMPARE(int(visibleChildren<QWidget>(cards[i], QStringLiteral("member")).size()), sizes[i]);
            names.insert(page->teamNames().at(i));
        }
        QCOMPARE(int(names.size()), int(sizes.size()));
        const QStringList dealt = ids(page->teams());
        QCOMPARE(int(QSet<QString>(dealt.begin(), dealt.end()).size()), n);
        // Only the 62-student row has more than 30 teams. It checks the first generated name and
        // that colours cycle every 12 cards.
        if (sizes.size() > 30) {
            QCOMPARE(page->teamNames().at(30), QStringLiteral("Equipo 31"));
            // The thirteenth card takes the first colour again.
            QCOMPARE(cards[12]->color(), cards[0]->color());
            QCOMPARE(cards[13]->color(), cards[1]->color());
        }
    }

    // A member's name with markup in it, too long for its card, shows whole
    // in its tooltip as written; the names that fit have none.
    void tooltipsShowNamesAsWritten() {
        UiFixture ui;
        pinRandom();
        QList<Alumno> alumnos = makeAlumnos(kGrupo, 4);
        // The name holds tags, an ampersand and an angle-bracketed word, so any reading as markup
        // would change it. The tooltip must equal nombreCompleto() character for character.
        alumnos[2].nombres = QStringLiteral("<b>Ana</b> & <Luz> María Guadalupe del Carmen Esperanza de la "
                                            "Concepción Villanueva");
        saveAlumnos(alumnos);
        auto* page = new EquiposPage(kGrupo, QStringLiteral("2º A"));
        ui.navigator->push(page);
        settle();
        // With 4 students only count_2 exists. It is clicked without choosing a mode, so the mode
        // the page opens with is used.
        click(child(page, QStringLiteral("count_2")));
        click(child<QPushButton>(page, QStringLiteral("generarButton")));
        settle();
        const QList<QLabel*> names = visibleChildren<QLabel>(page, QStringLiteral("memberName"));
        QCOMPARE(names.size(), 4);
        QStringList shown;
        for (QLabel* name : names)
            shown << screentest::shownToolTip(name);
        QVERIFY(shown.contains(alumnos.at(2).nombreCompleto()));
        QCOMPARE(shown.count(QString()), 3);
    }

    // Choosing the other mode drops the chosen number, and with it the preview and the enabled
    // button. Clicking the current mode again clears the number as well.
    void switchingModeClearsTheNumber() {
        UiFixture ui;
        EquiposPage* page = openEquipos(ui, 25);
        click(child(page, QStringLiteral("count_4")));
        QVERIFY(child(page, QStringLiteral("preview")));
        click(child(page, QStringLiteral("modeParticipantes")));
        QCOMPARE(page->mode(), ModoEquipo::porParticipantes);
        QVERIFY(!page->chosenNumber());
        QVERIFY(!child(page, QStringLiteral("preview")));
        QVERIFY(!child<QPushButton>(page, QStringLiteral("generarButton"))->isEnabled());
        // Tapping the mode already chosen clears it too.
        click(child(page, QStringLiteral("count_3")));
        click(child(page, QStringLiteral("modeParticipantes")));
        QVERIFY(!page->chosenNumber());
    }

    // This test goes through the page's own methods as well as its buttons. choose(3) and
    // generateTeams() stand in for the clicks.
    void reshuffleAndConfigure() {
        UiFixture ui;
        auto random = pinRandom();
        EquiposPage* page = openEquipos(ui, 12);
        page->choose(3);
        page->generateTeams();
        QPropertyAnimation* fade = page->fadeAnimation();
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        // The fade is paused before settle() so the event loop does not move it. Setting its time
        // to the duration then gives full opacity at once.
        fade->pause();
        settle();
        fade->setCurrentTime(fade->duration());
        QCOMPARE(static_cast<QGraphicsOpacityEffect*>(fade->targetObject())->opacity(), 1.0);
        const QStringList before = ids(page->teams());
        const QStringList namesBefore = page->teamNames();

        // The next draws swap differently: a new assignment and new names.
        for (int i = 0; i < 40; ++i)
            random->bounds.append(0);
        click(child(page, QStringLiteral("mezclarButton")));
        // The grid fades in again, from transparent. Held where the click
        // left it: the test, not the clock, moves it on.
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        fade->pause();
        // A time of 0 with opacity 0 shows that the click restarted the fade from the start rather
        // than continuing the old one.
        QCOMPARE(fade->currentTime(), 0);
        QCOMPARE(static_cast<QGraphicsOpacityEffect*>(fade->targetObject())->opacity(), 0.0);
        settle();
        QCOMPARE(page->teams().size(), 3);
        QVERIFY(ids(page->teams()) != before);
        QVERIFY(page->teamNames() != namesBefore);
        // Halfway through, the opacity lies strictly between 0 and 1. At the full duration the
        // animation stops at 1.
        fade->setCurrentTime(fade->duration() / 2);
        const qreal halfway = static_cast<QGraphicsOpacityEffect*>(fade->targetObject())->opacity();
        QVERIFY(halfway > 0.0 && halfway < 1.0);
        fade->setCurrentTime(fade->duration());
        QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
        QCOMPARE(static_cast<QGraphicsOpacityEffect*>(fade->targetObject())->opacity(), 1.0);

        // Going back to settings keeps the chosen 3. The preview is then recomputed from 12 / 3,
        // giving "3 equipos de 4".
        click(child(page, QStringLiteral("configurarButton")));
        settle();
        QVERIFY(!page->isGenerated());
        QVERIFY(child(page, QStringLiteral("settingsView")));
        QCOMPARE(page->chosenNumber().value_or(0), 3);
        QCOMPARE(text(page, QStringLiteral("previewText")), QStringLiteral("3 equipos de 4"));
    }
};

// The pages are widgets, so this needs a full application rather than a non-GUI one.
QTEST_MAIN(TestEquiposPage)
#include "tst_equipos_page.moc"
