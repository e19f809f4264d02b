/*
 * Unit tests for the engine's codec and channels, run in one process through a Messenger that has
 * a host end and an app end. Handlers are registered on the host end and called from the app end.
 * Calls are made either synchronously with invokeSync or by awaiting call() from a small eager
 * coroutine. The tests cover value round trips, refusal of malformed bytes, error codes for
 * missing channels, throwing and silent handlers, deferred answers, and event streams that are
 * cancelled when the subscription goes away.
 */
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/standard_codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>

#include <coroutine>

using namespace plumaris::engine;

namespace {
// Minimal eager coroutine so the awaitable can be tested without QCoro.
struct Eager {
    // Both suspend points are suspend_never, so the coroutine runs inside the call until its first
    // real suspension, and its frame frees itself when the body ends. A fault inside it ends the
    // test process.
    struct promise_type {
        Eager get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

// Eager carries no value, so the result and the completion flag go out through pointers. finished
// becomes true only after the awaited call has been answered and the coroutine has resumed.
Eager awaitCall(MethodChannel channel, QString method, MethodResult* out, bool* finished) {
    *out = co_await channel.call(method, QCborValue(7));
    *finished = true;
}
} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codecRoundTrip_data();
    void codecRoundTrip();
    void codecRejectsGarbage();
    void methodCallAnswers();
    void unregisteredChannelAndMethodAreErrors();
    void throwingAndForgetfulHandlersStillAnswer();
    void deferredAnswerResumesAwaiter();
    void invokeSyncRefusesDeferredHost();
    void eventChannelStreamsAndCancels();
};

void TestEngine::codecRoundTrip_data() {
    QTest::addColumn<QCborValue>("value");
    QTest::newRow("null") << QCborValue(QCborValue::Null);
    QTest::newRow("true") << QCborValue(true);
    QTest::newRow("false") << QCborValue(false);
    // The magnitude is one past 2^53, which a double cannot hold exactly, so the value survives
    // only if the codec keeps integers as integers.
    QTest::newRow("integer") << QCborValue(qint64(-9007199254740993LL));
    // A real with an integral value: the type check in codecRoundTrip fails if it comes back as
    // the integer 8.
    QTest::newRow("real") << QCborValue(8.0);
    QTest::newRow("real fraction") << QCborValue(0.1);
    QTest::newRow("empty text") << QCborValue(QString());
    QTest::newRow("non-ascii text") << QCborValue(QStringLiteral("Ética, Naturaleza y Sociedades ✅ ñ"));
    QTest::newRow("bytes") << QCborValue(QByteArray("\x00\x01\xff", 3));
    QTest::newRow("empty list") << QCborValue(QCborArray());
    QTest::newRow("empty map") << QCborValue(QCborMap());
    QCborMap inner;
    inner.insert(QStringLiteral("fecha"), QStringLiteral("2026-03-08"));
    inner.insert(QStringLiteral("valor"), 9.5);
    // The list mixes an integer, text, a map, a list holding an empty list, and a null. The outer
    // map adds a non-ASCII key and an empty map.
    QCborArray nested{1, QStringLiteral("dos"), inner, QCborArray{QCborArray{}}, QCborValue(QCborValue::Null)};
    QCborMap outer;
    outer.insert(QStringLiteral("lista"), nested);
    outer.insert(QStringLiteral("vacío"), QCborMap());
    QTest::newRow("nested") << QCborValue(outer);
}

void TestEngine::codecRoundTrip() {
    QFETCH(QCborValue, value);
    bool ok = false;
    const QCborValue back = StandardCodec::decode(StandardCodec::encode(value), &ok);
    QVERIFY(ok);
    QCOMPARE(back, value);
    // An integer stays an integer and a real a real across the wire.
    QCOMPARE(back.type(), value.type());
}

void TestEngine::codecRejectsGarbage() {
    bool ok = true;
    StandardCodec::decode(QByteArray("\xff\xff\x1c", 3), &ok);
    QVERIFY(!ok);
    // A reply envelope that does not decode becomes an error result, not a success.
    const MethodResult r = MethodResult::decodeEnvelope(QByteArray("junk"), QStringLiteral("m"));
    QCOMPARE(r.kind, MethodResult::Kind::error);
}

void TestEngine::methodCallAnswers() {
    Messenger messenger;
    MethodChannel host(messenger.host(), QStringLiteral("t/echo"));
    // The handler answers at once, so invokeSync has each result before it returns.
    host.setMethodCallHandler([](const MethodCall& call, const MethodReply& reply) {
        if (call.method == QLatin1String("echo"))
            reply.success(call.arguments);
        else if (call.method == QLatin1String("fail"))
            reply.error(QStringLiteral("E1"), QStringLiteral("falló"), QCborValue(42));
        else
            reply.notImplemented();
    });
    MethodChannel app(messenger.app(), QStringLiteral("t/echo"));
    QCborMap args;
    args.insert(QStringLiteral("k"), QStringLiteral("v"));
    MethodResult r = app.invokeSync(QStringLiteral("echo"), args);
    QVERIFY(r.ok());
    QCOMPARE(r.value, QCborValue(args));

    r = app.invokeSync(QStringLiteral("fail"));
    QCOMPARE(r.kind, MethodResult::Kind::error);
    QCOMPARE(r.code, QStringLiteral("E1"));
    QCOMPARE(r.message, QStringLiteral("falló"));
    QCOMPARE(r.details, QCborValue(42));
}

void TestEngine::unregisteredChannelAndMethodAreErrors() {
    Messenger messenger;
    // A temporary channel is enough to make a call. With no handler under that name, the result is
    // channel-not-registered.
    MethodResult r = MethodChannel(messenger.app(), QStringLiteral("t/none")).invokeSync(QStringLiteral("x"));
    QVERIFY(!r.ok());
    QCOMPARE(r.code, QStringLiteral("channel-not-registered"));

    // The handler stays registered after this temporary channel object is destroyed, as the next
    // call shows.
    MethodChannel(messenger.host(), QStringLiteral("t/some"))
        .setMethodCallHandler([](const MethodCall&, const MethodReply& reply) { reply.notImplemented(); });
    r = MethodChannel(messenger.app(), QStringLiteral("t/some")).invokeSync(QStringLiteral("nope"));
    QCOMPARE(r.kind, MethodResult::Kind::notImplemented);
    QVERIFY(!r.ok());
    QVERIFY(r.message.contains(QStringLiteral("nope")));

    // The host end does not answer for the app end's handlers.
    r = MethodChannel(messenger.host(), QStringLiteral("t/some")).invokeSync(QStringLiteral("x"));
    QCOMPARE(r.code, QStringLiteral("channel-not-registered"));
}

void TestEngine::throwingAndForgetfulHandlersStillAnswer() {
    Messenger messenger;
    MethodChannel(messenger.host(), QStringLiteral("t/bad"))
        .setMethodCallHandler([](const MethodCall& call, const MethodReply&) {
            if (call.method == QLatin1String("throw"))
                throw std::runtime_error("boom");
            // "forget": drop the reply without answering.
        });
    MethodChannel app(messenger.app(), QStringLiteral("t/bad"));
    // An exception escaping the handler becomes an error reply whose message is the exception's
    // what() text.
    MethodResult r = app.invokeSync(QStringLiteral("throw"));
    QCOMPARE(r.code, QStringLiteral("handler-exception"));
    QCOMPARE(r.message, QStringLiteral("boom"));
    // Returning without using the reply still answers the caller, with the code no-reply.
    r = app.invokeSync(QStringLiteral("forget"));
    QCOMPARE(r.code, QStringLiteral("no-reply"));
}

void TestEngine::deferredAnswerResumesAwaiter() {
    Messenger messenger;
    std::optional<MethodReply> pending;
    MethodChannel(messenger.host(), QStringLiteral("t/later"))
        .setMethodCallHandler([&pending](const MethodCall&, const MethodReply& reply) { pending = reply; });
    MethodResult result;
    bool finished = false;
    awaitCall(MethodChannel(messenger.app(), QStringLiteral("t/later")), QStringLiteral("m"), &result, &finished);
    QVERIFY(!finished);
    QVERIFY(pending.has_value());
    // Answering resumes the suspended awaitCall inside this call, so finished is already true on
    // the next line.
    pending->success(QStringLiteral("listo"));
    QVERIFY(finished);
    QCOMPARE(result.value.toString(), QStringLiteral("listo"));

    // An immediate answer does not suspend at all.
    MethodChannel(messenger.host(), QStringLiteral("t/now"))
        .setMethodCallHandler([](const MethodCall& c, const MethodReply& reply) { reply.success(c.arguments); });
    finished = false;
    awaitCall(MethodChannel(messenger.app(), QStringLiteral("t/now")), QStringLiteral("m"), &result, &finished);
    QVERIFY(finished);
    // The 7 is the argument that awaitCall sends, echoed back by the handler.
    QCOMPARE(result.value.toInteger(), 7);
}

void TestEngine::invokeSyncRefusesDeferredHost() {
    Messenger messenger;
    std::optional<MethodReply> pending;
    MethodChannel(messenger.host(), QStringLiteral("t/later"))
        .setMethodCallHandler([&pending](const MethodCall&, const MethodReply& reply) { pending = reply; });
    // invokeSync cannot wait for a deferred answer, so it returns no-immediate-reply instead of
    // blocking.
    const MethodResult r = MethodChannel(messenger.app(), QStringLiteral("t/later")).invokeSync(QStringLiteral("m"));
    QCOMPARE(r.code, QStringLiteral("no-immediate-reply"));
    pending->success(); // a late answer goes nowhere and hurts nobody
}

void TestEngine::eventChannelStreamsAndCancels() {
    Messenger messenger;
    EventSink sink;
    int cancels = 0;
    EventChannel(messenger.host(), QStringLiteral("t/events"))
        .setStreamHandler({[&sink](const QCborValue&, const EventSink& s) {
                               sink = s;
                               s.success(QStringLiteral("primero"));
                               return MethodResult::success();
                           },
                           [&cancels](const QCborValue&) { ++cancels; }});
    QStringList seen;
    QStringList errors;
    bool done = false;
    {
        // The subscription lives only in this block, and destroying it at the closing brace
        // cancels the stream.
        EventSubscription sub = EventChannel(messenger.app(), QStringLiteral("t/events"))
                                    .listen([&seen](const QCborValue& v) { seen << v.toString(); },
                                            [&errors](const MethodResult& e) { errors << e.code; },
                                            [&done] { done = true; });
        QVERIFY(sub.isActive());
        sink.success(QStringLiteral("segundo"));
        // An error event goes to the error callback, which records it by its code.
        sink.error(QStringLiteral("E"), QStringLiteral("m"));
        QCOMPARE(seen, (QStringList{QStringLiteral("primero"), QStringLiteral("segundo")}));
        QCOMPARE(errors, QStringList{QStringLiteral("E")});
    }
    // Leaving the block cancelled the stream exactly once and made the host's sink inactive. The
    // late event below is dropped, and the done callback is never called.
    QCOMPARE(cancels, 1);
    QVERIFY(!sink.isActive());
    sink.success(QStringLiteral("tarde"));
    QCOMPARE(seen.size(), 2);
    QVERIFY(!done);

    // Listening where no stream is registered reports an error, not silence.
    QStringList missing;
    EventSubscription none = EventChannel(messenger.app(), QStringLiteral("t/none"))
                                 .listen({}, [&missing](const MethodResult& e) { missing << e.code; });
    QCOMPARE(missing, QStringList{QStringLiteral("channel-not-registered")});
}

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
