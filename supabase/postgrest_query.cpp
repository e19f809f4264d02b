/*
 * Builds table requests from chained calls and sends them through the client core. Builder calls
 * only store state (select list, filter pairs, order keys, offset, limit, count). queryFor turns
 * that state into parameter pairs for one method, urlFor encodes them onto /rest/v1/<table>, and
 * send adds the token and JSON headers, maps non-2xx statuses to PostgrestException and parses the
 * body. Each public terminal passes a copy of the query to a static coroutine, so the running task
 * does not depend on the builder object living on.
 */
#include "supabase/postgrest_query.h"

#include "supabase/http_transport.h"
#include "supabase/query_encoding.h"
#include "supabase/supabase_auth.h"
#include "supabase/supabase_errors.h"

#include <QRegularExpression>

namespace plumaris::supabase {

namespace {

// Characters the table API reads as syntax inside its parameters; kept
// readable in the address (they are legal there), everything else encoded.
const QByteArray kQueryKeep = ",()*:";

// Quoting flips at each double quote, and blanks are dropped only outside quotes, so `a, "b c"`
// becomes `a,"b c"`. An empty or all-blank list becomes "*".
QString compactColumns(const QString& columns) {
    QString out;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out.append(c);
    }
    return out.isEmpty() ? QStringLiteral("*") : out;
}

// An item is quoted when it is empty, holds a comma, parenthesis, quote, colon or backslash, or
// starts or ends with a blank. Backslashes are doubled before quotes are escaped, else the
// escaping backslashes would be doubled too; `a"b` becomes `"a\"b"`.
QString listValue(const QString& value) {
    static const QRegularExpression reserved(QStringLiteral(R"re([,()":\\]|^\s|\s$)re"));
    if (!value.isEmpty() && !reserved.match(value).hasMatch())
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Gives the same 406 and PGRST116 error the service uses for a single-row request, so single and
// maybeSingle fail alike for counts such as 0 or 2.
PostgrestException wrongRowCount(qint64 count) {
    return PostgrestException(QStringLiteral("Se esperaba a lo sumo una fila y llegaron %1").arg(count), 406,
                              QStringLiteral("PGRST116"),
                              QStringLiteral("The result contains %1 rows").arg(count));
}

} // namespace

std::optional<ContentRange> ContentRange::parse(const QByteArray& header) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(?:items\s+)?(?:(\d+)-(\d+)|\*)/(\d+|\*)\s*$)"));
    const auto m = pattern.match(QString::fromLatin1(header));
    if (!m.hasMatch())
        return std::nullopt;
    ContentRange range;
    if (!m.captured(1).isEmpty()) {
        bool okFirst = false, okLast = false;
        range.first = m.captured(1).toLongLong(&okFirst);
        range.last = m.captured(2).toLongLong(&okLast);
        // A number too large for qint64 fails toLongLong, and a reversed range such as "5-2" is
        // refused; either makes the whole header unreadable.
        if (!okFirst || !okLast || range.last < range.first)
            return std::nullopt;
    }
    if (m.captured(3) != QLatin1String("*")) {
        bool ok = false;
        const qint64 total = m.captured(3).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        range.total = total;
    }
    return range;
}

PostgrestQuery::PostgrestQuery(std::shared_ptr<ClientCore> core, QString table)
    : m_core(std::move(core))
    , m_table(std::move(table)) {}

PostgrestQuery& PostgrestQuery::select(const QString& columns) {
    m_select = compactColumns(columns);
    return *this;
}

PostgrestQuery& PostgrestQuery::filter(const QString& column, const QString& op, const QString& value) {
    // Filters are kept as column and "op.value" pairs in call order; a column filtered twice gives
    // two separate parameters.
    m_filters.emplaceBack(column, op + QLatin1Char('.') + value);
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("eq"), value);
}
PostgrestQuery& PostgrestQuery::eq(const QString& column, qint64 value) {
    return filter(column, QStringLiteral("eq"), QString::number(value));
}
PostgrestQuery& PostgrestQuery::eq(const QString& column, bool value) {
    return filter(column, QStringLiteral("eq"), value ? QStringLiteral("true") : QStringLiteral("false"));
}
PostgrestQuery& PostgrestQuery::neq(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("neq"), value);
}
PostgrestQuery& PostgrestQuery::gt(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("gt"), value);
}
PostgrestQuery& PostgrestQuery::gte(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("gte"), value);
}
PostgrestQuery& PostgrestQuery::lt(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("lt"), value);
}
PostgrestQuery& PostgrestQuery::lte(const QString& column, const QString& value) {
    return filter(column, QStringLiteral("lte"), value);
}
PostgrestQuery& PostgrestQuery::like(const QString& column, const QString& pattern) {
    return filter(column, QStringLiteral("like"), pattern);
}
PostgrestQuery& PostgrestQuery::ilike(const QString& column, const QString& pattern) {
    return filter(column, QStringLiteral("ilike"), pattern);
}
PostgrestQuery& PostgrestQuery::isNull(const QString& column) {
    return filter(column, QStringLiteral("is"), QStringLiteral("null"));
}
PostgrestQuery& PostgrestQuery::notNull(const QString& column) {
    // Negation is a "not." prefix on the operator, which gives "not.is.null".
    return filter(column, QStringLiteral("not.is"), QStringLiteral("null"));
}
// Items are quoted one by one and then joined, so ["a", "c,d"] becomes `(a,"c,d")`; an empty list
// gives "()".
PostgrestQuery& PostgrestQuery::in(const QString& column, const QStringList& values) {
    QStringList items;
    for (const QString& v : values)
        items.append(listValue(v));
    return filter(column, QStringLiteral("in"),
                  QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// byDefault adds no nulls suffix, which leaves the database's own rule in force.
PostgrestQuery& PostgrestQuery::order(const QString& column, bool ascending, Nulls nulls) {
    QString key = column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nulls == Nulls::first)
        key += QStringLiteral(".nullsfirst");
    else if (nulls == Nulls::last)
        key += QStringLiteral(".nullslast");
    m_order.append(key);
    return *this;
}

PostgrestQuery& PostgrestQuery::range(qint64 from, qint64 to) {
    // The offset is clamped before the limit is worked out from it. range(10, 19) gives offset 10
    // and limit 10, while range(5, 2) gives limit 0.
    m_offset = std::max<qint64>(0, from);
    m_limit = std::max<qint64>(0, to - *m_offset + 1);
    return *this;
}

PostgrestQuery& PostgrestQuery::limit(qint64 count) {
    // A negative count becomes 0; a set limit of 0 is still sent, since only an unset optional is
    // left out.
    m_limit = std::max<qint64>(0, count);
    return *this;
}

PostgrestQuery& PostgrestQuery::count(CountOption option) {
    m_count = option;
    return *this;
}

// select is sent for every read, but for a write only after select() was called, because that is
// what asks for the written rows back. Filters go with every method, so an update or delete
// reaches the same rows a read would. Order, offset and limit apply only to GET.
QList<QPair<QString, QString>> PostgrestQuery::queryFor(Method method, const Json* body, bool upsert) const {
    QList<QPair<QString, QString>> query;
    if (method == Method::get || wantsRows())
        query.emplaceBack(QStringLiteral("select"), m_select.value_or(QStringLiteral("*")));
    query.append(m_filters);
    if (method == Method::get) {
        if (!m_order.isEmpty())
            query.emplaceBack(QStringLiteral("order"), m_order.join(QLatin1Char(',')));
        if (m_offset)
            query.emplaceBack(QStringLiteral("offset"), QString::number(*m_offset));
        if (m_limit)
            query.emplaceBack(QStringLiteral("limit"), QString::number(*m_limit));
    }
    // For a posted list, the union of the row keys is collected in first-seen order and each key
    // is quoted. Rows {a,b} and {b,c} give columns="a","b","c"; entries that are not objects are
    // skipped.
    if (method == Method::post && body && body->is_array()) {
        QStringList columns;
        for (const Json& row : *body) {
            if (!row.is_object())
                continue;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                if (!columns.contains(key))
                    columns.append(key);
            }
        }
        if (!columns.isEmpty()) {
            QStringList quoted;
            for (const QString& c : columns)
                quoted.append(QLatin1Char('"') + c + QLatin1Char('"'));
            query.emplaceBack(QStringLiteral("columns"), quoted.join(QLatin1Char(',')));
        }
    }
    Q_UNUSED(upsert);
    return query;
}

QUrl PostgrestQuery::urlFor(const QList<QPair<QString, QString>>& query) const {
    QUrl url =
        m_core->endpoint(QStringLiteral("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(m_table)));
    if (!query.isEmpty())
        url.setQuery(encodeQuery(query, kQueryKeep), QUrl::StrictMode);
    return url;
}

QUrl PostgrestQuery::selectUrl() const {
    return urlFor(queryFor(Method::get, nullptr, false));
}

QCoro::Task<PostgrestResponse> PostgrestQuery::send(PostgrestQuery query, QByteArray method, QUrl url,
                                                    QList<QPair<QByteArray, QByteArray>> headers,
                                                    QByteArray body) {
    auto core = query.m_core;
    // The anon key is the token unless an auth object exists, in which case the awaited access
    // token replaces it.
    QString token = core->options().anonKey;
    if (auto auth = core->auth())
        token = co_await auth->accessToken();
    headers.emplaceBack("Accept", "application/json");
    if (!body.isEmpty())
        headers.emplaceBack("Content-Type", "application/json;charset=UTF-8");
    const HttpResponse response = co_await core->send(method, url, token.toUtf8(), headers, body);
    // Any status outside 200-299 becomes a PostgrestException built from the body, before any
    // header or body is read as a result.
    if (response.status < 200 || response.status >= 300)
        throw PostgrestException::fromResponse(response.status, response.body);

    PostgrestResponse result;
    result.status = response.status;
    // A missing or malformed Content-Range leaves range empty instead of failing the request.
    result.range = ContentRange::parse(response.header("Content-Range"));
    // A blank body leaves data null; a body that is not blank and does not parse as JSON throws.
    if (!response.body.trimmed().isEmpty()) {
        auto json = parseJson(response.body);
        if (!json)
            throw SupabaseException(QStringLiteral("Respuesta ilegible de la tabla ") + query.m_table,
                                    response.status);
        result.data = std::move(*json);
    }
    co_return result;
}

QCoro::Task<PostgrestResponse> PostgrestQuery::get() const {
    return runGet(*this);
}

QCoro::Task<PostgrestResponse> PostgrestQuery::runGet(PostgrestQuery query) {
    QList<QPair<QByteArray, QByteArray>> headers;
    if (query.m_count == CountOption::exact)
        headers.emplaceBack("Prefer", "count=exact");
    const QUrl url = query.selectUrl();
    PostgrestResponse response = co_await send(query, "GET", url, headers, {});
    // Read data is made an array: null becomes [], a lone object becomes [object], and anything
    // else that is not an array throws.
    if (response.data.is_null())
        response.data = Json::array();
    else if (response.data.is_object())
        response.data = Json::array({response.data});
    else if (!response.data.is_array())
        throw SupabaseException(QStringLiteral("Respuesta inesperada de la tabla ") + query.m_table,
                                response.status);
    co_return response;
}

QCoro::Task<Json> PostgrestQuery::rows() const {
    return runRows(*this);
}

QCoro::Task<Json> PostgrestQuery::runRows(PostgrestQuery query) {
    PostgrestResponse response = co_await runGet(std::move(query));
    co_return std::move(response.data);
}

QCoro::Task<std::optional<Json>> PostgrestQuery::maybeSingle() const {
    return runMaybeSingle(*this);
}

QCoro::Task<std::optional<Json>> PostgrestQuery::runMaybeSingle(PostgrestQuery query) {
    const Json rows = co_await runRows(std::move(query));
    // Zero rows give none and one row gives itself; two or more throw PGRST116 with their count.
    if (rows.empty())
        co_return std::nullopt;
    if (rows.size() > 1)
        throw wrongRowCount(qint64(rows.size()));
    co_return rows.front();
}

QCoro::Task<Json> PostgrestQuery::single() const {
    return runSingle(*this);
}

QCoro::Task<Json> PostgrestQuery::runSingle(PostgrestQuery query) {
    const Json rows = co_await runRows(std::move(query));
    if (rows.size() != 1)
        throw wrongRowCount(qint64(rows.size()));
    co_return rows.front();
}

QCoro::Task<Json> PostgrestQuery::fetchAll(qint64 pageSize) const {
    return runFetchAll(*this, pageSize);
}

// Pages run from the query's offset up to its limit, if one was set. Each page is a copy of the
// query with its own offset and limit. The offset advances by the rows actually received, so a
// service cap smaller than pageSize still reads on without gaps.
QCoro::Task<Json> PostgrestQuery::runFetchAll(PostgrestQuery query, qint64 pageSize) {
    if (pageSize <= 0)
        pageSize = 1000;
    // Paging needs a stable order, or rows could repeat or be skipped between pages.
    if (query.m_order.isEmpty())
        query.order(QStringLiteral("id"));
    query.count(CountOption::exact);
    const qint64 start = query.m_offset.value_or(0);
    const std::optional<qint64> wanted = query.m_limit;
    Json all = Json::array();
    qint64 offset = start;
    // For example offset 0, limit 2500 and pageSize 1000 ask for pages of 1000, 1000 and 500.
    while (!wanted || offset - start < *wanted) {
        qint64 size = pageSize;
        if (wanted)
            size = std::min(size, *wanted - (offset - start));
        PostgrestQuery page = query;
        page.m_offset = offset;
        page.m_limit = size;
        PostgrestResponse response = co_await runGet(page);
        const qint64 received = qint64(response.data.size());
        // A page that does not start at the requested offset means the offset was ignored, and
        // appending it would repeat or misplace rows.
        if (response.range && received > 0 && response.range->first != offset)
            throw SupabaseException(QStringLiteral("La tabla ") + query.m_table +
                                        QStringLiteral(" no respetó la paginación"),
                                    response.status);
        for (Json& row : response.data)
            all.push_back(std::move(row));
        offset += received;
        // An empty page ends the loop. So does a page larger than asked, since it shows the limit
        // was ignored and looping on could repeat rows.
        if (received == 0 || received > size)
            break;
        // With an exact total, reaching it stops the loop without an extra request; with total
        // 2300, the third page of 1000 brings offset to 2300.
        if (response.range && response.range->total && offset >= *response.range->total)
            break;
        // Without a total a short page may only be the service's cap: the
        // next (empty) page tells.
        if (!response.range && received < size)
            break;
    }
    co_return all;
}

QCoro::Task<Json> PostgrestQuery::insert(Json values) const {
    return runWrite(*this, Method::post, std::move(values), {}, false, false);
}

QCoro::Task<Json> PostgrestQuery::update(Json values) const {
    return runWrite(*this, Method::patch, std::move(values), {}, false, false);
}

QCoro::Task<Json> PostgrestQuery::upsert(Json values, const QString& onConflict,
                                         bool ignoreDuplicates) const {
    return runWrite(*this, Method::post, std::move(values), onConflict, ignoreDuplicates, true);
}

QCoro::Task<Json> PostgrestQuery::remove() const {
    return runWrite(*this, Method::del, Json(nullptr), {}, false, false);
}

QCoro::Task<Json> PostgrestQuery::runWrite(PostgrestQuery query, Method method, Json values,
                                           QString onConflict, bool ignoreDuplicates, bool upsert) {
    // Inputs are checked before any request: update and delete need at least one filter, and
    // insert, update and upsert need a row object or a list of rows.
    if ((method == Method::patch || method == Method::del) && query.m_filters.isEmpty())
        throw SupabaseException(QStringLiteral("Se rechazó modificar toda la tabla ") + query.m_table +
                                QStringLiteral(" sin un filtro"));
    if (method != Method::del && !values.is_object() && !values.is_array())
        throw SupabaseException(QStringLiteral("Los valores para la tabla ") + query.m_table +
                                QStringLiteral(" deben ser una fila o una lista de filas"));
    // An empty list gives [] or null without contacting the service.
    if (values.is_array() && values.empty())
        co_return query.wantsRows() ? Json::array() : Json(nullptr);

    auto params = query.queryFor(method, &values, upsert);
    QStringList prefer;
    // return=representation only when select() was called, matching the select parameter queryFor
    // adds; otherwise the service sends back no rows and data stays null.
    prefer.append(query.wantsRows() ? QStringLiteral("return=representation")
                                    : QStringLiteral("return=minimal"));
    // ignoreDuplicates picks ignore over merge resolution. on_conflict goes after the filters, and
    // only when it is not empty.
    if (upsert) {
        prefer.append(ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                       : QStringLiteral("resolution=merge-duplicates"));
        if (!onConflict.isEmpty())
            params.emplaceBack(QStringLiteral("on_conflict"), onConflict);
    }
    // A list whose rows name different columns is sent with the union as
    // `columns=`; a column a row leaves out takes its default, not null
    // (which a NOT NULL column with a default would refuse).
    if (method == Method::post && values.is_array())
        prefer.append(QStringLiteral("missing=default"));
    QList<QPair<QByteArray, QByteArray>> headers{{"Prefer", prefer.join(QLatin1Char(',')).toUtf8()}};
    const QByteArray verb = method == Method::post ? "POST" : method == Method::patch ? "PATCH" : "DELETE";
    // DELETE carries no body, so send also adds no Content-Type for it.
    const QByteArray body = method == Method::del ? QByteArray() : jsonToText(values).toUtf8();
    const QUrl url = query.urlFor(params);
    PostgrestResponse response = co_await send(query, verb, url, headers, body);
    co_return std::move(response.data);
}

} // namespace plumaris::supabase
