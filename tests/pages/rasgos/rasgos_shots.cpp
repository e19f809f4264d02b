// Renders the evaluation-traits matrix offscreen with sums below, at and
// above 100, and its dialogs, for a look by eye:
//   QT_QPA_PLATFORM=offscreen rasgos_shots
// The pictures land in /tmp/rasgos-shots/*.png.

#include "pages/centros/records_test_support.h"

#include "pages/rasgos/rasgos_evaluacion_tab_view.h"
#include "providers/campos_formativos.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

using namespace rectest;

namespace {

// Runs a nested event loop for `ms` milliseconds, so timers and queued events get processed before
// a picture is taken.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The folder rasgos-shots under the system temp directory is created on first use. settle() and a
// 120 ms pause run before grab(), so the picture shows the finished layout.
void save(QWidget* w, const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("rasgos-shots"));
    QDir().mkpath(dir);
    settle();
    wait(120);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installLook();
    {
        // The fixture is 900 by 1500, tall enough for the matrix to fit in one picture.
        Fixture f(QSize(900, 1500));
        const QString grupo = QStringLiteral("g1");
        const QStringList campos = camposFormativos();
        QList<RasgoEvaluacion> list;
        // The sums differ per field. The first field is 50 + 50 = 100, the second is 60 + 50 =
        // 110, and the third has 40 alone. The fifth holds 2000000000 twice, a total of
        // 4000000000, which is past the 32-bit int range.
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(0), QStringLiteral("Conocimientos Evaluados (Examen)"), 50));
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(0), QStringLiteral("Proyectos y Tareas"), 50));
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(1), QStringLiteral("Examen"), 60));
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(1), QStringLiteral("<i>Tareas</i>"), 50));
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(2), QStringLiteral("Participación"), 40));
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(4), QStringLiteral("Oral"), 2000000000));
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(4), QStringLiteral("Escrito"), 2000000000));
        // "De lo Humano y lo Comunitario" has none but a deleted one.
        list.append(RasgoEvaluacion(newId(), grupo, campos.at(3), QStringLiteral("Borrado"), 100,
                                    QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
        // The traits are saved before the view is created, so its first load finds them.
        LocalRasgoEvaluacionRepository().saveRasgos(list);
        auto* view = new RasgosEvaluacionTabView(grupo);
        f.navigator->push(view);
        save(&f.window, QStringLiteral("rasgos-matriz"));

        // The third field's only trait weighs 40, so this dialog starts from that sum.
        RasgoDialog* add = view->showAddDialog(campos.at(2));
        save(add, QStringLiteral("rasgos-add"));
        // A blank name and a negative weight both fail the form rules, so submit() leaves the
        // dialog open with both errors shown.
        add->nombreField()->lineEdit()->setText(QStringLiteral("   "));
        add->porcentajeField()->lineEdit()->setText(QStringLiteral("-5"));
        add->submit();
        save(add, QStringLiteral("rasgos-add-errors"));
        // 60 plus the existing 40 makes exactly 100, so this submit completes the field and the
        // next window picture catches the completion notice.
        add->nombreField()->lineEdit()->setText(QStringLiteral("Proyecto"));
        add->porcentajeField()->lineEdit()->setText(QStringLiteral("60"));
        add->submit();
        save(&f.window, QStringLiteral("rasgos-completed-notice"));

        // list.at(2) is the second field's "Examen" at 60. Its edit and remove dialogs are only
        // pictured and then rejected, so nothing is written.
        RasgoEvaluacion examen = list.at(2);
        RasgoDialog* edit = view->showEditDialog(examen);
        save(edit, QStringLiteral("rasgos-edit"));
        edit->reject();
        ConfirmDialog* remove = view->confirmDelete(examen);
        save(remove, QStringLiteral("rasgos-remove"));
        remove->reject();
        settle();
    }
    {
        Fixture f(QSize(900, 900));
        // Unparseable text is stored under the group's traits key, so the view's load fails and
        // its load-failed state is pictured.
        f.store(QStringLiteral("rasgos_evaluacion_g2"), QStringLiteral("{roto"));
        auto* view = new RasgosEvaluacionTabView(QStringLiteral("g2"));
        f.navigator->push(view);
        save(&f.window, QStringLiteral("rasgos-load-failed"));
    }
    return 0;
}
