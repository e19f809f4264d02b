/*
 * Unit-tests the pure team logic with no widgets. It covers which team counts a class size allows,
 * the preview label, and the team sizes that generateTeams deals. It also covers the deal order
 * under a pinned shuffle, team names past the fixed list, and the colour and grid-column helpers.
 * Every draw comes from tooltest::ScriptedRandom, so each result is fixed. Data-driven cases pair
 * a _data slot, which fills the rows, with a slot of the same name that fetches them with QFETCH.
 */
#include "herramientas_test_support.h"
#include "pages/herramientas/equipos_logic.h"

#include <QSet>
#include <QTest>

using namespace EquiposLogic;
using tooltest::ScriptedRandom;

// Registers ModoEquipo with QMetaType so that QTest::addColumn and QFETCH can carry it in data
// rows; without it those columns do not compile.
Q_DECLARE_METATYPE(ModoEquipo)

class TestEquiposLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These rows pin the allowed range. Below 4 students there is no count at all. From 4 students
    // on, counts run from 2 upward: 4 students get only 2, and 9 get 2, 3 and 4, so no team drops
    // under two members.
    void validCounts_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("3 students: none") << 3 << QList<int>{};
        QTest::newRow("4 students: only 2") << 4 << QList<int>{2};
        QTest::newRow("9 students") << 9 << QList<int>{2, 3, 4};
        QTest::newRow("none") << 0 << QList<int>{};
    }
    void validCounts() {
        QFETCH(int, n);
        QFETCH(QList<int>, counts);
        QCOMPARE(validTeamCounts(n), counts);
    }

    // The teams the choice makes, the preview and the sizes in team order.
    void teams_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<ModoEquipo>("modo");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QList<int>>("sizes");
        // Worked case: 25 = 4 × 6 + 1, so one team has 7 and three have 6, and the larger team
        // comes first in team order.
        QTest::newRow("25 in 4 teams") << 25 << ModoEquipo::porCantidad << 4
                                       << QStringLiteral("1 de 7 y 3 de 6") << QList<int>{7, 6, 6, 6};
        QTest::newRow("20 in 4 teams") << 20 << ModoEquipo::porCantidad << 4
                                       << QStringLiteral("4 equipos de 5") << QList<int>{5, 5, 5, 5};
        // By size, 25 / 4 gives 6 teams with 1 left over. The leftover joins the first team,
        // giving 5, 4, 4, 4, 4, 4.
        QTest::newRow("25 by 4") << 25 << ModoEquipo::porParticipantes << 4
                                 << QStringLiteral("4 por equipo → 6 equipos (+1 extra)")
                                 << QList<int>{5, 4, 4, 4, 4, 4};
        // 11 / 4 gives 2 teams with 3 left over. The extras go round from the first team, 4 + 2
        // and 4 + 1, giving 6 and 5.
        QTest::newRow("11 by 4") << 11 << ModoEquipo::porParticipantes << 4
                                 << QStringLiteral("4 por equipo → 2 equipos (+3 extra)") << QList<int>{6, 5};
        // An exact split: no extra, and the label ends with a check mark instead.
        QTest::newRow("10 by 5") << 10 << ModoEquipo::porParticipantes << 5
                                 << QStringLiteral("5 por equipo → 2 equipos ✓") << QList<int>{5, 5};
        // 31 teams is more than the 30 fixed names, so this row also exercises the generated
        // names.
        QList<int> twos(31, 2);
        QTest::newRow("62 in 31 teams")
            << 62 << ModoEquipo::porCantidad << 31 << QStringLiteral("31 equipos de 2") << twos;
    }
    // One pass checks four things. The label must match. The sizes must come in team order. Every
    // id must be dealt exactly once, which the set of n distinct ids shows. There must be one
    // distinct name per team.
    void teams() {
        QFETCH(int, n);
        QFETCH(ModoEquipo, modo);
        QFETCH(int, chosen);
        QFETCH(QString, preview);
        QFETCH(QList<int>, sizes);
        QCOMPARE(previewLabel(modo, n, chosen), preview);
        ScriptedRandom random;
        const QList<Alumno> alumnos = tooltest::makeAlumnos(QStringLiteral("g"), n);
        const Equipos equipos = generateTeams(alumnos, modo, chosen, random);
        QList<int> got;
        QSet<QString> dealt;
        for (const auto& team : equipos.teams) {
            got.append(int(team.size()));
            for (const Alumno& a : team)
                dealt.insert(a.id);
        }
        QCOMPARE(got, sizes);
        QCOMPARE(int(dealt.size()), n); // everybody once
        QCOMPARE(int(equipos.names.size()), int(sizes.size()));
        QCOMPARE(int(QSet<QString>(equipos.names.begin(), equipos.names.end()).size()), int(sizes.size()));
    }

    void dealsTheShuffledListInTurn() {
        // A pinned shuffle: the source's draws decide the order, then the
        // deal puts position i into team i mod k.
        ScriptedRandom random;
        // Fisher-Yates over 5: i = 4..1 draws j in [0, i].
        random.bounds = {0, 0, 0, 0};
        const QList<Alumno> alumnos = tooltest::makeAlumnos(QStringLiteral("g"), 5);
        const Equipos equipos = generateTeams(alumnos, ModoEquipo::porCantidad, 2, random);
        // 4<->0: [4 1 2 3 0]; 3<->0: [3 1 2 4 0]; 2<->0: [2 1 3 4 0]; 1<->0: [1 2 3 4 0]
        QStringList first, second;
        for (const Alumno& a : equipos.teams.at(0))
            first.append(a.id);
        for (const Alumno& a : equipos.teams.at(1))
            second.append(a.id);
        // From [1 2 3 4 0], team 0 takes positions 0, 2 and 4 (a001, a003, a000). Team 1 takes
        // positions 1 and 3 (a002, a004).
        QCOMPARE(first,
                 (QStringList{QStringLiteral("a001"), QStringLiteral("a003"), QStringLiteral("a000")}));
        QCOMPARE(second, (QStringList{QStringLiteral("a002"), QStringLiteral("a004")}));
    }

    // Asking for 33 names gives the 30 fixed ones first. Numbered names follow, continuing from
    // 31.
    void namesPastTheThirtieth() {
        ScriptedRandom random;
        const QStringList names = pickTeamNames(33, random);
        QCOMPARE(names.size(), 33);
        // No draws past the script: the list keeps its order.
        QCOMPARE(names.mid(0, 30), teamNames());
        QCOMPARE(names.at(30), QStringLiteral("Equipo 31"));
        QCOMPARE(names.at(32), QStringLiteral("Equipo 33"));
        QCOMPARE(teamNames().size(), 30);
        QCOMPARE(teamNames().first(), QStringLiteral("Equipo Águilas"));
        QCOMPARE(teamNames().last(), QStringLiteral("Equipo Pelícanos"));
    }

    // Colours cycle through 12 slots, with slot 0 being the primary passed in, so index 12 repeats
    // index 0. Columns rise with the team count: 2 teams get 2 columns, 3 to 6 teams get 3, and 7
    // or more get 4.
    void colorsAndColumns() {
        const QColor primary(0x6E182A);
        QCOMPARE(teamColor(0, primary), primary);
        QCOMPARE(teamColor(1, primary), QColor(0x2E6B47));
        QCOMPARE(teamColor(11, primary), QColor(0xF39C12));
        QCOMPARE(teamColor(12, primary), primary); // the thirteenth repeats the first
        QCOMPARE(teamColor(13, primary), QColor(0x2E6B47));
        const QList<QPair<int, int>> columns{{2, 2}, {3, 3}, {4, 3}, {6, 3}, {7, 4}, {31, 4}};
        for (const auto& [k, c] : columns)
            QCOMPARE(gridColumns(k), c);
    }
};

// Only logic is tested, so a non-GUI application is enough. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestEquiposLogic)
#include "tst_equipos_logic.moc"
