// Renders the schools screen offscreen in its states, and each form in add
// and edit mode with its messages, for a look by eye:
//   QT_QPA_PLATFORM=offscreen centros_shots
// The pictures land in /tmp/centros-shots/*.png.

#include "pages/centros/records_test_support.h"

#include "pages/centros/centros_trabajo_page.h"
#include "pages/centros/escuela_detalle_page.h"
#include "pages/centros/grupo_detalle_page.h"
#include "pages/centros/record_forms.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_text_area.h"
#include "widgets/outlined_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

using namespace rectest;

namespace {

// Spins a local event loop until the single-shot timer quits it. Queued events and repaints are
// therefore processed during the pause, unlike with a blocking sleep.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Creates the shots folder under the temp directory when it is missing. It then settles and waits
// 120 ms more before grabbing the widget's own rendering, which also works offscreen. A rerun
// overwrites files of the same name.
void save(QWidget* w, const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("centros-shots"));
    QDir().mkpath(dir);
    settle();
    wait(120);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The records that later steps select or open directly.
struct Seed {
    CentroTrabajo uno, dos;
    Grupo grupo;
    Alumno alumno;
};

// The first school gets a long name and a code, the second gets neither a code nor groups, and a
// third has tag-like markup in its name. Students alternate by index: even ones are Luis and
// Masculino, odd ones María José and Femenino. Aguilar, at index 0, is kept.
Seed seed() {
    Seed s;
    s.uno = addCentro(QStringLiteral("Telesecundaria Benito Juárez García de la Península"), QStringLiteral("23DTV0001K"));
    s.dos = addCentro(QStringLiteral("Telesecundaria Lázaro Cárdenas"));
    addCentro(QStringLiteral("<b>Escuela</b> con etiquetas"));
    s.grupo = addGrupo(s.uno, QStringLiteral("1º"), QStringLiteral("A"));
    addGrupo(s.uno, QStringLiteral("Segundo grado"), QStringLiteral("B"), QStringLiteral("2025-2026"));
    const QStringList apellidos{QStringLiteral("Aguilar"), QStringLiteral("Balam"), QStringLiteral("Canul"),
                                QStringLiteral("Dzul")};
    for (int i = 0; i < apellidos.size(); ++i) {
        Alumno a = addAlumno(s.grupo, apellidos.at(i), i % 2 ? QStringLiteral("María José") : QStringLiteral("Luis"),
                             i % 2 ? QStringLiteral("Femenino") : QStringLiteral("Masculino"));
        if (i == 0)
            s.alumno = a;
    }
    return s;
}

} // namespace

// Two scopes give each case its own Fixture, whose destructor deletes leftover dialogs and resets
// Platform before the next case starts. Within the first scope, each shot depends on the page
// state the earlier steps left.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installLook();

    {
        Fixture f;
        const Seed s = seed();
        auto* page = new CentrosTrabajoPage;
        f.navigator->push(page);
        save(&f.window, QStringLiteral("centros-prompt"));
        page->selectCentro(s.uno);
        save(&f.window, QStringLiteral("centros-escuela"));
        page->selectGrupo(s.grupo);
        save(&f.window, QStringLiteral("centros-grupo-alumnos"));
        // Index 1 is the group's second tab, saved as the rasgos shot.
        page->grupoPanel()->tabs()->setCurrentIndex(1);
        save(&f.window, QStringLiteral("centros-grupo-rasgos"));
        page->backToGrupos();
        page->selectCentro(s.dos);
        save(&f.window, QStringLiteral("centros-escuela-sin-grupos"));

        // Reselecting the first school makes the delete confirmation and the settings dialog refer
        // to it.
        page->selectCentro(s.uno);
        settle();
        ConfirmDialog* confirm = page->escuelaPanel()->confirmDeleteCentro();
        save(confirm, QStringLiteral("centros-confirm-escuela"));
        confirm->reject();

        QDialog* d = page->openAddCentro();
        save(d, QStringLiteral("form-escuela-add"));
        auto* form = d->findChild<RecordFormPage*>();
        // By CentrosLogic's rules, Ab is under the name's minimum length and sixteen digits exceed
        // the code's fifteen. guardar below therefore leaves both messages on screen.
        qobject_cast<OutlinedTextField*>(form->field(QStringLiteral("nombre")))->lineEdit()->setText(QStringLiteral("Ab"));
        qobject_cast<OutlinedTextField*>(form->field(QStringLiteral("clave")))->lineEdit()->setText(QStringLiteral("1234567890123456"));
        form->guardar();
        save(d, QStringLiteral("form-escuela-errors"));
        d->reject();
        d = page->escuelaPanel()->openAjustes();
        save(d, QStringLiteral("form-escuela-edit"));
        d->reject();

        // As it opens: the focus on the grade, still unchosen.
        d = page->escuelaPanel()->openAddGrupo();
        save(d, QStringLiteral("form-grupo-add"));
        d->reject();
        // A fresh dialog saved untouched, so every required choice shows its message.
        d = page->escuelaPanel()->openAddGrupo();
        d->findChild<RecordFormPage*>()->guardar();
        save(d, QStringLiteral("form-grupo-errors"));
        d->reject();
        // The seeded group's grade 1º is not one of the list items, so this shot shows the form
        // holding a stored value outside them.
        d = page->escuelaPanel()->openEditGrupo(s.grupo);
        save(d, QStringLiteral("form-grupo-edit-demo"));
        d->reject();

        page->selectGrupo(s.grupo);
        settle();
        d = page->grupoPanel()->openAddAlumno();
        d->findChild<RecordFormPage*>()->guardar();
        save(d, QStringLiteral("form-alumno-errors"));
        d->reject();
        d = page->grupoPanel()->openEditAlumno(s.alumno);
        save(d, QStringLiteral("form-alumno-edit"));
        d->reject();
        // The notes, two lines tall, holding three lines (the third scrolls).
        d = page->grupoPanel()->openEditAlumno(s.alumno);
        {
            RecordFormPage* form = d->findChild<RecordFormPage*>();
            auto* notas = qobject_cast<OutlinedTextArea*>(form->field(QStringLiteral("observaciones")));
            notas->setText(QStringLiteral("Usa lentes\nSe sienta adelante\nAlergia al polen"));
            settle();
            // Scrolls the form to its end, when it has a scroll area, so the bottom of the form is
            // in the shot.
            if (auto* scroll = form->findChild<QScrollArea*>())
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
        save(d, QStringLiteral("form-alumno-notas"));
        d->reject();
        settle();
    }
    {
        Fixture f;
        auto* page = new CentrosTrabajoPage;
        f.navigator->push(page);
        // Nothing is seeded here, so the page has no schools to list.
        save(&f.window, QStringLiteral("centros-sin-escuelas"));
    }
    // main never calls app.exec(), so it ends as soon as the last picture is written.
    return 0;
}
