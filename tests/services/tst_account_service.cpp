// What the account service tells about the session, and the events it
// passes on, against the local cloud. The screens' tests cover the
// requests and their messages.

#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"

#include "services/account_service.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(AccountEvent)

class TestAccountService : public QObject {
    Q_OBJECT

private slots:
    // Before start-up made the client everything reads as signed out, and
    // neither a subscription nor a sign-out fails.
    void withoutAClient() {
        QVERIFY(!AccountService::isAvailable());
        QVERIFY(!AccountService::hasSession());
        QVERIFY(!AccountService::currentUserId());
        QCOMPARE(AccountService::currentEmail(), QString());
        QVERIFY(!AccountService::isGoogleLinked());
        QObject context;
        AccountService::subscribe(&context, [](AccountEvent) { QFAIL("no client, no events"); });
        synctest::await(AccountService::signOut());
    }

    void sessionFacts() {
        PreferenceFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!AccountService::hasSession());
        QVERIFY(!AccountService::isGoogleLinked());

        const QString email = QStringLiteral("datos@escuela.mx");
        synctest::await(AccountService::signUp(email, LocalCloudFixture::password));
        QVERIFY(AccountService::hasSession());
        QCOMPARE(AccountService::currentUserId(), cloud.client().auth().currentSession()->user.id);
        QCOMPARE(AccountService::currentEmail(), email);
        // Signed up by e-mail: identities listed, none of them Google.
        QCOMPARE(AccountService::isGoogleLinked(), std::optional<bool>(false));

        synctest::await(AccountService::signOut());
        QVERIFY(!AccountService::hasSession());
        QCOMPARE(AccountService::currentEmail(), QString());
        QVERIFY(!AccountService::isGoogleLinked());
    }

    // Each event reaches the subscriber as the service's own kind, in
    // order, until its context is gone.
    void eventsUntilTheContextGoes() {
        PreferenceFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        auto seen = std::make_shared<QList<AccountEvent>>();
        auto context = std::make_unique<QObject>();
        AccountService::subscribe(context.get(), [seen](AccountEvent event) { seen->append(event); });
        QCoreApplication::processEvents();
        seen->clear(); // the latest event before subscribing

        const QString email = QStringLiteral("eventos@escuela.mx");
        synctest::await(AccountService::signUp(email, LocalCloudFixture::password));
        synctest::await(AccountService::changePassword(QStringLiteral("otra-clave-456")));
        synctest::await(AccountService::signOut());
        QVERIFY(synctest::spinUntil([seen] { return seen->size() >= 3; }, waits::kMs));
        QCOMPARE(*seen, (QList<AccountEvent>{AccountEvent::signedIn, AccountEvent::userUpdated,
                                             AccountEvent::signedOut}));

        context.reset();
        synctest::await(AccountService::signIn(email, QStringLiteral("otra-clave-456")));
        QCoreApplication::processEvents();
        QCOMPARE(seen->size(), 3);
    }
};

QTEST_MAIN(TestAccountService)
#include "tst_account_service.moc"
