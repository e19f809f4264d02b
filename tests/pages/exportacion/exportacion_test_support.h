#pragma once

// What the export dialog's tests and shots share: the app's look, a school
// with two groups written through the real repositories, its calendar
// loaded into the store, and the dialog opened over a page.

#include "fixtures/screen_support.h"
#include "fixtures/sync/await_task.h"
#include "fixtures/ui_fixture.h"

#include "models/calendario_escolar.h"
#include "pages/exportacion/export_registro_modal.h"
#include "providers/alumno_provider.h"
#include "providers/app_theme_data.h"
#include "providers/calendario_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_calendario_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_evidencia_repository.h"
#include "repositories/local_grupo_repository.h"
#include "services/platform.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace exporttest {

using screentest::installLook;
using screentest::settle;

struct Escuela {
    CentroTrabajo centro;
    Grupo grupo;
    Grupo otro;
};

// "Benito Juárez" with 2° B (three students) and 3° A (one), its own
// calendar (second trimester 2/12/2024 to 14/3/2025) loaded into the store,
// and the student store loaded with 2° B, as the trimester screen leaves it.
inline Escuela seedEscuela() {
    Platform::setClock(std::make_shared<FixedClock>(QDateTime(QDate(2025, 1, 15), QTime(10, 0))));
    Escuela e;
    e.centro = CentroTrabajo(QStringLiteral("c1"), QStringLiteral("Benito Juárez"));
    LocalCentroTrabajoRepository().addCentro(e.centro);
    e.grupo = Grupo(QStringLiteral("g1"), e.centro.id, QStringLiteral("2°"), QStringLiteral("B"), QStringLiteral("2024-2025"));
    e.otro = Grupo(QStringLiteral("g2"), e.centro.id, QStringLiteral("3°"), QStringLiteral("A"), QStringLiteral("2024-2025"));
    LocalGrupoRepository().addGrupo(e.grupo);
    LocalGrupoRepository().addGrupo(e.otro);
    LocalAlumnoRepository repo;
    repo.addAlumno(Alumno(QStringLiteral("a1"), e.grupo.id, QStringLiteral("Ruiz"), std::nullopt, QStringLiteral("Eva"),
                          QStringLiteral("Femenino")));
    repo.addAlumno(Alumno(QStringLiteral("a2"), e.grupo.id, QStringLiteral("Canul"), QStringLiteral("Pech"),
                          QStringLiteral("Luis"), QStringLiteral("Masculino")));
    repo.addAlumno(Alumno(QStringLiteral("a3"), e.grupo.id, QStringLiteral("Dzib"), std::nullopt, QStringLiteral("Ana"),
                          QStringLiteral("Femenino")));
    repo.addAlumno(Alumno(QStringLiteral("x1"), e.otro.id, QStringLiteral("Otro"), std::nullopt, QStringLiteral("Grupo"),
                          QStringLiteral("Masculino")));
    const QDateTime now = Platform::clock().now();
    auto d = [](int y, int m, int day) { return QDateTime(QDate(y, m, day), QTime(0, 0)); };
    LocalCalendarioRepository().saveCalendario(CalendarioEscolar(
        QStringLiteral("cal1"), QStringLiteral("2024-2025"), d(2024, 8, 26), d(2024, 11, 29), d(2024, 12, 2),
        d(2025, 3, 14), d(2025, 3, 17), d(2025, 7, 16), now, now, e.centro.id, QStringLiteral("Quintana Roo")));
    AppStores& stores = AppStores::current();
    stores.calendario().loadCalendario(e.centro.id, QStringLiteral("Quintana Roo"));
    stores.centros().loadCentros();
    stores.grupos().loadAllGrupos();
    stores.alumnos().loadAlumnos(e.grupo.id);
    return e;
}

} // namespace exporttest
