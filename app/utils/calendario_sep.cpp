/*
 * Reduces one school calendar to day lookups: the cycle's start and end moments become whole days,
 * and each special event becomes a holiday, a council day, an exception with its reason, or a
 * vacation range. The constructor passes every event to addEvento, whose helpers throw the
 * file-local MalformedEvent on a bad field. The constructor catches it and reports it through
 * warnOnce, so the tables hold only well-formed events. getTipoDia reads the tables in a fixed
 * order that the other lookups build on.
 */
#include "utils/calendario_sep.h"

#include "services/logging_service.h"
#include "utils/iso_date.h"

#include <QMutex>

namespace {

using Json = nlohmann::ordered_json;

const QString kVacaciones = QStringLiteral("vacaciones");
const QString kFestivo = QStringLiteral("festivo");
const QString kCte = QStringLiteral("cte");
const QString kExcepcion = QStringLiteral("excepcion");

struct MalformedEvent {
    QString problem;
};

// A text, none (missing or null), or a malformed event.
std::optional<QString> textField(const Json& evento, const char* key) {
    // A present value that is a number, object or boolean is an error rather than an absence, so
    // it marks the whole event malformed.
    const auto it = evento.find(key);
    if (it == evento.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw MalformedEvent{QStringLiteral("\"%1\" no es un texto").arg(QLatin1String(key))};
    return QString::fromStdString(it->get_ref<const std::string&>());
}

QDate dateField(const QString& text, const char* key) {
    // Accepts a plain date or a date with a time, and keeps only the date part of the result.
    const auto parsed = IsoDate::parse(text);
    if (!parsed)
        throw MalformedEvent{QStringLiteral("\"%1\" no es una fecha: %2").arg(QLatin1String(key), text)};
    return parsed->date();
}

// One warning per calendar and event for the whole run: screens build a
// classifier on every redraw, and the log should not fill with the same line.
void warnOnce(const CalendarioEscolar& calendario, const EventoEspecial& evento, const QString& problem) {
    static QMutex mutex;
    static QSet<QString> warned;
    const QString eventText = QString::fromStdString(evento.dump());
    {
        QMutexLocker lock(&mutex);
        // The 0x1f separator keeps the calendar id and the event text from running together, so
        // two different pairs never share a key.
        const QString key = calendario.id + QChar(0x1f) + eventText;
        if (warned.contains(key))
            return;
        warned.insert(key);
    }
    LoggingService::log(QStringLiteral("Calendario \"%1\" (id: %2): se omite un evento especial mal formado")
                            .arg(calendario.cicloNombre, calendario.id),
                        LogLevel::warning, problem + QStringLiteral(" en ") + eventText);
}

// The first day whose local midnight is not before `moment`.
QDate firstMidnightFrom(const QDateTime& moment) {
    if (!moment.isValid())
        return moment.date();
    const QDate day = moment.toLocalTime().date();
    // A moment exactly at local midnight keeps its own day; any later time of day moves to the
    // next day.
    return day.startOfDay() < moment ? day.addDays(1) : day;
}

// The last day whose local midnight is not after `moment`.
QDate lastMidnightUntil(const QDateTime& moment) {
    if (!moment.isValid())
        return moment.date();
    return moment.toLocalTime().date();
}

} // namespace

CalendarioSEP::CalendarioSEP(CalendarioEscolar calendario)
    : m_calendario(std::move(calendario))
    , m_inicioCiclo(firstMidnightFrom(m_calendario.t1Inicio))
    , m_finCiclo(lastMidnightUntil(m_calendario.t3Fin)) {
    for (const EventoEspecial& evento : m_calendario.eventosEspeciales) {
        try {
            addEvento(evento);
        } catch (const MalformedEvent& e) {
            warnOnce(m_calendario, evento, e.problem);
        }
    }
}

void CalendarioSEP::addEvento(const EventoEspecial& evento) {
    if (!evento.is_object())
        throw MalformedEvent{QStringLiteral("el evento no es un objeto")};
    // All five fields are read before the type is looked at, so a wrong kind of value in any of
    // them skips the event, even in a field that this type does not use.
    const std::optional<QString> tipo = textField(evento, "tipo");
    const std::optional<QString> fecha = textField(evento, "fecha");
    const std::optional<QString> inicio = textField(evento, "inicio");
    const std::optional<QString> fin = textField(evento, "fin");
    const std::optional<QString> motivo = textField(evento, "motivo");
    if (!tipo)
        return;
    if (*tipo == kVacaciones && inicio && fin) {
        const QDate first = dateField(*inicio, "inicio");
        const QDate last = dateField(*fin, "fin");
        // A range whose end comes before its start is dropped without a warning.
        if (first <= last)
            m_vacaciones.append({first, last});
        return;
    }
    if (!fecha)
        return;
    // By this point, unknown types and vacations missing an end are ignored without parsing any
    // date.
    if (*tipo != kFestivo && *tipo != kCte && *tipo != kExcepcion)
        return;
    const QDate day = dateField(*fecha, "fecha");
    if (*tipo == kFestivo)
        m_festivos.insert(day);
    else if (*tipo == kCte)
        m_consejoTecnico.insert(day);
    else
        m_excepciones.insert(day, motivo.value_or(QStringLiteral("Excepción programada")));
}

TipoDiaEscolar CalendarioSEP::getTipoDia(const QDate& fecha) const {
    // Whole calendar days throughout: no seconds are added, so a change of
    // daylight-saving time inside a range cannot shift a day out of it. The
    // cycle's ends were turned into days once, by the day's local midnight.
    if (fecha < m_inicioCiclo || fecha > m_finCiclo)
        return TipoDiaEscolar::fueraDeCiclo;
    if (fecha.dayOfWeek() >= Qt::Saturday)
        return TipoDiaEscolar::finDeSemana;
    // The order sets precedence: a date that is both an exception and a holiday reads as an
    // exception, and a holiday inside a vacation range reads as festivo. Weekends outrank every
    // event.
    if (m_excepciones.contains(fecha))
        return TipoDiaEscolar::excepcion;
    if (m_festivos.contains(fecha))
        return TipoDiaEscolar::festivo;
    if (m_consejoTecnico.contains(fecha))
        return TipoDiaEscolar::consejoTecnico;
    for (const auto& [first, last] : m_vacaciones) {
        if (fecha >= first && fecha <= last)
            return TipoDiaEscolar::vacaciones;
    }
    return TipoDiaEscolar::habil;
}

QString CalendarioSEP::obtenerTooltipInhabil(const QDate& fecha) const {
    switch (getTipoDia(fecha)) {
    case TipoDiaEscolar::habil:
        return QStringLiteral("Día Hábil");
    case TipoDiaEscolar::finDeSemana:
        return QStringLiteral("Fin de Semana");
    case TipoDiaEscolar::vacaciones:
        return QStringLiteral("Vacaciones");
    case TipoDiaEscolar::consejoTecnico:
        return QStringLiteral("Consejo Técnico Escolar");
    case TipoDiaEscolar::festivo:
        return QStringLiteral("Suspensión de labores (Festivo)");
    case TipoDiaEscolar::fueraDeCiclo:
        return QStringLiteral("Fuera de Ciclo Escolar");
    case TipoDiaEscolar::excepcion:
        return getMotivoExcepcion(fecha).value_or(QString());
    }
    return {};
}

// Looks only at the exception table, so it returns a reason even for a weekend or out-of-cycle
// date that getTipoDia would classify otherwise.
std::optional<QString> CalendarioSEP::getMotivoExcepcion(const QDate& fecha) const {
    const auto it = m_excepciones.constFind(fecha);
    if (it == m_excepciones.constEnd())
        return std::nullopt;
    return *it;
}
