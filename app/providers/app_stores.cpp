/*
 * Holds the lazily made stores of one root. The most recently built AppStores registers itself in
 * a function-static QPointer, which current() hands out or throws on. Each accessor creates its
 * provider on first use, with a new repository and this object as parent, so the providers are
 * deleted with it. The slots are QPointers, so a provider deleted elsewhere reads as null and is
 * made afresh on the next call.
 */
#include "app_stores.h"

#include "providers/alumno_provider.h"
#include "providers/asistencia_provider.h"
#include "providers/calendario_provider.h"
#include "providers/calificacion_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/evidencia_provider.h"
#include "providers/grupo_provider.h"
#include "providers/rasgo_evaluacion_provider.h"
#include "providers/theme_provider.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_calendario_repository.h"
#include "repositories/local_calificacion_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_grupo_repository.h"
#include "repositories/local_rasgo_evaluacion_repository.h"

#include <stdexcept>

namespace {
// A function-local static is created on first use. The QPointer also turns null by itself when the
// registered AppStores is destroyed.
QPointer<AppStores>& currentStores() {
    static QPointer<AppStores> stores;
    return stores;
}

// Store must take a std::unique_ptr<Repository> and a QObject parent. The slot is filled only when
// null, so repeated calls return the same object.
template <typename Store, typename Repository>
Store& lazily(QPointer<Store>& slot, QObject* owner) {
    if (!slot)
        slot = new Store(std::make_unique<Repository>(), owner);
    return *slot;
}
} // namespace

// A newer AppStores replaces any earlier registration.
AppStores::AppStores(QObject* parent) : QObject(parent) { currentStores() = this; }

AppStores::~AppStores() {
    // Cleared only if this object is still the registered one, so destroying an older root leaves
    // the newer one's stores reachable.
    if (currentStores() == this)
        currentStores() = nullptr;
}

AppStores& AppStores::current() {
    if (!currentStores())
        throw std::logic_error("No root is running: the stores are not available");
    return *currentStores();
}

bool AppStores::hasCurrent() { return !currentStores().isNull(); }

CentroTrabajoProvider& AppStores::centros() {
    return lazily<CentroTrabajoProvider, LocalCentroTrabajoRepository>(m_centros, this);
}
GrupoProvider& AppStores::grupos() { return lazily<GrupoProvider, LocalGrupoRepository>(m_grupos, this); }
AlumnoProvider& AppStores::alumnos() { return lazily<AlumnoProvider, LocalAlumnoRepository>(m_alumnos, this); }
AsistenciaProvider& AppStores::asistencias() {
    return lazily<AsistenciaProvider, LocalAsistenciaRepository>(m_asistencias, this);
}
RasgoEvaluacionProvider& AppStores::rasgos() {
    return lazily<RasgoEvaluacionProvider, LocalRasgoEvaluacionRepository>(m_rasgos, this);
}
EvidenciaProvider& AppStores::evidencias() {
    return lazily<EvidenciaProvider, LocalEvidenciaRepository>(m_evidencias, this);
}
CalificacionProvider& AppStores::calificaciones() {
    return lazily<CalificacionProvider, LocalCalificacionRepository>(m_calificaciones, this);
}
// ThemeProvider is made with only its parent and no repository, so it does not go through
// lazily().
ThemeProvider& AppStores::theme() {
    if (!m_theme)
        m_theme = new ThemeProvider(this);
    return *m_theme;
}
CalendarioProvider& AppStores::calendario() {
    return lazily<CalendarioProvider, LocalCalendarioRepository>(m_calendario, this);
}
