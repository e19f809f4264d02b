#pragma once

#include "supabase/json_util.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace plumaris::supabase {

class ClientCore;

// "first-last/total" of a table answer; first is -1 for an empty answer
// ("*/total"), total is none when the service did not count ("/*").
struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    std::optional<qint64> total;

    static std::optional<ContentRange> parse(const QByteArray& header);
};

struct PostgrestResponse {
    // The rows (a JSON array) for a select or a mutation that returns rows;
    // null when the service returned nothing.
    Json data;
    std::optional<ContentRange> range;
    int status = 0;
};

enum class CountOption { none, exact };

// One request to a table, built up by chaining and sent by one of the
// terminal operations (get, rows, maybeSingle, single, fetchAll, insert,
// update, upsert, remove). Filter values are sent percent-encoded, so no
// value can change the request's other parts. Rows come back as
// ordered_json: key order and 12 versus 12.0 as the service sent them.
//
// Errors: a refusal throws PostgrestException with the database code
// ("42501") and the service's message; no answer throws NetworkException.
//
//   auto row = co_await client.from(u"perfiles_maestros"_s)
//                  .select(u"nombres, apellido_paterno, genero"_s)
//                  .eq(u"user_id"_s, userId)
//                  .maybeSingle();
class PostgrestQuery {
public:
    PostgrestQuery(std::shared_ptr<ClientCore> core, QString table);

    // Columns to return ("*" when never called). Blanks outside quotes are
    // dropped, so "a, b" and "a,b" are the same.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"));

    PostgrestQuery& eq(const QString& column, const QString& value);
    PostgrestQuery& eq(const QString& column, qint64 value);
    PostgrestQuery& eq(const QString& column, bool value);
    PostgrestQuery& neq(const QString& column, const QString& value);
    PostgrestQuery& gt(const QString& column, const QString& value);
    PostgrestQuery& gte(const QString& column, const QString& value);
    PostgrestQuery& lt(const QString& column, const QString& value);
    PostgrestQuery& lte(const QString& column, const QString& value);
    PostgrestQuery& like(const QString& column, const QString& pattern);
    PostgrestQuery& ilike(const QString& column, const QString& pattern);
    PostgrestQuery& isNull(const QString& column);
    PostgrestQuery& notNull(const QString& column);
    PostgrestQuery& in(const QString& column, const QStringList& values);
    // Any other operator, as "<operator>.<value>".
    PostgrestQuery& filter(const QString& column, const QString& op, const QString& value);

    // Each call adds a sort key after the earlier ones. Nulls sort as the
    // database puts them (last ascending, first descending) unless told.
    enum class Nulls { byDefault, first, last };
    PostgrestQuery& order(const QString& column, bool ascending = true, Nulls nulls = Nulls::byDefault);
    // Rows from..to (both counted from 0, inclusive).
    PostgrestQuery& range(qint64 from, qint64 to);
    PostgrestQuery& limit(qint64 count);
    // Ask for the total in the answer's Content-Range.
    PostgrestQuery& count(CountOption option);

    // Select.
    QCoro::Task<PostgrestResponse> get() const;
    QCoro::Task<Json> rows() const;
    // None for no row, the row for one; two or more throw PostgrestException
    // with code "PGRST116".
    QCoro::Task<std::optional<Json>> maybeSingle() const;
    // Exactly one row; none or more throw PostgrestException "PGRST116".
    QCoro::Task<Json> single() const;
    // Every matching row, page by page (pageSize rows a request, never more
    // than the service's cap), in a stable order: the order given, or by
    // "id" when none was given.
    QCoro::Task<Json> fetchAll(qint64 pageSize = 1000) const;

    // Mutations. They return the written rows when select() was called,
    // else null. A row list may mix keys: the union of the keys is sent as
    // the column list, and a row without a key gets the column's default.
    QCoro::Task<Json> insert(Json values) const;
    // Refused (without a request) when no filter was given: an update or
    // delete of the whole table is never what a caller means.
    QCoro::Task<Json> update(Json values) const;
    // Inserts the rows or, for a row whose `onConflict` columns match an
    // existing row, updates it (or leaves it, with ignoreDuplicates).
    QCoro::Task<Json> upsert(Json values, const QString& onConflict = QStringLiteral("id"),
                             bool ignoreDuplicates = false) const;
    QCoro::Task<Json> remove() const;

    // The address a select would use (for tests and diagnostics).
    QUrl selectUrl() const;
    const QString& table() const { return m_table; }

private:
    enum class Method { get, post, patch, del };
    QList<QPair<QString, QString>> queryFor(Method method, const Json* body, bool upsert) const;
    QUrl urlFor(const QList<QPair<QString, QString>>& query) const;
    bool wantsRows() const { return m_select.has_value(); }

    static QCoro::Task<PostgrestResponse> send(PostgrestQuery query, QByteArray method, QUrl url,
                                               QList<QPair<QByteArray, QByteArray>> headers, QByteArray body);
    static QCoro::Task<PostgrestResponse> runGet(PostgrestQuery query);
    static QCoro::Task<std::optional<Json>> runMaybeSingle(PostgrestQuery query);
    static QCoro::Task<Json> runSingle(PostgrestQuery query);
    static QCoro::Task<Json> runRows(PostgrestQuery query);
    static QCoro::Task<Json> runFetchAll(PostgrestQuery query, qint64 pageSize);
    static QCoro::Task<Json> runWrite(PostgrestQuery query, Method method, Json values, QString onConflict,
                                      bool ignoreDuplicates, bool upsert);

    std::shared_ptr<ClientCore> m_core;
    QString m_table;
    std::optional<QString> m_select;
    QList<QPair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset;
    CountOption m_count = CountOption::none;
};

} // namespace plumaris::supabase
