#include "herramientas_test_support.h"
#include "pages/herramientas/ruleta_logic.h"
#include "pages/herramientas/ruleta_page.h"
#include "pages/herramientas/ruleta_wheel.h"
#include "pages/herramientas/winner_banner.h"
#include "providers/alumno_provider.h"
#include "widgets/app_bar.h"
#include "widgets/pill.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace tooltest;

namespace {
const QString kGrupo = QStringLiteral("grupo-1");

RuletaPage* openRuleta(UiFixture& ui, const QList<Alumno>& alumnos) {
    saveAlumnos(alumnos);
    auto* page = new RuletaPage(kGrupo, QStringLiteral("3º B"));
    ui.navigator->push(page);
    settle();
    return page;
}

// Runs a spin to its end without waiting for it.
void finishSpin(RuletaPage* page) {
    QVariantAnimation* spin = page->spinAnimation();
    spin->setCurrentTime(spin->duration());
    settle();
}

QColor pixelUnderPointer(RuletaPage* page) {
    const QImage image = page->wheel()->wheelImage();
    const int r = image.width() / 2;
    // Straight below the pointer, 0.96 r from the centre: clear of the
    // names (they end by 0.93 r) and of the rim's ring.
    return image.pixelColor(r, r - int(0.96 * r));
}

QStringList rowNames(RuletaPage* page, const QString& objectName) {
    QStringList out;
    for (QLabel* l : visibleChildren<QLabel>(page, objectName))
        out.append(l->property("fullText").toString());
    return out;
}
} // namespace

class TestRuletaPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installLook(); }

    // The winner follows from the final angle, and the segment painted under
    // the pointer is the winner's.
    void spinPicksTheSegmentUnderThePointer_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("turns");
        QTest::addColumn<double>("fraction");
        QTest::newRow("2, a fifth") << 2 << 0 << 0.2;
        QTest::newRow("2, a third") << 2 << 1 << 0.33;
        QTest::newRow("5, a tenth") << 5 << 2 << 0.1;
        QTest::newRow("5, most of a turn") << 5 << 5 << 0.93;
        QTest::newRow("7, a half") << 7 << 3 << 0.5;
        QTest::newRow("12, a little") << 12 << 4 << 0.07;
        QTest::newRow("12, three quarters") << 12 << 0 << 0.74;
    }
    void spinPicksTheSegmentUnderThePointer() {
        QFETCH(int, n);
        QFETCH(int, turns);
        QFETCH(double, fraction);
        UiFixture ui;
        auto random = pinRandom();
        RuletaPage* page = openRuleta(ui, makeAlumnos(kGrupo, n));
        QCOMPARE(page->participants().size(), n);
        random->bounds = {quint32(turns)};
        random->uniforms = {fraction};
        click(child(page, QStringLiteral("girarButton")));
        QVERIFY(page->isSpinning());
        finishSpin(page);
        QVERIFY(!page->isSpinning());

        const double base = RuletaLogic::normalizeAngle(RuletaLogic::spinTarget(turns, fraction));
        QVERIFY(qAbs(page->baseAngle() - base) < 1e-9);
        const int index = RuletaLogic::winnerIndex(base, n).value();
        QCOMPARE(page->winnerName().value_or(QString()), page->participants().at(index).nombreCompleto());
        QCOMPARE(page->banner()->text(),
                 QStringLiteral("¡%1!").arg(page->participants().at(index).nombreCompleto()));
        // The drawn angle did not jump at the end.
        QVERIFY(qAbs(page->wheel()->angle() - base) < 1e-9);
        const QColor expected = RuletaLogic::segmentColor(index, AppTheme::instance()->primary());
        QCOMPARE(pixelUnderPointer(page).rgb(), expected.rgb());
    }

    void fewParticipants() {
        UiFixture ui;
        RuletaPage* page = openRuleta(ui, makeAlumnos(kGrupo, 1));
        QCOMPARE(page->findChild<AppBar*>()->title(), QStringLiteral("Ruleta - 3º B"));
        QVERIFY(!child<QPushButton>(page, QStringLiteral("girarButton"))->isEnabled());
        QCOMPARE(text(page, QStringLiteral("noteText")),
                 QStringLiteral("Se necesitan al menos 2 alumnos para girar"));
        page->spin();
        QVERIFY(!page->isSpinning());
        // Taking the last one off leaves nobody: the empty text, no wheel,
        // and a spin asked for in code does nothing.
        page->excludeAt(0);
        QVERIFY(child(page, QStringLiteral("emptyText")));
        QVERIFY(!child(page, QStringLiteral("wheel")));
        page->spin();
        QVERIFY(!page->isSpinning());
    }

    // A name with markup in it, too long for its row, shows whole in its
    // tooltip as written, on the wheel's list and in the excluded list; the
    // names that fit have none.
    void tooltipsShowNamesAsWritten() {
        UiFixture ui;
        QList<Alumno> alumnos = makeAlumnos(kGrupo, 2);
        alumnos[0].nombres = QStringLiteral("<b>Ana</b> María Guadalupe del Carmen Esperanza");
        RuletaPage* page = openRuleta(ui, alumnos);
        const QList<QLabel*> names = visibleChildren<QLabel>(page, QStringLiteral("participantName"));
        QCOMPARE(names.size(), 2);
        QStringList tips;
        for (QLabel* name : names)
            tips << screentest::shownToolTip(name);
        QCOMPARE(tips, (QStringList{alumnos.at(0).nombreCompleto(), QString()}));
        page->excludeAt(0);
        settle();
        QLabel* excluded = child<QLabel>(page, QStringLiteral("excludedName"));
        QVERIFY(excluded);
        QCOMPARE(screentest::shownToolTip(excluded), alumnos.at(0).nombreCompleto());
    }

    void emptyGroup() {
        UiFixture ui;
        RuletaPage* page = openRuleta(ui, {});
        QCOMPARE(text(page, QStringLiteral("emptyText")), QStringLiteral("No hay alumnos en este grupo"));
        QVERIFY(!child(page, QStringLiteral("sidebar")));
    }

    void duringASpin() {
        UiFixture ui;
        auto random = pinRandom();
        const QList<Alumno> alumnos = makeAlumnos(kGrupo, 4);
        RuletaPage* page = openRuleta(ui, alumnos);
        page->excludeAt(3);
        settle();
        random->bounds = {1};
        random->uniforms = {0.6};
        page->spin();
        // Held mid-spin for as long as the test looks at it.
        page->spinAnimation()->pause();
        settle();
        auto* girar = child<QPushButton>(page, QStringLiteral("girarButton"));
        QVERIFY(!girar->isEnabled());
        QCOMPARE(girar->text(), QStringLiteral("Girando..."));
        QVERIFY(visibleChildren<QWidget>(page, QStringLiteral("excludeButton")).isEmpty());
        // Asking again draws nothing and restarts nothing.
        const int draws = random->boundedCalls;
        page->spinAnimation()->setCurrentTime(1000);
        page->spin();
        QCOMPARE(random->boundedCalls, draws);
        QCOMPARE(page->spinAnimation()->currentTime(), 1000);

        // The restore chip stays usable: the spin ends on the list as it is
        // now, from the unrotated wheel.
        click(child(page, QStringLiteral("restaurarChip")));
        settle();
        QCOMPARE(page->participants().size(), 4);
        QCOMPARE(page->baseAngle(), 0.0);
        finishSpin(page);
        const double base = RuletaLogic::normalizeAngle(RuletaLogic::spinTarget(1, 0.6));
        const int index = RuletaLogic::winnerIndex(base, 4).value();
        QCOMPARE(*page->winnerName(), page->participants().at(index).nombreCompleto());
        QCOMPARE(pixelUnderPointer(page).rgb(),
                 RuletaLogic::segmentColor(index, AppTheme::instance()->primary()).rgb());
        QCOMPARE(visibleChildren<QWidget>(page, QStringLiteral("excludeButton")).size(), 4);

        // "Reiniciar" during a spin, too.
        page->excludeAt(0);
        settle();
        page->spin();
        page->spinAnimation()->pause();
        auto* reiniciar = child<QPushButton>(page, QStringLiteral("reiniciarButton"));
        QVERIFY(reiniciar && reiniciar->isEnabled());
        click(reiniciar);
        settle();
        QCOMPARE(page->participants(), alumnos);
        finishSpin(page);
        QVERIFY(page->winnerName());
    }

    void quitarTakesOffTheFirstOfTwoNames() {
        UiFixture ui;
        auto random = pinRandom();
        QList<Alumno> alumnos = makeAlumnos(kGrupo, 3);
        // Two students of one full name (the third sorts last).
        alumnos[2].apellidoPaterno = alumnos[0].apellidoPaterno;
        alumnos[2].id = QStringLiteral("z-twin");
        RuletaPage* page = openRuleta(ui, alumnos);
        const QString twin = page->participants().at(0).nombreCompleto();
        QCOMPARE(page->participants().at(1).nombreCompleto(), twin);
        // Nine tenths of a turn leaves participant 0 under the pointer.
        random->uniforms = {0.9};
        page->spin();
        finishSpin(page);
        QCOMPARE(*page->winnerName(), twin);
        int highlighted = 0;
        for (QWidget* row : visibleChildren<QWidget>(page, QStringLiteral("participantRow")))
            highlighted += row->property("winner").toBool();
        QCOMPARE(highlighted, 2);
        const QString firstId = page->participants().at(0).id;
        auto* quitar = child<Pill>(page, QStringLiteral("quitarChip"));
        QVERIFY(quitar);
        click(quitar);
        settle();
        QCOMPARE(page->excluded().size(), 1);
        QCOMPARE(page->excluded().first().id, firstId);
        QVERIFY(!page->winnerName());
        QCOMPARE(page->baseAngle(), 0.0);
        QVERIFY(!child(page, QStringLiteral("quitarChip")));
        QCOMPARE(text(page, QStringLiteral("excludedTitle")), QStringLiteral("Excluidos (1)"));
        QCOMPARE(rowNames(page, QStringLiteral("excludedName")), QStringList{twin});
    }

    void excludingRows() {
        UiFixture ui;
        auto random = pinRandom();
        RuletaPage* page = openRuleta(ui, makeAlumnos(kGrupo, 5));
        random->uniforms = {0.9}; // participant 0 ends under the pointer
        page->spin();
        finishSpin(page);
        const QString winner = *page->winnerName();
        // Another row: the banner stays.
        click(visibleChildren<QWidget>(page, QStringLiteral("excludeButton")).at(2));
        settle();
        QCOMPARE(page->winnerName().value_or(QString()), winner);
        QCOMPARE(page->banner()->text(), QStringLiteral("¡%1!").arg(winner));
        QCOMPARE(text(page, QStringLiteral("participantCount")), QStringLiteral("4 participantes"));
        // The winner's row: the banner goes.
        QSignalSpy fading(page->banner()->fadeAnimation(), &QAbstractAnimation::stateChanged);
        click(visibleChildren<QWidget>(page, QStringLiteral("excludeButton")).at(0));
        settle();
        QVERIFY(!page->winnerName());
        QCOMPARE(page->banner()->text(), QString());
        // The old name fades out over the banner's 300 ms: the fade started
        // again (it may be over by now on a slow machine).
        bool started = false;
        for (const QList<QVariant>& change : std::as_const(fading))
            started =
                started || change.at(0).value<QAbstractAnimation::State>() == QAbstractAnimation::Running;
        QVERIFY(started);
        QCOMPARE(page->banner()->fadeAnimation()->duration(), WinnerBanner::kFadeMs);
        QCOMPARE(page->excluded().size(), 2);
    }

    void reiniciarBringsBackTheStoreOrder() {
        UiFixture ui;
        const QList<Alumno> alumnos = makeAlumnos(kGrupo, 5);
        RuletaPage* page = openRuleta(ui, alumnos);
        QVERIFY(!child(page, QStringLiteral("reiniciarButton")));
        page->excludeAt(1);
        page->excludeAt(0);
        settle();
        // Restoring appends at the end.
        page->restoreAlumno(page->excluded().at(0));
        settle();
        QCOMPARE(page->participants().last(), alumnos.at(1));
        click(child(page, QStringLiteral("reiniciarButton")));
        settle();
        QCOMPARE(page->participants(), alumnos);
        QVERIFY(page->excluded().isEmpty());
        QVERIFY(!child(page, QStringLiteral("excludedBand")));
        QVERIFY(!child(page, QStringLiteral("reiniciarButton")));

        // A student added to the group since is not seen: no new load.
        saveAlumnos({makeAlumno(kGrupo, 90)});
        page->excludeAt(0);
        page->resetAll();
        QCOMPARE(page->participants(), alumnos);
        // But a store that now holds another group's students is not taken
        // for this group's.
        saveAlumnos({makeAlumno(QStringLiteral("otro"), 50)});
        ui.stores->alumnos().loadAlumnos(QStringLiteral("otro"));
        page->excludeAt(0);
        page->resetAll();
        QCOMPARE(page->participants().size(), alumnos.size() + 1);
        for (const Alumno& a : page->participants())
            QCOMPARE(a.grupoId, kGrupo);
    }

    void excludedListScrollsPastFourRows() {
        UiFixture ui;
        RuletaPage* page = openRuleta(ui, makeAlumnos(kGrupo, 8));
        for (int i = 0; i < 6; ++i)
            page->excludeAt(0);
        settle();
        QCOMPARE(visibleChildren<QWidget>(page, QStringLiteral("excludedRow")).size(), 6);
        QCOMPARE(text(page, QStringLiteral("excludedTitle")), QStringLiteral("Excluidos (6)"));
        auto* list = page->findChild<QWidget*>(QStringLiteral("excludedList"));
        QVERIFY(list->parentWidget()->parentWidget()->height() <= 140);
    }
};

QTEST_MAIN(TestRuletaPage)
#include "tst_ruleta_page.moc"
