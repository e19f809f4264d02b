#pragma once

#include <QObject>
#include <QPointer>

class CentroTrabajoProvider;
class GrupoProvider;
class AlumnoProvider;
class AsistenciaProvider;
class RasgoEvaluacionProvider;
class EvidenciaProvider;
class CalificacionProvider;
class ThemeProvider;
class CalendarioProvider;

// The nine observable stores of one root, each made the first time it is
// asked for (over a new repository of its own) and kept until the root goes.
// Screens reach them through `current()`, the stores of the live root.
class AppStores : public QObject {
    Q_OBJECT
public:
    explicit AppStores(QObject* parent = nullptr);
    ~AppStores() override;

    // The stores of the root that is running; throws std::logic_error when
    // none is (a screen built outside a root is a programming error).
    static AppStores& current();
    static bool hasCurrent();

    CentroTrabajoProvider& centros();
    GrupoProvider& grupos();
    AlumnoProvider& alumnos();
    AsistenciaProvider& asistencias();
    RasgoEvaluacionProvider& rasgos();
    EvidenciaProvider& evidencias();
    CalificacionProvider& calificaciones();
    ThemeProvider& theme();
    CalendarioProvider& calendario();

private:
    QPointer<CentroTrabajoProvider> m_centros;
    QPointer<GrupoProvider> m_grupos;
    QPointer<AlumnoProvider> m_alumnos;
    QPointer<AsistenciaProvider> m_asistencias;
    QPointer<RasgoEvaluacionProvider> m_rasgos;
    QPointer<EvidenciaProvider> m_evidencias;
    QPointer<CalificacionProvider> m_calificaciones;
    QPointer<ThemeProvider> m_theme;
    QPointer<CalendarioProvider> m_calendario;
};
