/*
 * Qt Test cases for the password update page, run on the same AccountFixture. Each page is built
 * with a done callback that increments a shared counter, so a test can tell how many times a
 * change succeeded. Tests type a password, press the update button or Enter, and then check the
 * bar's text and colour, the loading state, the counter, and the PUT /auth/v1/user requests. After
 * a success they sign in again against the local cloud with both the new and the old password.
 */
#include "fixtures/account_test_support.h"

#include "pages/gate/auth_gate.h"
#include "pages/account/update_password_page.h"
#include "widgets/busy_button.h"
#include "widgets/material_colors.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The counter is shared between the test and the callback the page holds, so both see the same
// count.
struct Opened {
    UpdatePasswordPage* page;
    std::shared_ptr<int> doneCalls;
};

Opened openPage(AccountFixture& f) {
    auto calls = std::make_shared<int>(0);
    // The callback captures the shared counter by value; each call adds one.
    auto* page = new UpdatePasswordPage([calls] { ++*calls; });
    f.ui.navigator->push(page);
    return {page, calls};
}

} // namespace

class TestUpdatePasswordPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installAccountLook(); }

    // Fewer than six characters once the blanks around them are gone.
    void tooShort_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("five characters") << "abcde";
        // After trimming, "   abcd   " has four characters, so it is rejected like "abcde".
        QTest::newRow("four between blanks") << "   abcd   ";
        QTest::newRow("nothing") << "";
    }

    void tooShort() {
        QFETCH(QString, password);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        auto [page, done] = openPage(f);
        typeInto(page->passwordField(), password);
        f.requests(QString());
        click(page->updateButton());
        QCOMPARE(f.barText(), QStringLiteral("La contraseña debe tener al menos 6 caracteres"));
        QVERIFY(near(f.barColor(), QColor(MaterialColors::red)));
        QVERIFY(!page->isLoading());
        QCOMPARE(*done, 0);
        // The rejection happens before any request: the callback is not called and no PUT is
        // recorded.
        QCOMPARE(f.requests(QStringLiteral("PUT /auth/v1/user")), QStringList());
    }

    // Six characters with blanks around them: saved without the blanks,
    // by the button or by Enter.
    void changesThePassword_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("button") << false;
        QTest::newRow("Enter") << true;
    }

    void changesThePassword() {
        QFETCH(bool, byEnter);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString email = QStringLiteral("recupera@escuela.mx");
        QVERIFY(!f.cloud.signUpTeacher(email).isEmpty());
        auto [page, done] = openPage(f);
        // Trimmed, "  nueva1  " becomes "nueva1", exactly six characters, the shortest accepted
        // length.
        typeInto(page->passwordField(), QStringLiteral("  nueva1  "));
        if (byEnter)
            pressEnter(page->passwordField());
        else
            click(page->updateButton());
        QVERIFY(page->isLoading());
        QVERIFY(page->updateButton()->isBusy());
        QVERIFY(!page->cancelButton()->isEnabled());
        // QPointer turns null if the page is deleted, so the wait does not dereference a destroyed
        // page.
        QVERIFY(waitFor([p = QPointer(page)] { return p && !p->isLoading(); }));
        QCOMPARE(f.barText(), QStringLiteral("Contraseña actualizada correctamente."));
        QVERIFY(near(f.barColor(), QColor(MaterialColors::green)));
        QCOMPARE(*done, 1);
        QVERIFY(page->cancelButton()->isEnabled());

        // After signing out, the trimmed password must sign in, and the fixture's original
        // password must throw AuthException.
        f.cloud.signOut();
        auto signIn = [&](const QString& password) {
            return synctest::await(f.cloud.client().auth().signInWithPassword(email, password));
        };
        QVERIFY(signIn(QStringLiteral("nueva1")).session);
        QVERIFY_THROWS_EXCEPTION(plumaris::supabase::AuthException, signIn(LocalCloudFixture::password));
    }

    void failures_data() {
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("error");
        // The teacher's current password: the service refuses it in its own words.
        QTest::newRow("refused by the service")
            << false << "New password should be different from the old password.";
        // With no answer the page shows its own generic message instead.
        QTest::newRow("no answer") << true << "Ocurrió un error al actualizar la contraseña";
    }

    void failures() {
        QFETCH(bool, serverDown);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        if (serverDown)
            f.cloud.server().kill();
        auto [page, done] = openPage(f);
        typeInto(page->passwordField(), LocalCloudFixture::password);
        click(page->updateButton());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QTEST(f.barText(), "error");
        QVERIFY(near(f.barColor(), QColor(MaterialColors::red)));
        QCOMPARE(*done, 0);
        // A failure leaves the page current, the button enabled again and the callback uncalled.
        QCOMPARE(f.ui.navigator->currentPage(), page);
        QVERIFY(page->updateButton()->isEnabled());
    }

    // A second press while the change runs sends nothing more.
    void secondPressWhileBusy() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        auto [page, done] = openPage(f);
        typeInto(page->passwordField(), QStringLiteral("otra-clave-7"));
        f.requests(QString());
        // Two clicks, Enter and cancel during one change: a single PUT is recorded and the
        // callback fires once.
        click(page->updateButton());
        click(page->updateButton());
        pressEnter(page->passwordField());
        click(page->cancelButton());
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        QCOMPARE(f.requests(QStringLiteral("PUT /auth/v1/user")).size(), 1);
        QCOMPARE(*done, 1);
    }

    // Needs no cloud. The field starts obscured, and the toggle's iconName property goes from
    // visibility_off to visibility.
    void eyeButton() {
        AccountFixture f;
        auto [page, done] = openPage(f);
        QVERIFY(page->obscurePassword());
        auto* eye = page->passwordField()->findChild<QToolButton*>(QStringLiteral("obscureToggle"));
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility_off"));
        click(eye);
        QVERIFY(!page->obscurePassword());
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility"));
    }

    // Cancelling signs out: the local record goes and the gate comes back.
    void cancelSignsOut() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // The cached key is checked both in the preference store and on disk after the sign-out.
        f.ui.store(QStringLiteral("maestro_nombres"), QStringLiteral("Ana"));
        auto [page, done] = openPage(f);
        click(page->cancelButton());
        QVERIFY(waitFor([&f] { return qobject_cast<AuthGate*>(f.ui.navigator->currentPage()) != nullptr; }));
        QVERIFY(!f.ui.prefs().containsKey(QStringLiteral("maestro_nombres")));
        QVERIFY(!f.ui.onDisk(QStringLiteral("maestro_nombres")));
    }

    void shots() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        auto [page, done] = openPage(f);
        settle(100);
        f.ui.shot(QStringLiteral("password-empty"));
        typeInto(page->passwordField(), QStringLiteral("abc"));
        click(page->updateButton());
        f.ui.shot(QStringLiteral("password-too-short"));
        // Hides the too-short bar so it does not cover the later shots.
        f.hideBar();
        typeInto(page->passwordField(), QStringLiteral("una-clave-nueva"));
        click(page->passwordField()->findChild<QToolButton*>(QStringLiteral("obscureToggle")));
        click(page->updateButton());
        // Delivers only pending layout requests, so the busy shot is taken before the change's
        // answer is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        f.ui.shot(QStringLiteral("password-busy"));
        QVERIFY(waitFor([page] { return !page->isLoading(); }));
        f.ui.shot(QStringLiteral("password-done"));
    }
};

QTEST_MAIN(TestUpdatePasswordPage)
#include "tst_update_password_page.moc"
