// The trimester screen's dialogs and the store writes they lead to: each
// write is caught, runs once its busy state is painted, and closes its
// dialog only when it went through.

#include "pages/trimestre/trimestre_page.h"

#include "pages/trimestre/actividad_dialogs.h"
#include "pages/trimestre/calificacion_dialog.h"
#include "pages/trimestre/trimestre_rasgo_dialog.h"
#include "pages/trimestre/trimestre_look.h"
#include "providers/app_stores.h"
#include "providers/calificacion_provider.h"
#include "providers/evidencia_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "services/platform.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar_host.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace Logic = TrimestreLogic;
namespace Look = TrimestreLook;

namespace {

// Prefixes every log line with "Trimestre:" and the failing step, then the exception text read as
// UTF-8; noquote keeps the text from being wrapped in quotes.
void warn(const char* what, const std::exception& e) {
    qWarning().noquote() << "Trimestre:" << what << QString::fromUtf8(e.what());
}

// Looked up on each call rather than cached, so a deferred write reaches whichever AppStores is
// current when it finally runs.
AppStores& stores() {
    return AppStores::current();
}

// Shared by saveGrade's two failure paths: text that does not parse, and a store write that
// throws.
const QString kCalificacionInvalida = QStringLiteral("Ingresa una calificación válida entre 0 y 10");
const QString kCalificacionNoGuardada = QStringLiteral("No se pudo guardar la calificación.");

} // namespace

// ---------------------------------------------------------------------------
// Activities

void TrimestrePage::showAddEvidenciaDialog(const QString& campo) {
    // When the activities tab is marked as failed in m_fallos, no dialog opens at all.
    if (Logic::pestanaFallida(Logic::Pestana::actividades, m_fallos))
        return;
    // Only active traits of the same formative field can hold the new activity; rasgos keeps the
    // order of rasgosActivos().
    QList<RasgoEvaluacion> rasgos;
    for (const RasgoEvaluacion& r : rasgosActivos())
        if (r.campoFormativo == campo)
            rasgos.append(r);
    // With no trait in this field, a different dialog is shown instead; its configurarRasgos
    // signal switches to tab 1, which is "Rasgos a Evaluar" in TrimestreTabBar's order.
    if (rasgos.isEmpty()) {
        auto* dialog = new SinRasgosDialog(campo, this);
        connect(dialog, &SinRasgosDialog::configurarRasgos, this, [this] { selectTab(1); });
        dialog->open();
        return;
    }
    // The date field starts at the platform clock's current time; the page is the parent, so the
    // dialog is destroyed with the page.
    auto* dialog = new NuevaActividadDialog(campo, rasgos, Platform::clock().now(), this);
    // The lambda holds a QPointer, not the raw pointer, so a dialog destroyed before it confirms
    // reaches crearEvidencia as null instead of dangling.
    QPointer<NuevaActividadDialog> guard(dialog);
    connect(dialog, &FormDialog::confirmar, this, [this, guard] { crearEvidencia(guard); });
    dialog->open();
}

void TrimestrePage::crearEvidencia(QPointer<NuevaActividadDialog> dialog) {
    // The busy check turns a second confirm, made while a write is pending, into a no-op, so the
    // activity is not added twice.
    if (!dialog || dialog->isBusy())
        return;
    const std::optional<QString> nombre = Logic::nombreValido(dialog->nombre());
    // rasgoId is checked against the traits active right now, so a trait removed while the dialog
    // was open also leaves it open with nothing written.
    const QString rasgoId = dialog->rasgoId();
    // An empty name does nothing; the dialog stays open.
    if (!nombre || !rasgoPorId(rasgoId))
        return;
    // The inputs are read before going busy and captured by value, so the deferred write never
    // reads the dialog's fields; the dialog itself is only touched through the QPointer checks.
    const QDateTime fecha = dialog->fecha();
    dialog->setBusy(true);
    afterPaint(dialog, [this, dialog, nombre, rasgoId, fecha] {
        try {
            stores().evidencias().addEvidencia(fecha, m_grupoId, *nombre, rasgoId, m_trimestre);
        } catch (const std::exception& e) {
            warn("new activity", e);
            // After a failure the busy state is cleared and the dialog stays open with its inputs,
            // so the teacher can confirm again.
            if (dialog)
                dialog->setBusy(false);
            return;
        }
        if (dialog)
            dialog->accept();
        // Grades are rescheduled only after a successful add, because the set of activities has
        // changed.
        scheduleCalificaciones();
    });
}

void TrimestrePage::showEditEvidenciaDialog(const QString& evidenciaId) {
    // An id that no longer matches an activity opens nothing.
    const std::optional<Evidencia> evidencia = evidenciaPorId(evidenciaId);
    if (!evidencia)
        return;
    auto* dialog = new RenombrarActividadDialog(evidencia->nombre, this);
    QPointer<RenombrarActividadDialog> guard(dialog);
    connect(dialog, &FormDialog::confirmar, this,
            [this, guard, evidenciaId] { renombrarEvidencia(guard, evidenciaId); });
    dialog->open();
}

void TrimestrePage::renombrarEvidencia(QPointer<RenombrarActividadDialog> dialog, const QString& evidenciaId) {
    if (!dialog || dialog->isBusy())
        return;
    const std::optional<QString> nombre = Logic::nombreValido(dialog->nombre());
    if (!nombre)
        return;
    dialog->setBusy(true);
    afterPaint(dialog, [this, dialog, nombre, evidenciaId] {
        try {
            // The activity is looked up again inside the deferred step, because the list may
            // change between confirm and paint; a missing one is thrown into the same catch, so it
            // is logged and the dialog is released.
            const std::optional<Evidencia> evidencia = evidenciaPorId(evidenciaId);
            if (!evidencia)
                throw std::runtime_error("the activity is no longer listed");
            // Passing std::nullopt for the first field and the new name leaves everything else on
            // the activity as it was.
            stores().evidencias().updateEvidencia(evidencia->copyWith(std::nullopt, *nombre));
        } catch (const std::exception& e) {
            warn("rename activity", e);
            if (dialog)
                dialog->setBusy(false);
            return;
        }
        if (dialog)
            dialog->accept();
    });
}

void TrimestrePage::confirmDeleteEvidencia(const QString& evidenciaId) {
    const std::optional<Evidencia> evidencia = evidenciaPorId(evidenciaId);
    if (!evidencia)
        return;
    auto* dialog = new ConfirmDialog(QStringLiteral("¿Eliminar Actividad?"),
                                     Logic::textoEliminarActividad(evidencia->nombre), QStringLiteral("Eliminar"), this);
    dialog->setObjectName(QStringLiteral("eliminarActividadDialog"));
    QPointer<ConfirmDialog> guard(dialog);
    // confirmed may arrive after the dialog is gone, so the guard is checked before marking it
    // busy.
    connect(dialog, &ConfirmDialog::confirmed, this, [this, guard, evidenciaId] {
        if (!guard)
            return;
        guard->setBusy(true);
        afterPaint(guard, [this, guard, evidenciaId] {
            try {
                const std::optional<Evidencia> actual = evidenciaPorId(evidenciaId);
                if (!actual)
                    throw std::runtime_error("the activity is no longer listed");
                stores().evidencias().deleteEvidencia(*actual);
            } catch (const std::exception& e) {
                warn("delete activity", e);
                if (guard)
                    guard->setBusy(false);
                return;
            }
            // The expanded mark is dropped only after the delete succeeds; a failed delete keeps
            // the row expanded.
            m_expandidas.remove(evidenciaId);
            if (guard)
                guard->accept();
        });
    });
    dialog->open();
}

void TrimestrePage::reasignarEvidencia(const QString& evidenciaId, const QString& rasgoId) {
    // Reassigning opens no dialog and writes at once, with no busy state; both ids must resolve,
    // otherwise nothing happens.
    const std::optional<Evidencia> evidencia = evidenciaPorId(evidenciaId);
    const std::optional<RasgoEvaluacion> rasgo = rasgoPorId(rasgoId);
    if (!evidencia || !rasgo)
        return;
    try {
        // The current trait too: it is stored again all the same.
        stores().evidencias().updateEvidencia(evidencia->copyWith(std::nullopt, std::nullopt, rasgo->id));
    } catch (const std::exception& e) {
        warn("re-assign activity", e);
        return;
    }
    // The confirmation bar shows for 2000 ms, and only when the write went through.
    showMessageBar(this, Logic::textoReasignada(rasgo->nombre), MessageKind::Default, 2000);
    scheduleCalificaciones();
}

void TrimestrePage::setExpanded(const QString& evidenciaId, bool expanded) {
    // m_expandidas is a set: inserting an id twice keeps one entry, and removing an absent id does
    // nothing.
    if (expanded)
        m_expandidas.insert(evidenciaId);
    else
        m_expandidas.remove(evidenciaId);
}

// ---------------------------------------------------------------------------
// Grades

void TrimestrePage::showGradeInput(const QString& evidenciaId, const QString& alumnoId) {
    // If the grades table failed to load, no grade dialog opens.
    if (Logic::tablaCalificacionesFallida(m_fallos))
        return;
    const std::optional<Evidencia> evidencia = evidenciaPorId(evidenciaId);
    const std::optional<Alumno> alumno = alumnoPorId(alumnoId);
    if (!evidencia || !alumno)
        return;
    // The stored grade is looked up by activity, then student; with none, the dialog starts empty.
    std::optional<double> actual;
    if (const std::optional<Calificacion> c = calificaciones().value(evidenciaId, alumnoId))
        actual = c->valor;
    auto* dialog = new CalificacionDialog(alumno->nombreCompleto(), evidencia->nombre, actual, this);
    QPointer<CalificacionDialog> guard(dialog);
    connect(dialog, &FormDialog::confirmar, this,
            [this, guard, evidenciaId, alumnoId] { saveGrade(guard, evidenciaId, alumnoId); });
    dialog->open();
}

void TrimestrePage::saveGrade(QPointer<CalificacionDialog> dialog, const QString& evidenciaId,
                              const QString& alumnoId) {
    if (!dialog || dialog->isBusy())
        return;
    // Unparseable text shows a 4000 ms error bar and leaves the dialog open and not busy.
    const std::optional<double> valor = Promedios::leerCalificacion(dialog->texto());
    if (!valor) {
        showMessageBar(this, kCalificacionInvalida, MessageKind::Error, 4000);
        return;
    }
    dialog->setBusy(true);
    afterPaint(dialog, [this, dialog, evidenciaId, alumnoId, valor] {
        try {
            // setCalificacion takes the student first and the activity second, the reverse of this
            // method's parameters.
            stores().calificaciones().setCalificacion(alumnoId, evidenciaId, *valor);
        } catch (const std::exception& e) {
            // The dialog stays with what the teacher typed.
            warn("grade", e);
            if (dialog)
                dialog->setBusy(false);
            // Unlike the other writes in this file, a failed grade write also shows an error bar
            // to the user.
            showMessageBar(this, kCalificacionNoGuardada, MessageKind::Error, 4000);
            return;
        }
        if (dialog)
            dialog->accept();
    });
}

// ---------------------------------------------------------------------------
// Traits

void TrimestrePage::showAddRasgoDialog(const QString& campo) {
    // If the traits failed to load, no new-trait dialog opens.
    if (m_fallos.rasgos)
        return;
    // New mode starts with an empty name and a weight of 0; the colour comes from the formative
    // field.
    auto* dialog = new TrimestreRasgoDialog(TrimestreRasgoDialog::Modo::nuevo, Look::campoColor(campo), {}, 0, this);
    QPointer<TrimestreRasgoDialog> guard(dialog);
    connect(dialog, &FormDialog::confirmar, this, [this, guard, campo] { guardarRasgo(guard, campo, {}); });
    dialog->open();
}

void TrimestrePage::showEditRasgoDialog(const QString& rasgoId) {
    const std::optional<RasgoEvaluacion> rasgo = rasgoPorId(rasgoId);
    if (!rasgo)
        return;
    auto* dialog = new TrimestreRasgoDialog(TrimestreRasgoDialog::Modo::editar, Look::campoColor(rasgo->campoFormativo), rasgo->nombre,
                                   rasgo->porcentaje, this);
    QPointer<TrimestreRasgoDialog> guard(dialog);
    // The field is copied out of the optional before the lambda, which must not capture the local
    // rasgo.
    const QString campo = rasgo->campoFormativo;
    connect(dialog, &FormDialog::confirmar, this, [this, guard, campo, rasgoId] { guardarRasgo(guard, campo, rasgoId); });
    dialog->open();
}

void TrimestrePage::guardarRasgo(QPointer<TrimestreRasgoDialog> dialog, const QString& campo, const QString& rasgoId) {
    if (!dialog || dialog->isBusy())
        return;
    // Whether to add or update is decided by the dialog's mode, not by whether rasgoId is empty.
    const bool nuevo = dialog->modo() == TrimestreRasgoDialog::Modo::nuevo;
    const std::optional<Logic::RasgoEntrada> entrada = Logic::leerRasgo(dialog->nombre(), dialog->porcentaje());
    if (!entrada) {
        // The error wording depends on the mode; only new mode spells out the 1 to 100 range.
        showMessageBar(this,
                       nuevo ? QStringLiteral("Ingresa un nombre y un porcentaje válido entre 1 y 100")
                             : QStringLiteral("Ingresa datos válidos"),
                       MessageKind::Error, 4000);
        return;
    }
    dialog->setBusy(true);
    afterPaint(dialog, [this, dialog, campo, rasgoId, nuevo, entrada] {
        try {
            if (nuevo) {
                stores().rasgos().addRasgo(m_grupoId, campo, entrada->nombre, entrada->porcentaje);
            } else {
                // Looked up again at write time; a trait no longer active is thrown into the
                // catch, so the dialog stays open.
                const std::optional<RasgoEvaluacion> rasgo = rasgoPorId(rasgoId);
                if (!rasgo)
                    throw std::runtime_error("the trait is no longer active");
                stores().rasgos().updateRasgo(rasgo->copyWith(entrada->nombre, entrada->porcentaje));
            }
        } catch (const std::exception& e) {
            warn("trait", e);
            if (dialog)
                dialog->setBusy(false);
            return;
        }
        if (dialog)
            dialog->accept();
        // Only an edit reschedules grades; creating a trait does not.
        if (!nuevo)
            scheduleCalificaciones();
    });
}

void TrimestrePage::confirmDeleteRasgo(const QString& rasgoId) {
    const std::optional<RasgoEvaluacion> rasgo = rasgoPorId(rasgoId);
    if (!rasgo)
        return;
    auto* dialog = new ConfirmDialog(QStringLiteral("¿Eliminar Rasgo?"), Logic::textoEliminarRasgo(rasgo->nombre),
                                     QStringLiteral("Eliminar"), this);
    dialog->setObjectName(QStringLiteral("eliminarRasgoDialog"));
    QPointer<ConfirmDialog> guard(dialog);
    // Follows the same flow as deleting an activity, but leaves m_expandidas untouched and does
    // not reschedule grades.
    connect(dialog, &ConfirmDialog::confirmed, this, [this, guard, rasgoId] {
        if (!guard)
            return;
        guard->setBusy(true);
        afterPaint(guard, [this, guard, rasgoId] {
            try {
                const std::optional<RasgoEvaluacion> actual = rasgoPorId(rasgoId);
                if (!actual)
                    throw std::runtime_error("the trait is no longer active");
                stores().rasgos().deleteRasgo(*actual);
            } catch (const std::exception& e) {
                warn("delete trait", e);
                if (guard)
                    guard->setBusy(false);
                return;
            }
            if (guard)
                guard->accept();
        });
    });
    dialog->open();
}
