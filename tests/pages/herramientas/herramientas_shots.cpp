// Renders the classroom tools offscreen in their states and animation
// frames, so their look can be checked by eye:
//   QT_QPA_PLATFORM=offscreen herramientas_shots
// The pictures land in /tmp/herramientas-shots/*.png.

#include "herramientas_test_support.h"
#include "pages/herramientas/cara_cruz_page.h"
#include "pages/herramientas/coin_view.h"
#include "pages/herramientas/equipos_page.h"
#include "pages/herramientas/ruleta_page.h"
#include "pages/herramientas/winner_banner.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>

using namespace tooltest;

namespace {

const QString kGrupo = QStringLiteral("grupo-shots");

// Runs a nested event loop until a single-shot timer quits it, so posted events and timers that
// fall due within `ms` get processed while the caller blocks.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Settles first so layout and pending paints are finished before the grab. mkpath succeeds if the
// folder already exists, and a shot with the same name overwrites the earlier picture.
void save(UiFixture& ui, const QString& name) {
    settle();
    const QString dir = QDir::temp().filePath(QStringLiteral("herramientas-shots"));
    QDir().mkpath(dir);
    ui.window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Ids run s000, s001 and so on. Surnames cycle through the 25 listed, and from index 25 on they
// get a trailing "z". Given names cycle through six, and odd indices are Femenino. For example, i
// = 27 gives id s027, "Canulz" (27 % 25 = 2), "Ximena" (27 % 6 = 3) and Femenino.
QList<Alumno> classList(int n) {
    const QStringList paternos{
        QStringLiteral("Aguilar"), QStringLiteral("Balam"),   QStringLiteral("Canul"),
        QStringLiteral("Dzul"),    QStringLiteral("Ek"),      QStringLiteral("Flores"),
        QStringLiteral("Góngora"), QStringLiteral("Herrera"), QStringLiteral("Itzá"),
        QStringLiteral("Jiménez"), QStringLiteral("Kú"),      QStringLiteral("López"),
        QStringLiteral("May"),     QStringLiteral("Novelo"),  QStringLiteral("Ortiz"),
        QStringLiteral("Pech"),    QStringLiteral("Quintal"), QStringLiteral("Ramírez"),
        QStringLiteral("Sánchez"), QStringLiteral("Tun"),     QStringLiteral("Uc"),
        QStringLiteral("Vázquez"), QStringLiteral("Xool"),    QStringLiteral("Yam"),
        QStringLiteral("Zapata"),
    };
    const QStringList nombres{QStringLiteral("Luis Ángel"),  QStringLiteral("María José"),
                              QStringLiteral("Diego"),       QStringLiteral("Ximena"),
                              QStringLiteral("José Manuel"), QStringLiteral("Valeria")};
    QList<Alumno> list;
    for (int i = 0; i < n; ++i) {
        const bool f = i % 2 == 1;
        list.append(Alumno(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), kGrupo,
                           paternos.at(i % paternos.size()) +
                               (i >= paternos.size() ? QStringLiteral("z") : QString()),
                           QStringLiteral("Chi"), nombres.at(i % nombres.size()),
                           f ? QStringLiteral("Femenino") : QStringLiteral("Masculino")));
    }
    return list;
}

// The page can finish a toss only after its sound answers, so play completes at once and beep does
// nothing, keeping the shots silent.
class QuietSound : public CoinSoundOutput {
public:
    QCoro::Task<void> play(QByteArray) override { co_return; }
    void beep() override {}
};

// Each block has its own UiFixture, so each scenario is drawn in a fresh window. The fixture is
// destroyed at the block's end, before the next scenario starts.
void equipos() {
    {
        UiFixture ui;
        saveAlumnos(classList(3));
        ui.navigator->push(new EquiposPage(kGrupo, QStringLiteral("2º A")));
        save(ui, QStringLiteral("equipos-pocos-alumnos"));
    }
    {
        UiFixture ui;
        saveAlumnos(classList(25));
        auto* page = new EquiposPage(kGrupo, QStringLiteral("2º A"));
        ui.navigator->push(page);
        save(ui, QStringLiteral("equipos-ajustes"));
        page->choose(4);
        save(ui, QStringLiteral("equipos-ajustes-cantidad-4"));
        page->setMode(ModoEquipo::porParticipantes);
        page->choose(4);
        save(ui, QStringLiteral("equipos-ajustes-por-equipo-4"));
        page->setMode(ModoEquipo::porCantidad);
        page->choose(4);
        page->generateTeams();
        // Pausing the fade and then setting its time freezes one in-between frame. Jumping to its
        // duration afterwards gives the finished frame.
        page->fadeAnimation()->pause();
        page->fadeAnimation()->setCurrentTime(150);
        save(ui, QStringLiteral("equipos-resultado-4-fundido"));
        page->fadeAnimation()->setCurrentTime(page->fadeAnimation()->duration());
        save(ui, QStringLiteral("equipos-resultado-4"));
        page->clearResults();
        page->setMode(ModoEquipo::porParticipantes);
        page->choose(4);
        page->generateTeams();
        page->fadeAnimation()->setCurrentTime(page->fadeAnimation()->duration());
        save(ui, QStringLiteral("equipos-resultado-6-por-4"));
    }
    {
        // A larger window holds 62 students split 31 ways.
        UiFixture ui(QSize(1400, 900));
        saveAlumnos(classList(62));
        auto* page = new EquiposPage(kGrupo, QStringLiteral("3º C"));
        ui.navigator->push(page);
        settle();
        page->choose(31);
        page->generateTeams();
        page->fadeAnimation()->setCurrentTime(page->fadeAnimation()->duration());
        save(ui, QStringLiteral("equipos-resultado-31"));
        // The offset lies far past any content, and ensureVisible clamps it, so the scroll area
        // holding teamGrid ends at its bottom, showing the last teams.
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            if (area->widget() && area->widget()->findChild<QWidget*>(QStringLiteral("teamGrid")))
                area->ensureVisible(0, 100000);
        save(ui, QStringLiteral("equipos-resultado-31-final"));
    }
}

void ruleta() {
    // Every spin in this function draws from this script. Once a list is used up, bounded(b)
    // answers b - 1 and uniform() answers 0.0.
    auto random = pinRandom();
    {
        UiFixture ui;
        ui.navigator->push(new RuletaPage(kGrupo, QStringLiteral("1º B")));
        save(ui, QStringLiteral("ruleta-vacia"));
    }
    {
        UiFixture ui;
        saveAlumnos(classList(1));
        ui.navigator->push(new RuletaPage(kGrupo, QStringLiteral("1º B")));
        save(ui, QStringLiteral("ruleta-uno"));
    }
    {
        UiFixture ui;
        QList<Alumno> list = classList(12);
        list[3].nombres = QStringLiteral("Guadalupe Esperanza"); // a long name, cut on the wheel
        saveAlumnos(list);
        auto* page = new RuletaPage(kGrupo, QStringLiteral("2º A"));
        ui.navigator->push(page);
        save(ui, QStringLiteral("ruleta-reposo"));
        // Both values are taken by the next spin, in that order.
        random->bounds = {2};
        random->uniforms = {0.37};
        page->spin();
        page->spinAnimation()->pause();
        page->spinAnimation()->setCurrentTime(700);
        save(ui, QStringLiteral("ruleta-girando"));
        // Ending the spin and settling lets the page show the winner. The banner's fade is then
        // driven to its end, so the name is fully drawn.
        page->spinAnimation()->setCurrentTime(page->spinAnimation()->duration());
        settle();
        QVariantAnimation* banner = page->banner()->fadeAnimation();
        banner->setCurrentTime(banner->duration());
        save(ui, QStringLiteral("ruleta-ganador"));
        // Removing the winner and excluding two more entries gives the state with excluded names.
        page->removeWinner();
        page->excludeAt(4);
        page->excludeAt(6);
        save(ui, QStringLiteral("ruleta-excluidos"));
        random->uniforms = {0.81};
        page->spin();
        page->spinAnimation()->setCurrentTime(page->spinAnimation()->duration());
        settle();
        // The banner is paused and held at 120 ms to capture its fade-in partway.
        banner->pause();
        banner->setCurrentTime(120);
        save(ui, QStringLiteral("ruleta-ganador-fundido"));
        banner->setCurrentTime(banner->duration());
        // A new spin clears the name: the banner fades out meanwhile.
        page->spin();
        page->spinAnimation()->pause();
        page->spinAnimation()->setCurrentTime(200);
        banner->pause();
        banner->setCurrentTime(150);
        save(ui, QStringLiteral("ruleta-ganador-desvaneciendo"));
        banner->setCurrentTime(banner->duration());
        page->spinAnimation()->setCurrentTime(page->spinAnimation()->duration());
        settle();
        // Each call excludes whatever entry sits at index 0 at that moment.
        for (int i = 0; i < 4; ++i)
            page->excludeAt(0);
        save(ui, QStringLiteral("ruleta-muchos-excluidos"));
    }
}

void caraCruz() {
    // As the logic test shows, a bound of 1 draws heads and 0 draws tails.
    auto random = pinRandom();
    UiFixture ui(QSize(1100, 800));
    auto* page = new CaraCruzPage;
    // The page's result waits for the sound to start, and the quiet output answers at once.
    page->setSoundOutput(std::make_shared<QuietSound>());
    ui.navigator->push(page);
    save(ui, QStringLiteral("moneda-inicio"));
    random->bounds = {1};
    page->flip();
    page->flipAnimation()->pause();
    // Four frames spread along the spin, each saved under its time in milliseconds.
    for (int t : {250, 600, 1100, 1650}) {
        page->flipAnimation()->setCurrentTime(t);
        save(ui, QStringLiteral("moneda-girando-%1").arg(t));
    }
    page->flipAnimation()->setCurrentTime(page->flipAnimation()->duration());
    settle();
    // The bounce starts with the result, so it is paused mid-way for one frame and then ended for
    // the resting "cara" shot.
    page->bounceAnimation()->pause();
    page->bounceAnimation()->setCurrentTime(90);
    save(ui, QStringLiteral("moneda-rebote"));
    page->bounceAnimation()->setCurrentTime(page->bounceAnimation()->duration());
    save(ui, QStringLiteral("moneda-cara"));
    // After the earlier heads, seven tails make 8 tosses: 1 heads (13%) and 7 tails (88%), as the
    // shot's name says.
    for (int i = 0; i < 7; ++i) {
        random->bounds = {0};
        page->flip();
        page->flipAnimation()->setCurrentTime(page->flipAnimation()->duration());
        settle();
    }
    page->bounceAnimation()->setCurrentTime(page->bounceAnimation()->duration());
    save(ui, QStringLiteral("moneda-cruz-1-de-8"));
    // A toss after tails is captured mid-spin, where the page shows heads colours during every
    // spin.
    random->bounds = {1};
    page->flip();
    page->flipAnimation()->pause();
    page->flipAnimation()->setCurrentTime(400);
    save(ui, QStringLiteral("moneda-girando-tras-cruz"));
    page->flipAnimation()->setCurrentTime(page->flipAnimation()->duration());
    settle();
    // Resetting clears the tally, so the stats bar and the reset button go away and the coin shows
    // its question face again.
    page->resetCounters();
    save(ui, QStringLiteral("moneda-reiniciada"));
}

} // namespace

// The widgets need a QApplication, and installLook runs before any page is built. The final wait
// lets posted events run before exit.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installLook();
    equipos();
    ruleta();
    caraCruz();
    wait(10);
    return 0;
}
