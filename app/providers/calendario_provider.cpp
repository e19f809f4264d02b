/*
 * Chooses and stores the school-year calendar. loadCalendario tries the school's own calendar,
 * then the state's, then the built-in one, and any exception also ends in the built-in one. A
 * suspended day is an object event whose "tipo" string equals tipoExcepcion and whose "fecha" is
 * textoDia's text. addExcepcion and removeExcepcion edit the loaded calendar's events and hand
 * them to guardarEscuela. guardarEscuela keeps the calendar's identity only if it is already that
 * school's own, saves it, and makes it the loaded one. m_calendario and m_centroCargado are the
 * state every method reads and writes.
 */
#include "providers/calendario_provider.h"

#include "repositories/local_calendario_repository.h"
#include "services/platform.h"
#include "utils/error_text.h"

#include <QDebug>

#include <exception>

namespace {

QString textField(const EventoEspecial& evento, const char* key) {
    // A non-object event, a missing key, or a non-string value all read as empty text. Such an
    // event never matches a type or a day.
    if (!evento.is_object())
        return {};
    const auto it = evento.find(key);
    if (it == evento.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

bool esExcepcion(const EventoEspecial& evento) {
    return textField(evento, "tipo") == CalendarioProvider::tipoExcepcion;
}

bool esExcepcionDelDia(const EventoEspecial& evento, const QString& dia) {
    return esExcepcion(evento) && textField(evento, "fecha") == dia;
}

// Every suspension of that day is dropped, duplicates included; all other events stay in their
// order.
QList<EventoEspecial> sinExcepcionesDelDia(const QList<EventoEspecial>& eventos, const QString& dia) {
    QList<EventoEspecial> result;
    for (const EventoEspecial& evento : eventos)
        if (!esExcepcionDelDia(evento, dia))
            result.append(evento);
    return result;
}

} // namespace

CalendarioProvider::CalendarioProvider(std::unique_ptr<CalendarioRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<LocalCalendarioRepository>()) {}

CalendarioProvider::~CalendarioProvider() = default;

CalendarioEscolar CalendarioProvider::activeCalendario() const {
    return m_calendario ? *m_calendario : CalendarioEscolar::fallback();
}

CalendarioSEP CalendarioProvider::util() const {
    return CalendarioSEP(activeCalendario());
}

QString CalendarioProvider::textoDia(const QDate& fecha) {
    // Month and day are zero-padded to two digits, so month 3 and day 5 become "03" and "05", and
    // texts of equal format compare as equal.
    return QStringLiteral("%1-%2-%3")
        .arg(fecha.year())
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.day(), 2, 10, QLatin1Char('0'));
}

void CalendarioProvider::loadCalendario(const std::optional<QString>& centroTrabajoId,
                                        const QString& estado) {
    // This is set before the lookup, so centroCargado names the requested school even when its own
    // calendar is missing and the state's is used.
    m_centroCargado = centroTrabajoId && !centroTrabajoId->isEmpty() ? centroTrabajoId : std::nullopt;
    emit changed();
    try {
        if (centroTrabajoId && !centroTrabajoId->isEmpty()) {
            if (std::optional<CalendarioEscolar> escuela =
                    m_repository->getCalendarioEscuela(*centroTrabajoId)) {
                qDebug().noquote() << QStringLiteral("📅 Calendario: ESCUELA → \"") + escuela->cicloNombre +
                                          QStringLiteral("\" (id: ") + escuela->id + QLatin1Char(')');
                m_calendario = std::move(escuela);
                emit changed();
                return;
            }
        }
        std::optional<CalendarioEscolar> estatal = m_repository->getCalendarioEstatal(estado);
        if (!estatal) {
            qDebug().noquote()
                << QStringLiteral(
                       "📅 Calendario: FALLBACK hardcodeado (no hay calendarios en local storage para "
                       "estado=\"") +
                       estado + QStringLiteral("\")");
            qDebug().noquote() << QStringLiteral(
                "   ➡ Ejecuta el SQL en Supabase y luego \"Descargar desde la Nube\" "
                "en Ajustes.");
            // With no stored calendar for the state, the built-in one is used, and a second
            // changed() still follows.
            m_calendario = CalendarioEscolar::fallback();
        } else {
            qDebug().noquote() << QStringLiteral("📅 Calendario: ESTATAL → \"") +
                                      estatal->estadoMexico.value_or(QString()) + QLatin1Char(' ') +
                                      estatal->cicloNombre + QStringLiteral("\" (id: ") + estatal->id +
                                      QLatin1Char(')');
            m_calendario = std::move(estatal);
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("📅 Calendario: ERROR al cargar → ") +
                                  ErrorText::describe(std::current_exception());
        m_calendario = CalendarioEscolar::fallback();
    }
    emit changed();
}

void CalendarioProvider::loadCalendarioByEstado(const QString& estado) {
    // The state's calendar is reloaded only when nothing is loaded yet or the loaded calendar
    // belongs to no school.
    if (!m_calendario || !m_calendario->centroTrabajoId) {
        // The state's calendar now applies to the same school as before.
        const std::optional<QString> centro = m_centroCargado;
        // loadCalendario with no school clears m_centroCargado, so listeners of its notifications
        // see it empty until the saved value is restored on the next line.
        loadCalendario(std::nullopt, estado);
        m_centroCargado = centro;
    }
}

QList<EventoEspecial> CalendarioProvider::eventosParaEscuela(const QString& centroTrabajoId) const {
    // The caller must check that m_calendario is set; both callers return early when it is not.
    // Only the loaded calendar of another school loses its suspensions here.
    const bool deOtraEscuela =
        m_calendario->centroTrabajoId && *m_calendario->centroTrabajoId != centroTrabajoId;
    if (!deOtraEscuela)
        return m_calendario->eventosEspeciales;
    QList<EventoEspecial> eventos;
    for (const EventoEspecial& evento : m_calendario->eventosEspeciales)
        if (!esExcepcion(evento))
            eventos.append(evento);
    return eventos;
}

void CalendarioProvider::addExcepcion(const QString& centroTrabajoId, const QDate& fecha,
                                      const QString& motivo) {
    if (!m_calendario)
        return;
    const QString dia = textoDia(fecha);
    // Other schools' suspensions are gone first, then any of this day, so the appended event is
    // the only suspension of that day.
    QList<EventoEspecial> eventos = sinExcepcionesDelDia(eventosParaEscuela(centroTrabajoId), dia);
    EventoEspecial evento = EventoEspecial::object();
    evento["fecha"] = dia.toStdString();
    evento["tipo"] = tipoExcepcion.toStdString();
    evento["motivo"] = motivo.toStdString();
    eventos.append(std::move(evento));
    // true tells guardarEscuela that the events are already fit for this school and must not be
    // filtered again.
    guardarEscuela(centroTrabajoId, m_calendario->copyWith(std::move(eventos)), true);
}

void CalendarioProvider::removeExcepcion(const QString& centroTrabajoId, const QDate& fecha) {
    if (!m_calendario)
        return;
    const QList<EventoEspecial> eventos =
        sinExcepcionesDelDia(eventosParaEscuela(centroTrabajoId), textoDia(fecha));
    guardarEscuela(centroTrabajoId, m_calendario->copyWith(eventos), true);
}

void CalendarioProvider::saveCalendarioEscuela(const QString& centroTrabajoId,
                                               const CalendarioEscolar& calendario) {
    // false lets guardarEscuela strip the suspensions of a calendar that belongs to another
    // school.
    guardarEscuela(centroTrabajoId, calendario, false);
}

void CalendarioProvider::guardarEscuela(const QString& centroTrabajoId, const CalendarioEscolar& calendario,
                                         bool eventosDeLaEscuela) {
    try {
        // now stamps the update time, and also the creation time when the calendar gets a new
        // identity.
        const QDateTime now = Platform::clock().now();
        // Only the school's own calendar keeps its identity; rewriting any
        // other calendar under this school's name would take it from its
        // owner.
        const bool propio = !calendario.id.isEmpty() && calendario.centroTrabajoId == centroTrabajoId;
        QList<EventoEspecial> eventos = calendario.eventosEspeciales;
        // Filtering applies only to a calendar owned by some other school whose events the caller
        // did not prepare. A built-in or state calendar without a school keeps all its events.
        if (!propio && !eventosDeLaEscuela && calendario.centroTrabajoId) {
            eventos.clear();
            for (const EventoEspecial& evento : calendario.eventosEspeciales)
                if (!esExcepcion(evento))
                    eventos.append(evento);
        }
        CalendarioEscolar guardado(propio ? calendario.id : Platform::random().uuid(), calendario.cicloNombre,
                                   calendario.t1Inicio, calendario.t1Fin, calendario.t2Inicio,
                                   calendario.t2Fin, calendario.t3Inicio, calendario.t3Fin,
                                   propio ? calendario.createdAt : now, now, centroTrabajoId,
                                   calendario.estadoMexico, std::move(eventos), calendario.isActive);
        // The state is assigned only after the repository save returns.
        m_repository->saveCalendario(guardado);
        m_calendario = std::move(guardado);
        m_centroCargado = centroTrabajoId;
        emit changed();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Error saving local calendario: ") +
                                  ErrorText::describe(std::current_exception());
        // The error is rethrown after logging, so the caller decides how to report it.
        throw;
    }
}
