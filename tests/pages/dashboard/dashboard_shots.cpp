// Renders the dashboard offscreen in its main cases, so its look can be
// checked by eye against what it should show:
//   QT_QPA_PLATFORM=offscreen dashboard_shots
// The pictures land in /tmp/dashboard-shots/dashboard-*.png.

#include "pages/dashboard/quick_roll_call_dialog.h"
#include "pages/dashboard/suspend_dialog.h"
#include "pages/dashboard/dashboard_page.h"
#include "providers/app_stores.h"
#include "providers/calendario_provider.h"
#include "pages/dashboard/dashboard_test_support.h"
#include "widgets/outlined_text_field.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

using namespace dashtest;

namespace {

const QDate kToday(2025, 3, 12); // a Wednesday

// Runs a local event loop for ms milliseconds, so timers and animations advance before a grab.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString shotDir() {
    return QDir::temp().filePath(QStringLiteral("dashboard-shots"));
}

// The window, dimmed under its open dialog, with the dialog drawn where it
// stands over it.
void saveOver(QWidget* window, QDialog* dialog, const QString& name) {
    // The dialog is a window of its own, so a grab of the main window leaves it out. It is drawn
    // on top at its offset within the window: a window at (100,50) and a dialog at (400,250) put
    // the dialog at (300,200).
    QImage image = window->grab().toImage();
    QPainter p(&image);
    p.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
    p.end();
    // Creates the folder when it is missing. The file format follows the ".png" suffix.
    QDir().mkpath(shotDir());
    image.save(QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

void saveWidget(QWidget* w, const QString& name) {
    QDir().mkpath(shotDir());
    w->grab().save(QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

// A group with a dozen students and marks on Monday and Tuesday.
Grupo grupoConAlumnos(const CentroTrabajo& centro, const QString& letra) {
    const Grupo grupo = addGrupo(centro, QStringLiteral("2º"), letra);
    const QStringList apellidos{QStringLiteral("Aguilar"), QStringLiteral("Balam"), QStringLiteral("Canul"),
                                QStringLiteral("Dzul"),    QStringLiteral("Ek"),    QStringLiteral("Flores"),
                                QStringLiteral("Góngora"), QStringLiteral("Herrera"), QStringLiteral("Itzá"),
                                QStringLiteral("Jiménez"), QStringLiteral("Kú"),    QStringLiteral("López")};
    QList<Alumno> alumnos;
    // Even indices get "Luis" and odd ones "María José", so six of each gender.
    for (int i = 0; i < apellidos.size(); ++i)
        alumnos.append(addAlumno(grupo, apellidos.at(i), i % 2 ? QStringLiteral("María José") : QStringLiteral("Luis"),
                                 i % 2 ? QStringLiteral("Femenino") : QStringLiteral("Masculino")));
    QList<Asistencia> marks;
    for (int i = 0; i < alumnos.size(); ++i) {
        // Monday 10 March: 11 present, and index 3 absent.
        marks.append(mark(grupo, alumnos.at(i), QDate(2025, 3, 10),
                          i == 3 ? EstadoAsistencia::falta : EstadoAsistencia::presente));
        // Tuesday 11 March: indices 0–2 absent, 3–4 late, 5–11 present, that is 3, 2 and 7.
        marks.append(mark(grupo, alumnos.at(i), QDate(2025, 3, 11),
                          i < 3 ? EstadoAsistencia::falta : (i < 5 ? EstadoAsistencia::retardo : EstadoAsistencia::presente)));
        // Today only the first 8 students have marks: 7 present and index 2 late. The other 4 stay
        // unmarked.
        if (i < 8)
            marks.append(mark(grupo, alumnos.at(i), kToday,
                              i == 2 ? EstadoAsistencia::retardo : EstadoAsistencia::presente));
    }
    saveMarks(marks);
    return grupo;
}

// Each shot gets a fresh fixture and window of width×1000. Today is pinned before seeding and
// opening, so the dashboard opens on kToday. The optional after step runs once the first load is
// done, and the 150 ms wait lets drawing finish before the grab.
void render(const QString& name, int width, void (*seed)(), void (*after)(DashboardPage*) = nullptr) {
    UiFixture ui(QSize(width, 1000));
    pinToday(kToday);
    seed();
    DashboardPage* page = openDashboard(ui);
    if (after)
        after(page);
    settle();
    wait(150);
    saveWidget(&ui.window, name);
}

void seedOne() {
    const CentroTrabajo c = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    grupoConAlumnos(c, QStringLiteral("A"));
}

// Two schools and three groups, of which only the first has students and marks.
void seedSeveral() {
    const CentroTrabajo c1 = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    const CentroTrabajo c2 = addCentro(QStringLiteral("Telesecundaria Lázaro Cárdenas"));
    grupoConAlumnos(c1, QStringLiteral("A"));
    addGrupo(c1, QStringLiteral("3º"), QStringLiteral("B"));
    addGrupo(c2, QStringLiteral("1º"), QStringLiteral("A"));
}

// The first school has no groups; the second has one group without students.
void seedSchoolWithoutGroups() {
    addCentro(QStringLiteral("Telesecundaria Sin Grupos"));
    const CentroTrabajo c2 = addCentro(QStringLiteral("Telesecundaria Lázaro Cárdenas"));
    addGrupo(c2, QStringLiteral("1º"), QStringLiteral("A"));
}

void seedNoGroups() {
    addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
}

void seedEmptyGroup() {
    const CentroTrabajo c = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    addGrupo(c, QStringLiteral("1º"), QStringLiteral("C"));
}

void suspendTuesday(DashboardPage* page) {
    // Selects 13 March, the day after kToday, then suspends it with a reason through the dialog's
    // own save.
    page->selectDay(QDate(2025, 3, 13));
    settle();
    SuspendDialog* dialog = page->showSuspenderClaseModal();
    dialog->reasonField()->lineEdit()->setText(QStringLiteral("Lluvia intensa"));
    dialog->guardar();
    settle();
}

void weekend(DashboardPage* page) {
    // Selects Saturday 15 March, then moves the strip one week forward.
    page->selectDay(QDate(2025, 3, 15));
    page->moveWeek(1);
}

} // namespace

int main(int argc, char** argv) {
    // Widgets need a QApplication. The look is installed once for every shot.
    QApplication app(argc, argv);
    installLook();

    render(QStringLiteral("dashboard-one-1100"), 1100, seedOne);
    render(QStringLiteral("dashboard-one-1400"), 1400, seedOne);
    render(QStringLiteral("dashboard-several-1100"), 1100, seedSeveral);
    render(QStringLiteral("dashboard-several-1400"), 1400, seedSeveral);
    render(QStringLiteral("dashboard-school-without-groups-1100"), 1100, seedSchoolWithoutGroups);
    render(QStringLiteral("dashboard-no-groups-1100"), 1100, seedNoGroups);
    render(QStringLiteral("dashboard-no-groups-1400"), 1400, seedNoGroups);
    render(QStringLiteral("dashboard-empty-group-1100"), 1100, seedEmptyGroup);
    render(QStringLiteral("dashboard-suspended-1100"), 1100, seedOne, suspendTuesday);
    render(QStringLiteral("dashboard-weekend-1100"), 1100, seedOne, weekend);

    {
        // Both dialogs are opened on one page. Each is saved alone and over the page, then
        // rejected before the next one opens.
        UiFixture ui(QSize(1100, 1000));
        pinToday(kToday);
        seedOne();
        DashboardPage* page = openDashboard(ui);
        QuickRollCallDialog* roll = page->showTomarAsistenciaModal();
        wait(150);
        saveWidget(roll, QStringLiteral("dashboard-roll-call"));
        saveOver(&ui.window, roll, QStringLiteral("dashboard-roll-call-over-page"));
        roll->reject();
        SuspendDialog* suspend = page->showSuspenderClaseModal();
        suspend->reasonField()->lineEdit()->setText(QStringLiteral("Junta de padres"));
        wait(150);
        saveWidget(suspend, QStringLiteral("dashboard-suspend-dialog"));
        saveOver(&ui.window, suspend, QStringLiteral("dashboard-suspend-over-page"));
        suspend->reject();
        settle();
    }
    {
        // Loading: the first frame, before the first load ran.
        UiFixture ui(QSize(1100, 700));
        pinToday(kToday);
        seedOne();
        // Pushed without openDashboard's wait and grabbed at once, so the shot shows the page
        // before its load. settle() then runs the pending load before ui goes out of scope.
        auto* page = new DashboardPage;
        ui.navigator->push(page);
        saveWidget(&ui.window, QStringLiteral("dashboard-loading"));
        settle();
    }
    return 0;
}
