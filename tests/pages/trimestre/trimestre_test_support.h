/*
 * Gives the trimester screen's tests one shared set of helpers. The record helpers build each
 * model with a fresh id from newId and write it at once through a newly constructed local
 * repository. Each returns the value it wrote, so a test can refer to its id. openTrimestre then
 * pushes the page onto the fixture's navigator and waits for its load, so data must be written
 * before the page opens: an open page shows later records only after it reloads. The lookup
 * helpers see only widgets visible to the given root, and a null root gives an empty result, so
 * lookups can be chained.
 */
#pragma once

// What the trimester screen's tests and renders share: the app's look, a
// record written through the real repositories, a pinned "today", the
// screen opened in a window with its stores, and ways to find and read
// what it shows.

#include "fixtures/screen_support.h"
#include "fixtures/sync/await_task.h"
#include "fixtures/ui_fixture.h"

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "pages/trimestre/trimestre_look.h"
#include "pages/trimestre/trimestre_page.h"
#include "providers/app_theme_data.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_grupo_repository.h"
#include "repositories/local_rasgo_evaluacion_repository.h"
#include "services/platform.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/eliding_label.h"
#include "widgets/message_bar_host.h"
#include "widgets/pill.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QTime>

#include <memory>

namespace tritest {

using screentest::addAlumno;
using screentest::click;
using screentest::installLook;
using screentest::mark;
using screentest::newId;
using screentest::pinToday;
using screentest::saveMarks;

// Exact field names, accents included; fields are matched by equal strings, so the logic tests
// show that lowercase "lenguajes" gets the generic "Campo" look.
inline const QString kLenguajes = QStringLiteral("Lenguajes");
inline const QString kSaberes = QStringLiteral("Saberes y Pensamiento Científico");
inline const QString kEtica = QStringLiteral("Ética, Naturaleza y Sociedades");
inline const QString kHumano = QStringLiteral("De lo Humano y lo Comunitario");
inline const QString kIngles = QStringLiteral("Inglés");

// Each call makes a new work centre and a new group, both with fresh ids, so groups from two calls
// never share a centre; the school year is always the same.
inline Grupo addGrupo(const QString& grado = QStringLiteral("2º"), const QString& letra = QStringLiteral("A")) {
    CentroTrabajo centro(newId(), QStringLiteral("Telesecundaria Benito Juárez"));
    LocalCentroTrabajoRepository().addCentro(centro);
    Grupo grupo(newId(), centro.id, grado, letra, QStringLiteral("2024-2025"));
    LocalGrupoRepository().addGrupo(grupo);
    return grupo;
}

// Only builds the trait with a fresh id; nothing is stored until the list goes through saveRasgos.
inline RasgoEvaluacion rasgo(const Grupo& grupo, const QString& campo, const QString& nombre, int porcentaje) {
    return RasgoEvaluacion(newId(), grupo.id, campo, nombre, porcentaje);
}

// Stores the group's whole list of traits.
inline void saveRasgos(const QList<RasgoEvaluacion>& rasgos) {
    LocalRasgoEvaluacionRepository().saveRasgos(rasgos);
}

// The time is fixed at 09:00, so only the date varies between activities. The trimester defaults
// to 1, so the page tests, which open trimester 2, pass 2 explicitly.
inline Evidencia addEvidencia(const Grupo& grupo, const RasgoEvaluacion& rasgo, const QString& nombre,
                              const QDate& fecha, int trimestre = 1) {
    Evidencia e(newId(), rasgo.id, grupo.id, trimestre, nombre, std::nullopt, QDateTime(fecha, QTime(9, 0)));
    LocalEvidenciaRepository().saveEvidencia(e);
    return e;
}

// Writes straight to the repository: a page that is already open sees the grade only after it
// reloads.
inline Calificacion addCalificacion(const Evidencia& evidencia, const Alumno& alumno, double valor) {
    Calificacion c(newId(), evidencia.id, alumno.id, valor);
    LocalCalificacionRepository().saveCalificacion(c);
    return c;
}

// Reads back from the repository, not from the page's stores, so a test checks what was really
// written.
inline QList<Calificacion> storedGrades(const Evidencia& evidencia) {
    return LocalCalificacionRepository().getCalificacionesPorEvidencias({evidencia.id});
}

// Turns the event loop until nothing deferred is left.
inline void settle() {
    screentest::settle(8);
}

// Waits up to waits::kMs for the page's load to finish, then settles so that deferred work queued
// by the load also runs before the test looks.
inline TrimestrePage* openTrimestre(UiFixture& ui, const Grupo& grupo, int trimestre = 1) {
    auto* page = new TrimestrePage(grupo.id, grupo.nombreGenerado(), trimestre);
    ui.navigator->push(page);
    synctest::spinUntil([page] { return page->isLoadFinished(); }, waits::kMs);
    settle();
    return page;
}

// The visible widgets of that name and type under `root`, in creation order.
template <typename T = QWidget> QList<T*> all(QWidget* root, const QString& objectName) {
    // findChildren searches all descendants; the isVisibleTo filter drops hidden ones, such as the
    // grade boxes of a closed row.
    QList<T*> shown;
    if (!root)
        return shown;
    for (T* w : root->findChildren<T*>(objectName))
        if (w->isVisibleTo(root))
            shown.append(w);
    return shown;
}

// First visible match or nullptr, so child(child(a, x), y) gives nullptr instead of crashing when
// x is missing.
template <typename T = QWidget> T* child(QWidget* root, const QString& objectName) {
    const QList<T*> found = all<T>(root, objectName);
    return found.isEmpty() ? nullptr : found.first();
}

// The card of a formative field on the activities or traits tab.
inline QWidget* campoCard(QWidget* root, const QString& cardName, const QString& campo) {
    // Cards carry their field in the "campo" property, compared as an exact string.
    for (QWidget* w : all(root, cardName))
        if (w->property("campo").toString() == campo)
            return w;
    return nullptr;
}

// Tries QLabel, then ElidingLabel, then Pill, and returns the first visible match of the first
// type that has one. An ElidingLabel gives its whole text, not the cut one. The result is an empty
// string when nothing matches.
inline QString text(QWidget* root, const QString& objectName) {
    if (auto* label = child<QLabel>(root, objectName))
        return label->text();
    if (auto* elided = child<ElidingLabel>(root, objectName))
        return elided->fullText();
    if (auto* pill = child<Pill>(root, objectName))
        return pill->text();
    return {};
}

inline QStringList texts(QWidget* root, const QString& objectName) {
    QStringList out;
    // ElidingLabel is checked before QLabel so a cut label yields its whole text; widgets of any
    // other type are skipped, so the list can be shorter than what all() returns.
    for (QWidget* w : all(root, objectName)) {
        if (auto* elided = qobject_cast<ElidingLabel*>(w))
            out << elided->fullText();
        else if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        else if (auto* pill = qobject_cast<Pill*>(w))
            out << pill->text();
    }
    return out;
}

inline QString barText(UiFixture& ui) {
    // Empty both when the window has no message host and when no bar is showing, so tests assert
    // that no message appeared by comparing with QString().
    auto* host = MessageBarHost::of(&ui.window);
    return host && host->currentBar() ? host->currentText() : QString();
}

// The dialog of that type on screen, if any.
template <typename T> T* openDialog() {
    // Scans every top-level widget and returns the first visible one of type T; a dialog that was
    // closed but not yet deleted is not returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace tritest
