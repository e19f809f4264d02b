// The client's pieces that need no server: PKCE, addresses, parsing of
// dates, sessions, ranges and error answers.
#include "fixtures/sync/await_task.h"
#include "supabase/auth_types.h"
#include "supabase/pkce.h"
#include "supabase/postgrest_query.h"
#include "supabase/query_encoding.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_errors.h"
#include "supabase/timestamps.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace plumaris::supabase;

namespace {

// Builds a client that never reaches a server: a closed loopback port, a /base/ path that tests
// expect joined into table addresses, and memory session storage so neither preferences nor the
// credential store are touched.
std::shared_ptr<SupabaseClient> offlineClient() {
    SupabaseOptions options;
    options.url = QUrl(QStringLiteral("http://127.0.0.1:9/base/"));
    options.anonKey = QStringLiteral("anon");
    options.sessionStorage = SessionStorage::memory;
    return std::make_shared<SupabaseClient>(options);
}

// Builds a three-part token with a base64url header and payload and no padding. The signature part
// is the plain text "sig", so only the payload's exp can matter to the parser; the "from token"
// row reads its expiry from here.
QString jwtWithExp(qint64 exp) {
    const auto b64 = [](const QByteArray& b) {
        return QString::fromLatin1(
            b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return b64(R"({"alg":"HS256"})") + QLatin1Char('.') +
           b64(QByteArray(R"({"sub":"u1","exp":)") + QByteArray::number(exp) + '}') + QStringLiteral(".sig");
}

} // namespace

class TestSupabaseUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pkceMatchesTheRfcVector();
    void pkceVerifiersAreFreshAndUrlSafe();
    void timestamps_data();
    void timestamps();
    void tokenAnswers_data();
    void tokenAnswers();
    void storedSessionRoundTrip();
    void textsNestedTooDeepAreUnreadable_data();
    void textsNestedTooDeepAreUnreadable();
    void contentRange_data();
    void contentRange();
    void errorAnswers_data();
    void errorAnswers();
    void tableAddresses_data();
    void tableAddresses();
    void storagePathsThatCouldEscapeAreRefused_data();
    void storagePathsThatCouldEscapeAreRefused();
    void initializeNeedsAddressAndKey();
};

void TestSupabaseUnits::pkceMatchesTheRfcVector() {
    // RFC 7636, appendix B: the 32 octets, their verifier and its S256 challenge.
    const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                    125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                    191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    // Base64url without padding turns the 32 octets into a 43-character verifier.
    const QString verifier =
        pkce::verifierFromOctets(QByteArray(reinterpret_cast<const char*>(octets), sizeof(octets)));
    QCOMPARE(verifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    QCOMPARE(pkce::challengeFor(verifier), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

void TestSupabaseUnits::pkceVerifiersAreFreshAndUrlSafe() {
    // Only the RFC 7636 unreserved characters, 43 to 128 long. The S256 challenge is a 32-byte
    // digest in base64url, so it is 43 characters and must match too.
    static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    const QString a = pkce::generateVerifier();
    const QString b = pkce::generateVerifier();
    QVERIFY2(unreserved.match(a).hasMatch(), qPrintable(a));
    // Two draws that differ show each call takes new random octets and not a fixed value.
    QVERIFY(a != b);
    QVERIFY(unreserved.match(pkce::challengeFor(a)).hasMatch());
}

void TestSupabaseUnits::timestamps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty: unreadable

    // Microseconds are cut to milliseconds: .123456 becomes .123.
    QTest::newRow("zulu micro") << "2026-03-05T14:07:09.123456Z"
                                << "2026-03-05T14:07:09.123Z";
    // 08:07 at -06:00 is 14:07 UTC.
    QTest::newRow("offset colon") << "2026-03-05T08:07:09-06:00"
                                  << "2026-03-05T14:07:09.000Z";
    // PostgreSQL text form: a blank instead of T, one fractional digit and an hour-only offset.
    QTest::newRow("postgres text") << "2026-03-05 14:07:09.5+00"
                                   << "2026-03-05T14:07:09.500Z";
    // 15:07 at +0100 is 14:07 UTC.
    QTest::newRow("offset no colon") << "2026-03-05T15:07:09+0100"
                                     << "2026-03-05T14:07:09.000Z";
    // Without seconds they read as :00, and without a zone the time is taken as UTC.
    QTest::newRow("no zone is utc") << "2026-03-05T14:07"
                                    << "2026-03-05T14:07:00.000Z";
    // Nine digits are truncated and not rounded; rounding .999999999 would carry into the next
    // second.
    QTest::newRow("nine digits") << "2026-03-05T14:07:09.999999999Z"
                                 << "2026-03-05T14:07:09.999Z";
    // A date with no time is rejected, as is a day that does not exist.
    QTest::newRow("date only") << "2026-03-05"
                               << "";
    QTest::newRow("impossible day") << "2026-02-30T00:00:00Z"
                                    << "";
    QTest::newRow("garbage") << "mañana"
                             << "";
}

void TestSupabaseUnits::timestamps() {
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const QDateTime parsed = parseTimestamp(text);
    if (utc.isEmpty()) {
        QVERIFY(!parsed.isValid());
        return;
    }
    QVERIFY(parsed.isValid());
    // ISODateWithMs prints a trailing Z only for a UTC value, so this also checks that the result
    // is in UTC and not in local time.
    QCOMPARE(parsed.toString(Qt::ISODateWithMs), utc);
}

void TestSupabaseUnits::tokenAnswers_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    // Expected seconds from the fixed receipt moment to the session's expiry.
    QTest::addColumn<qint64>("expiresInSecondsFromReceipt");
    QTest::addColumn<int>("identities"); // -1: not listed

    // Three identities, but the third has no provider, so the rows that use this user expect two.
    const QString user = QStringLiteral(
        R"("user":{"id":"u1","email":"a@b.mx","identities":[{"id":"i1","provider":"email"},{"provider":"google","identity_data":{"email":"a@gmail.com"}},{"no":"provider"}]})");
    // The lifetime wins over an absolute expiry from a clock that may differ.
    QTest::newRow("lifetime")
        << QString(QStringLiteral(
                       R"({"access_token":"t","refresh_token":"r","expires_in":3600,"expires_at":1,)") +
                   user + QLatin1Char('}'))
        << true << qint64(3600) << 2;
    // 1000000100 minus the receipt time 1000000000 gives 100 seconds.
    QTest::newRow("absolute only")
        << QStringLiteral(
               R"({"access_token":"t","refresh_token":"r","expires_at":1000000100,"user":{"id":"u1"}})")
        << true << qint64(100) << -1;
    // The expiry comes from the token's exp: 1000000050 minus 1000000000 is 50. An empty
    // identities list is present with size 0, which differs from the -1 of a missing one.
    QTest::newRow("from token")
        << QString(QStringLiteral(R"({"access_token":")") + jwtWithExp(1000000050) +
                   QStringLiteral(R"(","refresh_token":"r","user":{"id":"u1","identities":[]}})"))
        << true << qint64(50) << 0;
    QTest::newRow("no refresh token")
        << QStringLiteral(R"({"access_token":"t","user":{"id":"u1"}})") << false << qint64(0) << -1;
    QTest::newRow("user without id") << QStringLiteral(
                                            R"({"access_token":"t","refresh_token":"r","user":{"id":""}})")
                                     << false << qint64(0) << -1;
    // Fields of the wrong JSON type are rejected, not converted.
    QTest::newRow("wrong types")
        << QStringLiteral(R"({"access_token":5,"refresh_token":["r"],"expires_in":"soon","user":"u1"})")
        << false << qint64(0) << -1;
    QTest::newRow("not an object") << QStringLiteral("[1,2]") << false << qint64(0) << -1;
}

void TestSupabaseUnits::tokenAnswers() {
    QFETCH(QString, json);
    QFETCH(bool, valid);
    QFETCH(qint64, expiresInSecondsFromReceipt);
    QFETCH(int, identities);

    // A fixed receipt time makes each expected lifetime a plain difference.
    const QDateTime received = QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC);
    const auto parsed = parseJson(json);
    // Every row is valid JSON, so any rejection comes from fromTokenResponse and not from the
    // parser.
    QVERIFY(parsed);
    const auto session = Session::fromTokenResponse(*parsed, received);
    QCOMPARE(session.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(received.secsTo(session->expiresAt), expiresInSecondsFromReceipt);
    QCOMPARE(session->user.id, QStringLiteral("u1"));
    QCOMPARE(session->user.identities.has_value(), identities >= 0);
    if (identities >= 0)
        QCOMPARE(session->user.identities->size(), identities);
    if (identities > 0) {
        QVERIFY(session->user.hasIdentity(QStringLiteral("google")));
        QVERIFY(!session->user.hasIdentity(QStringLiteral("github")));
        // The second identity's email is read from its identity_data.
        QCOMPARE(session->user.identities->at(1).email, QStringLiteral("a@gmail.com"));
    }
}

// A session goes through toJson() and back through fromStored(). Expiry stays absolute: it was
// received at 2000000000 with a 60 s lifetime, so it expires at 2000000060. A 61 s window from
// receipt reaches past that moment and a 59 s window does not.
void TestSupabaseUnits::storedSessionRoundTrip() {
    const auto json = parseJson(QStringLiteral(
        R"({"access_token":"t","refresh_token":"r","expires_in":60,"user":{"id":"u1","email":"a@b.mx","extra":{"k":12.0}}})"));
    const QDateTime received = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
    const auto session = Session::fromTokenResponse(*json, received);
    QVERIFY(session);
    const Json stored = session->toJson();
    const auto back = Session::fromStored(stored);
    QVERIFY(back);
    QCOMPARE(back->expiresAt, received.addSecs(60));
    QCOMPARE(back->expiresIn, qint64(60));
    QCOMPARE(back->refreshToken, QStringLiteral("r"));
    // Fields the client does not know survive, number forms included.
    QCOMPARE(jsonToText(back->user.raw["extra"]), QStringLiteral(R"({"k":12.0})"));
    QVERIFY(back->expiresWithin(std::chrono::seconds(61), received));
    QVERIFY(!back->expiresWithin(std::chrono::seconds(59), received));
    // A stored form without its absolute expiry is not trusted.
    Json broken = stored;
    broken.erase("expires_at");
    QVERIFY(!Session::fromStored(broken));
}

void TestSupabaseUnits::textsNestedTooDeepAreUnreadable_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    // depth opening brackets followed by the same number of closing ones.
    const auto nested = [](int depth, const char* open, const char* close) -> QByteArray {
        return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
    };
    // The limit sits between these two rows: 256 levels are read, 257 are not.
    QTest::newRow("256 lists deep") << nested(256, "[", "]") << true;
    QTest::newRow("257 lists deep") << nested(257, "[", "]") << false;
    // Far past the limit; it must come back as no value and must not crash the test process.
    QTest::newRow("100,000 objects deep") << QByteArray("{\"a\":").repeated(100000) + QByteArray("1") +
                                                 QByteArray("}").repeated(100000)
                                          << false;
    // Brackets inside strings are text, not nesting.
    QTest::newRow("brackets in a string") << QByteArray("[\"") + QByteArray("[").repeated(1000) + QByteArray("\"]")
                                          << true;
    // The escaped quote does not end the string, so the brackets after it are text.
    QTest::newRow("escaped quote in a string") << QByteArray(R"(["\"[[[", 1])") << true;
}

// A stored session or an answer nested that deep would overflow the stack
// when copied; it reads as no value (signed out, or a failed request).
void TestSupabaseUnits::textsNestedTooDeepAreUnreadable() {
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    QCOMPARE(parseJson(text).has_value(), readable);
    // The same text placed as user_metadata inside a token answer. Only unreadable rows are
    // checked here, because the two enclosing objects add to the depth of the readable ones.
    const QByteArray session = R"({"access_token":"t","refresh_token":"r","expires_in":60,)"
                               R"("user":{"id":"u1","user_metadata":)" +
                               text + "}}";
    if (!readable)
        QVERIFY(!parseJson(session));
}

void TestSupabaseUnits::contentRange_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("total"); // -1: not counted

    // The form is first-last/total; with * as the total the count is absent.
    QTest::newRow("counted") << QByteArray("0-24/573") << true << qint64(0) << qint64(24) << qint64(573);
    QTest::newRow("uncounted") << QByteArray("25-49/*") << true << qint64(25) << qint64(49) << qint64(-1);
    // With * as the range nothing was returned, and first and last read as -1.
    QTest::newRow("empty counted") << QByteArray("*/0") << true << qint64(-1) << qint64(-1) << qint64(0);
    // A leading unit word before the range is skipped.
    QTest::newRow("with unit") << QByteArray("items 5-9/12") << true << qint64(5) << qint64(9) << qint64(12);
    // A range that ends before it starts is refused.
    QTest::newRow("backwards") << QByteArray("9-5/12") << false << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("missing") << QByteArray() << false << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("garbage") << QByteArray("bytes=0-") << false << qint64(0) << qint64(0) << qint64(0);
}

void TestSupabaseUnits::contentRange() {
    QFETCH(QByteArray, header);
    QFETCH(bool, valid);
    const auto range = ContentRange::parse(header);
    QCOMPARE(range.has_value(), valid);
    if (!valid)
        return;
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(qint64, total);
    QCOMPARE(range->first, first);
    QCOMPARE(range->last, last);
    // A missing total compares as -1, as in the data rows.
    QCOMPARE(range->total.value_or(-1), total);
}

void TestSupabaseUnits::errorAnswers_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");

    // The auth service's current shape: the text is in msg and the code in error_code.
    QTest::newRow("auth current")
        << "auth" << 400
        << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << "Invalid login credentials"
        << "invalid_credentials";
    // OAuth shape: error gives the code and error_description the text.
    QTest::newRow("auth oauth form")
        << "auth" << 400
        << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
        << "Invalid Refresh Token"
        << "invalid_grant";
    // Here code is a string, but it is not taken as the error code, which stays empty.
    QTest::newRow("auth dated form")
        << "auth" << 422
        << QByteArray(R"({"code":"weak_password","message":"Password should be at least 6 characters."})")
        << "Password should be at least 6 characters."
        << "";
    // A body that is not JSON gives a message built from the status.
    QTest::newRow("auth html page") << "auth" << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                    << "Error HTTP 502"
                                    << "";
    QTest::newRow("table refusal")
        << "table" << 403
        << QByteArray(
               R"({"code":"42501","details":null,"hint":null,"message":"new row violates row-level security policy for table \"grupos\""})")
        << "new row violates row-level security policy for table \"grupos\""
        << "42501";
    // A plain-text body becomes the message as it stands.
    QTest::newRow("table plain text") << "table" << 503 << QByteArray("upstream down") << "upstream down"
                                      << "";
    // The status argument is kept apart from the statusCode field inside the body; the storage
    // error name comes from the error field.
    QTest::newRow("storage")
        << "storage" << 400
        << QByteArray(R"({"statusCode":"404","error":"not_found","message":"Object not found"})")
        << "Object not found"
        << "not_found";
}

void TestSupabaseUnits::errorAnswers() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    // kind picks the exception type whose fromResponse parses the body.
    if (kind == QLatin1String("auth")) {
        const auto e = AuthException::fromResponse(status, body);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.errorCode(), code);
        QCOMPARE(e.statusCode(), status);
    } else if (kind == QLatin1String("table")) {
        const auto e = PostgrestException::fromResponse(status, body);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code(), code);
        // The code is in the text as well, for callers that only print it.
        if (!code.isEmpty())
            QVERIFY(QString::fromUtf8(e.what()).contains(code));
    } else {
        const auto e = StorageException::fromResponse(status, body);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.error(), code);
    }
}

void TestSupabaseUnits::tableAddresses_data() {
    QTest::addColumn<QString>("value");
    // Values with the characters that would change a query if sent raw.
    QTest::newRow("plus and ampersand") << "a+b&select=secret";
    QTest::newRow("blank hash percent") << "x y#z%41";
    QTest::newRow("accents and quotes") << "Ñandú \"comillas\", (paréntesis)";
}

void TestSupabaseUnits::tableAddresses() {
    QFETCH(QString, value);
    auto client = offlineClient();
    // The builder strips blanks and newlines from select, quotes an in() value that contains a
    // comma, and writes desc when ascending is false. It adds nullslast for Nulls::last, uses asc
    // when no direction is given, and turns range(10, 19) into offset 10 and limit 10, since 19 -
    // 10 + 1 is 10.
    PostgrestQuery query = client->from(QStringLiteral("perfiles_maestros"));
    query.select(QStringLiteral("nombres, apellido_paterno,\n genero"))
        .eq(QStringLiteral("user_id"), value)
        .in(QStringLiteral("genero"), {QStringLiteral("femenino"), QStringLiteral("a,b")})
        .order(QStringLiteral("created_at"), false)
        .order(QStringLiteral("orden"), true, PostgrestQuery::Nulls::last)
        .order(QStringLiteral("id"))
        .range(10, 19);
    const QUrl url = query.selectUrl();
    // The table path is joined under the /base/ path of the client's URL.
    QCOMPARE(url.path(), QStringLiteral("/base/rest/v1/perfiles_maestros"));
    const QString encoded = QString::fromLatin1(url.toEncoded());
    // A raw + would read as a blank in a query string, and a raw blank is not allowed in a URL, so
    // both must be percent-encoded.
    QVERIFY2(!encoded.contains(QLatin1Char('+')), qPrintable(encoded));
    QVERIFY2(!encoded.contains(QLatin1Char(' ')), qPrintable(encoded));

    const QUrlQuery items(url);
    const auto pairs = items.queryItems(QUrl::FullyDecoded);
    // select, user_id, genero, order, offset and limit. A value such as a+b&select=secret must not
    // add a seventh item or a second select.
    QCOMPARE(pairs.size(), 6); // no value added a parameter
    QCOMPARE(items.queryItemValue(QStringLiteral("select"), QUrl::FullyDecoded),
             QStringLiteral("nombres,apellido_paterno,genero"));
    QCOMPARE(items.queryItemValue(QStringLiteral("user_id"), QUrl::FullyDecoded),
             QStringLiteral("eq.") + value);
    QCOMPARE(items.queryItemValue(QStringLiteral("genero"), QUrl::FullyDecoded),
             QStringLiteral(R"(in.(femenino,"a,b"))"));
    QCOMPARE(items.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded),
             QStringLiteral("created_at.desc,orden.asc.nullslast,id.asc"));
    QCOMPARE(items.queryItemValue(QStringLiteral("offset")), QStringLiteral("10"));
    QCOMPARE(items.queryItemValue(QStringLiteral("limit")), QStringLiteral("10"));
}

void TestSupabaseUnits::storagePathsThatCouldEscapeAreRefused_data() {
    QTest::addColumn<QString>("path");
    // Each path has a segment that could leave the given folder once resolved, or a form that is
    // refused along with those: ., .., an empty segment, backslashes, or an empty path.
    QTest::newRow("parent") << "error_reports/../otro/x.log";
    QTest::newRow("dot") << "error_reports/./x.log";
    QTest::newRow("empty segment") << "error_reports//x.log";
    QTest::newRow("backslash") << "error_reports\\..\\x.log";
    QTest::newRow("nothing") << "";
}

void TestSupabaseUnits::storagePathsThatCouldEscapeAreRefused() {
    QFETCH(QString, path);
    auto client = offlineClient();
    // Refused before any request: the address points at a closed port, so
    // an attempt would have been a NetworkException.
    const auto e = synctest::failure<StorageException>(
        client->storage().from(QStringLiteral("app_data")).upload(path, "x"));
    QVERIFY(e);
    // Status 0 means no HTTP answer was involved, so the refusal happened on the client.
    QCOMPARE(e->statusCode(), 0);
}

// The URL is set but anonKey is left unset, so initialize() fails and the message names the key
// that is missing.
void TestSupabaseUnits::initializeNeedsAddressAndKey() {
    SupabaseOptions options;
    options.sessionStorage = SessionStorage::memory;
    options.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
    SupabaseClient client(options);
    const auto e = synctest::failure<SupabaseException>(client.initialize());
    QVERIFY(e);
    QVERIFY(e->message().contains(QStringLiteral("SUPABASE_ANON_KEY")));
}

QTEST_GUILESS_MAIN(TestSupabaseUnits)
#include "tst_supabase_units.moc"
