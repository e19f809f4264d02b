// Renders the export dialog offscreen in its main states, so its look can
// be checked by eye against what it should show:
//   QT_QPA_PLATFORM=offscreen exportacion_shots
// The pictures land in /tmp/exportacion-shots/exportacion-*.png.

#include "pages/exportacion/exportacion_test_support.h"

#include "widgets/busy_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace exporttest;

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString shotDir() {
    return QDir::temp().filePath(QStringLiteral("exportacion-shots"));
}

// The whole dialog, its scrolled content unrolled to full height.
void save(ExportRegistroModal* dlg, const QString& name) {
    QDir().mkpath(shotDir());
    auto* scroll = dlg->findChild<QScrollArea*>(QStringLiteral("exportScroll"));
    const int full = scroll->widget()->sizeHint().height() + dlg->height() - scroll->viewport()->height();
    dlg->resize(dlg->width(), full);
    settle();
    wait(300); // the cards' 200 ms fade
    dlg->grab().save(QDir(shotDir()).filePath(QStringLiteral("exportacion-") + name + QStringLiteral(".png")));
    dlg->resize(dlg->width(), 760);
    settle();
}

void toggle(ExportRegistroModal* dlg, const char* name) {
    dlg->findChild<ExportSectionCard*>(QString::fromLatin1(name))->checkBox()->click();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installLook();
    {
        UiFixture ui(QSize(900, 900));
        seedEscuela();
        auto* dlg = new ExportRegistroModal(QStringLiteral("g1"), QStringLiteral("2° B - 2024-2025"), 2, &ui.window);
        dlg->open();
        settle();
        save(dlg, QStringLiteral("1-initial"));

        toggle(dlg, "seccionAsistencia");
        toggle(dlg, "seccionEvaluacion");
        dlg->findChild<QRadioButton*>(QStringLiteral("formatoPdf"))->click();
        dlg->chooseFolder(QStringLiteral("/home/maestra/Documentos/Registros del ciclo escolar 2024-2025/Segundo grado"));
        save(dlg, QStringLiteral("2-students-only-pdf"));

        toggle(dlg, "seccionAlumnos");
        save(dlg, QStringLiteral("3-nothing-checked"));

        toggle(dlg, "seccionAlumnos");
        // A real export, caught the moment it starts (before its work runs).
        QTemporaryDir out;
        dlg->chooseFolder(out.path());
        ExportRegistroModal::setFolderOpener([](const QUrl&) {});
        dlg->findChild<BusyButton*>(QStringLiteral("guardarReporteButton"))->click();
        dlg->grab().save(QDir(shotDir()).filePath(QStringLiteral("exportacion-4-generating.png")));
        QPointer<ExportRegistroModal> guard(dlg);
        synctest::spinUntil([&] { return !guard; }, 30000);
        settle();
        ui.window.grab().save(QDir(shotDir()).filePath(QStringLiteral("exportacion-5-done.png")));
    }
    return 0;
}
