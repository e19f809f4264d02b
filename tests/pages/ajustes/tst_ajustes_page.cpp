// The settings screen against the project's local cloud: the busy overlay
// during an upload, the download question, the restarts, the demo school,
// the Google row and its link (with the unsent-changes question first), the
// error report, the switch, the state drop-down and the palette grid.

#include "fixtures/waits.h"
#include "pages/ajustes/ajustes_test_support.h"

#include "fixtures/log_capture.h"
#include "pages/ajustes/ajustes_rows.h"
#include "pages/ajustes/busy_overlay.h"
#include "pages/ajustes/palette_grid.h"
#include "pages/ajustes/trimestre_dates_dialog.h"
#include "services/account_service.h"
#include "services/demo_seeder_service.h"
#include "services/preferences_service.h"
#include "widgets/app_theme.h"
#include "widgets/circular_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/switch.h"
#include "widgets/unsent_changes_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace ajustestest;
using namespace AjustesLogic;

namespace {

// The app's client again, recording the pages it asks the browser to open.
std::shared_ptr<QList<QUrl>> recordBrowser(AccountFixture& f) {
    // The list is shared with the opener lambda that the client keeps after this function returns;
    // the test reads it to see which pages were opened instead of launching a browser.
    auto opened = std::make_shared<QList<QUrl>>();
    plumaris::supabase::SupabaseOptions options;
    options.url = f.cloud.server().url();
    options.anonKey = LocalCloudServer::anonKey();
    // Sessions are kept in memory and tokens are not refreshed automatically during the test.
    options.sessionStorage = plumaris::supabase::SessionStorage::memory;
    options.autoRefreshToken = false;
    options.urlOpener = [opened](const QUrl& url) { opened->append(url); };
    // The wait makes the new client ready before the caller signs up through it.
    synctest::await(plumaris::supabase::Supabase::initialize(std::move(options)));
    return opened;
}

// Rows are found by object name among the page's descendants.
SettingsRow* row(AjustesPage* page, const QString& name) {
    return page->findChild<SettingsRow*>(name);
}

// The unsent-changes question is a top-level window of its own, so it is looked for among those; a
// hidden one left from earlier does not count.
QMessageBox* unsentQuestion() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("unsentChangesDialog") && w->isVisible())
            return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

// Rows that are disabled while an action runs.
const QStringList kBusyRows{QStringLiteral("uploadRow"),     QStringLiteral("downloadRow"),
                            QStringLiteral("autoSyncRow"),   QStringLiteral("seedDemoRow"),
                            QStringLiteral("removeDemoRow"), QStringLiteral("storageRow"),
                            QStringLiteral("reportRow")};
// Rows that stay enabled while busy; only the overlay keeps the pointer and the keys from them.
const QStringList kFreeRows{QStringLiteral("datesRow"), QStringLiteral("estadoRow"),
                            QStringLiteral("profileRow"), QStringLiteral("googleRow")};

} // namespace

class TestAjustesPage : public QObject {
    Q_OBJECT

private slots:
    // Fixes the current time at 15 Oct 2025 10:00 for every test.
    void initTestCase() {
        installAccountLook();
        pinNow(QDateTime(QDate(2025, 10, 15), QTime(10, 0)));
    }
    // Resets the sync service, then flushes pending deletions so pages and dialogs left by one
    // test do not reach the next.
    void cleanup() {
        SyncService::resetForTesting();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // While an upload runs the overlay covers the list and takes the pointer
    // and the keys; only the rows the screen marks are disabled. Afterwards
    // everything works again and the bar tells the outcome.
    void uploadShowsTheOverlay_data() {
        QTest::addColumn<bool>("cloudUp");
        QTest::newRow("the upload succeeds") << true;
        QTest::newRow("the cloud is gone") << false;
    }

    void uploadShowsTheOverlay() {
        QFETCH(bool, cloudUp);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        addGrupo(addCentro(QStringLiteral("Telesecundaria 12")));
        AppStores::current().centros().loadCentros();
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        // Stopping the server before the upload starts makes it fail.
        if (!cloudUp)
            f.cloud.server().kill();

        // startUpload sets busy at once, so the checks below run before any reply arrives.
        page->startUpload();
        QVERIFY(page->isBusy());
        QVERIFY(page->overlay()->isVisible());
        QVERIFY(page->syncIndicator()->isVisibleTo(page));
        for (const QString& name : kBusyRows)
            QVERIFY2(!row(page, name)->isEnabled(), qPrintable(name));
        for (const QString& name : kFreeRows)
            QVERIFY2(row(page, name)->isEnabled(), qPrintable(name));
        // Neither a click nor a key reaches the rows under the overlay.
        QTest::mouseClick(row(page, QStringLiteral("datesRow")), Qt::LeftButton);
        // The click, the key and the palette tile must all be absorbed: the dates dialog stays
        // closed and the palette stays as it was.
        row(page, QStringLiteral("datesRow"))->setFocus();
        QTest::keyClick(row(page, QStringLiteral("datesRow")), Qt::Key_Return);
        const QString palette = AppStores::current().theme().selectedThemeId();
        QTest::mouseClick(page->paletteGrid()->tiles().at(3), Qt::LeftButton);
        QVERIFY(!page->datesDialog());
        QCOMPARE(AppStores::current().theme().selectedThemeId(), palette);

        // waitFor keeps the event loop running until the condition holds, which lets the upload's
        // reply arrive.
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QVERIFY(!page->overlay()->isVisible());
        // The indicator is waited for on its own because it may hide after busy clears.
        QVERIFY(waitFor([page] { return !page->syncIndicator()->isVisibleTo(page); }));
        for (const QString& name : kBusyRows)
            QVERIFY2(row(page, name)->isEnabled(), qPrintable(name));
        // Exactly two bars: the white start message and the outcome.
        QCOMPARE(bars.entries.size(), 2);
        QCOMPARE(bars.entries.at(0).text, Texts::uploading);
        QCOMPARE(bars.entries.at(0).color, BarColor::white);
        QCOMPARE(bars.last().text, cloudUp ? Texts::uploaded : Texts::uploadFailed);
        QCOMPARE(bars.last().color, cloudUp ? BarColor::green : BarColor::red);
        // The one school added above reached the cloud table.
        if (cloudUp)
            QCOMPARE(f.cloud.rows(QStringLiteral("centros_trabajo")).size(), size_t(1));

        // The rows work again.
        QTest::mouseClick(row(page, QStringLiteral("datesRow")), Qt::LeftButton);
        QVERIFY(page->datesDialog());
        // Rejecting closes the dialog so it does not stay open past the test.
        page->datesDialog()->reject();
    }

    // The download asks first; only "Descargar" replaces the record, and a
    // success restarts at the gate 800 ms later with busy kept until then.
    void downloadAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cloudUp");
        QTest::newRow("Cancelar") << "cancel" << true;
        QTest::newRow("dismissed with Escape") << "escape" << true;
        QTest::newRow("Descargar") << "download" << true;
        QTest::newRow("Descargar with the cloud gone") << "download" << false;
    }

    void downloadAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, cloudUp);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // The cloud holds one school the local record no longer has, and the local record holds
        // one the cloud lacks; after a download only the cloud's should remain.
        const CentroTrabajo enLaNube = addCentro(QStringLiteral("Escuela en la nube"));
        QVERIFY(synctest::await(SyncService::uploadLocalData()));
        LocalCentroTrabajoRepository().deleteCentro(enLaNube.id);
        const CentroTrabajo local = addCentro(QStringLiteral("Escuela solo local"));
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        // Discards the requests the server recorded during setup.
        f.cloud.server().takeRequests();

        page->askDownload();
        // A QPointer because the dialog may be deleted once answered, which the wait below allows
        // for.
        QPointer<ConfirmDialog> dialog = page->downloadDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), Texts::downloadTitle);
        QCOMPARE(dialog->text(), Texts::downloadQuestion);
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Descargar"));
        // The server stops after the question shows, so only the download itself meets the missing
        // cloud.
        if (!cloudUp)
            f.cloud.server().kill();
        if (answer == QLatin1String("cancel"))
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !dialog || !dialog->isVisible(); }));

        if (answer != QLatin1String("download")) {
            // Lets every timer due within 300 ms fire, to show a declined question starts nothing
            // late.
            QVERIFY(waits::pastTimersDueWithin(300));
            QVERIFY(!page->isBusy());
            QVERIFY(bars.entries.isEmpty());
            // No REST read was made and the local-only school is still first in the record.
            QCOMPARE(f.requests(QStringLiteral("GET /rest")), QStringList());
            QCOMPARE(LocalCentroTrabajoRepository().getCentros().first().id, local.id);
            return;
        }
        QCOMPARE(bars.entries.first().text, Texts::downloading);
        QCOMPARE(bars.entries.first().color, BarColor::white);
        // The watch uses the bars' clock, so restart and bar times share one scale.
        RestartWatch restart(f.ui, bars.clock);
        // Two bars: the white start message and the outcome.
        QVERIFY(waitFor([&] { return bars.entries.size() == 2; }));
        if (!cloudUp) {
            QCOMPARE(bars.last().text, Texts::downloadFailed);
            QCOMPARE(bars.last().color, BarColor::red);
            QVERIFY(!page->isBusy());
            // Waits past the restart delay plus 100 ms of margin to show no restart follows a
            // failed download.
            QVERIFY(waits::pastTimersDueWithin(int(AjustesPage::restartDelay.count()) + 100));
            QVERIFY(!restartedAtGate(f.ui));
            return;
        }
        QCOMPARE(bars.last().text, Texts::downloaded);
        QCOMPARE(bars.last().color, BarColor::green);
        // Busy stays set after success until the restart replaces the screen.
        QVERIFY(page->isBusy());
        // The stores now hold only the cloud's school.
        QCOMPARE(AppStores::current().centros().centros().size(), 1);
        QCOMPARE(AppStores::current().centros().centros().first().id, enLaNube.id);
        QVERIFY(!restartedAtGate(f.ui));
        QVERIFY(waitFor([&] { return restartedAtGate(f.ui); }));
        // The restart comes no sooner than restartDelay after the success bar; with 800 ms that is
        // at least 800 on the shared clock.
        QVERIFY(restart.at() - bars.last().at >= AjustesPage::restartDelay.count());
    }

    // The download, the demo load and the demo removal end with a restart
    // 800 ms after the stores were reloaded (the local wipe's restart is in
    // the dialogs' test); none comes once the screen is gone.
    void restarts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("leaveFirst");
        QTest::newRow("download") << "download" << false;
        QTest::newRow("load the demo school") << "seed" << false;
        QTest::newRow("remove the demo school") << "remove" << false;
        QTest::newRow("the screen closes before the restart") << "seed" << true;
    }

    void restarts() {
        QFETCH(QString, action);
        QFETCH(bool, leaveFirst);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // Removal needs a demo school to remove, so one is seeded first.
        if (action == QLatin1String("remove"))
            QVERIFY(DemoSeederService::seedDemoSchool());
        QPointer<AjustesPage> page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        // The green text each action ends with.
        const QString expected = action == QLatin1String("download") ? Texts::downloaded
                                 : action == QLatin1String("seed")   ? Texts::seeded
                                                                     : Texts::demoRemoved;
        if (action == QLatin1String("download")) {
            page->askDownload();
            QTest::mouseClick(page->downloadDialog()->confirmButton(), Qt::LeftButton);
        } else if (action == QLatin1String("seed")) {
            QTest::mouseClick(row(page, QStringLiteral("seedDemoRow")), Qt::LeftButton);
            QCOMPARE(bars.entries.first().text, Texts::seeding);
            QCOMPARE(bars.entries.first().color, BarColor::teal);
        } else {
            QTest::mouseClick(row(page, QStringLiteral("removeDemoRow")), Qt::LeftButton);
            QCOMPARE(bars.entries.first().text, Texts::removingDemo);
            QCOMPARE(bars.entries.first().color, BarColor::red);
        }
        RestartWatch restart(f.ui, bars.clock);
        QVERIFY(waitFor([&] { return bars.last().text == expected; }));
        // The restart delay is measured from this bar.
        const qint64 shownAt = bars.last().at;
        QCOMPARE(bars.last().color, BarColor::green);
        QVERIFY(page->isBusy());
        // The stores hold what the action left.
        bool demo = false;
        // A school with the demo clave is in the stores only after seeding.
        for (const CentroTrabajo& c : AppStores::current().centros().centros())
            demo = demo || c.clave == DemoSeederService::demoClave;
        QCOMPARE(demo, action == QLatin1String("seed"));
        // Leaving first: the page is popped and its deletion flushed, so the QPointer is null, and
        // no restart comes once the delay has passed.
        if (leaveFirst) {
            f.ui.navigator->pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(page.isNull());
            QVERIFY(waits::pastTimersDueWithin(int(AjustesPage::restartDelay.count()) + 100));
            QVERIFY(!restartedAtGate(f.ui));
            return;
        }
        QVERIFY(!restartedAtGate(f.ui));
        QVERIFY(waitFor([&] { return restartedAtGate(f.ui); }));
        // At least restartDelay lies between the green bar and the restart.
        QVERIFY(restart.at() - shownAt >= AjustesPage::restartDelay.count());
    }

    // A seeding that reports false gives the orange bar and no restart.
    void refusedDemoSeedIsOrange() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        // A value that cannot be read as a list is stored under the schools' key before the screen
        // opens, so seeding reports false.
        f.ui.store(QStringLiteral("centros_trabajo"), QStringLiteral("{ilegible"));
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        page->startSeedDemo();
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QCOMPARE(bars.last().text, Texts::seedRefused);
        QCOMPARE(bars.last().color, BarColor::orange);
        // Past the delay with margin, an orange outcome has not restarted the app.
        QVERIFY(waits::pastTimersDueWithin(int(AjustesPage::restartDelay.count()) + 100));
        QVERIFY(!restartedAtGate(f.ui));
        // The unreadable list is left as it was.
        QCOMPARE(onDisk(f.ui, QStringLiteral("centros_trabajo")), QStringLiteral("{ilegible"));
    }

    // An e-mail-only teacher sees "No vinculada" and "Vincular". Linking
    // opens Google's page in the browser; after the link the open screen
    // stays as it was, and shows the link once opened again.
    void googleRowForAnEmailUser() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        // The recording client is installed before sign-up, so the sign-up goes through the client
        // whose opener is recorded.
        auto opened = recordBrowser(f);
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // Nothing unsent: the link goes straight to the browser.
        QVERIFY(synctest::await(SyncService::uploadLocalData()));
        AjustesPage* page = openAjustes(f.ui);
        QVERIFY(!page->isGoogleLinked());
        QCOMPARE(page->googleRow()->subtitle(), Texts::notLinked);
        // Unlinked: no check mark, and the link button shows instead.
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("googleLinkedCheck")));
        auto* link = page->findChild<QPushButton*>(QStringLiteral("linkGoogleButton"));
        QVERIFY(link && link->isVisible());
        QCOMPARE(link->text(), QStringLiteral("Vincular"));

        QTest::mouseClick(link, Qt::LeftButton);
        // Busy clears once the authorize page has been handed to the opener.
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QCOMPARE(opened->size(), 1);
        QCOMPARE(opened->front().path(), QStringLiteral("/auth/v1/authorize"));
        // The authorize page is asked to return to the app's sign-in return link.
        QCOMPARE(QUrlQuery(opened->front()).queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
                 AccountService::signInReturnLink());
        // Nothing was unsent, so no question came up.
        QVERIFY(!unsentQuestion());
        QCOMPARE(page->googleRow()->subtitle(), Texts::notLinked);

        // The browser's part: the stand-in page, its form, the return link.
        QNetworkAccessManager network;
        // Redirects are not followed, so the return link can be read from the Location header of
        // the form's answer.
        network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* form = network.get(QNetworkRequest(opened->front()));
        QVERIFY(waitFor([form] { return form->isFinished(); }));
        // The form carries a state value that the POST below must send back.
        const auto state = QRegularExpression(QStringLiteral("name=\"state\" value=\"([^\"]+)\""))
                               .match(QString::fromUtf8(form->readAll()));
        QVERIFY(state.hasMatch());
        // Posting the state and the teacher's e-mail answers the form as the browser would; the
        // server replies with a redirect to the return link.
        QNetworkRequest post(
            QUrl(f.cloud.server().url().toString() + QStringLiteral("/auth/v1/google-standin")));
        post.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/x-www-form-urlencoded"));
        const QString email = AccountService::currentEmail();
        QNetworkReply* back = network.post(post, "state=" + state.captured(1).toUtf8() +
                                                     "&email=" + QUrl::toPercentEncoding(email));
        QVERIFY(waitFor([back] { return back->isFinished(); }));
        const QUrl returnLink(back->header(QNetworkRequest::LocationHeader).toUrl());
        // The return link's host is login-callback, the form the deep-link handler is given next.
        QCOMPARE(returnLink.host(), QStringLiteral("login-callback"));
        // Handing the link to the client completes the link, after which the account reports
        // Google as linked.
        synctest::await(f.cloud.client().auth().handleDeepLink(returnLink));
        QCOMPARE(AccountService::isGoogleLinked(), std::optional<bool>(true));
        // The replies are deleted later, once they are no longer read.
        form->deleteLater();
        back->deleteLater();

        // The open screen keeps what it computed; opened again it shows the link.
        settle(100);
        // Pending events have run, yet the open page's subtitle is unchanged because it was
        // computed when the page opened.
        QCOMPARE(page->googleRow()->subtitle(), Texts::notLinked);
        f.ui.navigator->pop();
        // A fresh page reads the link state again: linked subtitle, check mark, no button.
        AjustesPage* again = openAjustes(f.ui);
        QVERIFY(again->isGoogleLinked());
        QCOMPARE(again->googleRow()->subtitle(), Texts::linked);
        QVERIFY(again->findChild<QWidget*>(QStringLiteral("googleLinkedCheck")));
        QVERIFY(!again->findChild<QPushButton*>(QStringLiteral("linkGoogleButton")));
    }

    // Linking may bring another teacher's session: unsent changes are
    // uploaded first, and when that fails the teacher is asked.
    void linkSecuresUnsentChanges_data() {
        QTest::addColumn<bool>("cloudUp");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("browserOpens");
        QTest::newRow("the upload succeeds: no question") << true << "" << true;
        QTest::newRow("the upload fails: Quedarme") << false << "stay" << false;
        QTest::newRow("the upload fails: Vincular de todos modos") << false << "link" << true;
    }

    void linkSecuresUnsentChanges() {
        QFETCH(bool, cloudUp);
        QFETCH(QString, answer);
        QFETCH(bool, browserOpens);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto opened = recordBrowser(f);
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // A school added locally and not uploaded is the unsent change.
        addCentro(QStringLiteral("Escuela sin subir"));
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        if (!cloudUp)
            f.cloud.server().kill();

        // Busy is set at once and held through the upload and any question.
        page->startLinkGoogle();
        QVERIFY(page->isBusy());
        if (!answer.isEmpty()) {
            // Only a failed upload brings the question; its text is the link variant with the two
            // answers the rows name.
            QVERIFY(waitFor([] { return unsentQuestion() != nullptr; }));
            QMessageBox* box = unsentQuestion();
            QCOMPARE(box->text(), UnsentChangesTexts::linkText);
            QStringList labels;
            for (QAbstractButton* b : box->buttons())
                labels.append(b->text());
            QVERIFY(labels.contains(QStringLiteral("Quedarme")));
            QVERIFY(labels.contains(QStringLiteral("Vincular de todos modos")));
            QVERIFY(page->isBusy());
            // Clicks the answer the row names.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == (answer == QLatin1String("stay")
                                      ? QStringLiteral("Quedarme")
                                      : QStringLiteral("Vincular de todos modos")))
                    b->click();
        }
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        // The browser opens unless the teacher chose to stay.
        QCOMPARE(opened->size(), browserOpens ? 1 : 0);
        // A successful upload puts the school in the cloud before linking.
        if (cloudUp)
            QCOMPARE(f.cloud.rows(QStringLiteral("centros_trabajo")).size(), size_t(1));
        // None of these paths ends with the link-failure bar.
        for (const auto& e : bars.entries)
            QVERIFY2(!e.text.startsWith(Texts::linkFailed), qPrintable(e.text));
    }

    // Without a backend client the sign-in raises: the red bar, busy cleared.
    void linkFailureIsRed() {
        // Only preferences and a window are set up; no cloud fixture is created.
        PreferenceFixture prefs;
        UiFixture ui;
        AjustesPage* page = openAjustes(ui);
        BarLog bars(&ui.window);
        // Nothing to lose, so the question does not come first.
        SyncService::resetForTesting();
        page->startLinkGoogle();
        QVERIFY(waitFor([page] { return unsentQuestion() != nullptr || !page->isBusy(); }));
        // Should the question appear anyway, linking regardless lets the flow reach the sign-in.
        if (unsentQuestion()) {
            for (QAbstractButton* b : unsentQuestion()->buttons())
                if (b->text() == QStringLiteral("Vincular de todos modos"))
                    b->click();
        }
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QVERIFY(bars.last().text.startsWith(Texts::linkFailed));
        // The bar is longer than the prefix, so it carries text added after linkFailed.
        QVERIFY(bars.last().text.size() > Texts::linkFailed.size());
        QCOMPARE(bars.last().color, BarColor::red);
    }

    // The error report: the log reaches the cloud and a line is logged; a
    // failure says so in red and logs nothing.
    void errorReport_data() {
        QTest::addColumn<bool>("cloudUp");
        QTest::newRow("sent") << true;
        QTest::newRow("the cloud is gone") << false;
    }

    void errorReport() {
        QFETCH(bool, cloudUp);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        // Captures log output for the counts below.
        LogCapture log;
        // A warning is logged so the report has something to send.
        LoggingService::log(QStringLiteral("algo que revisar"), LogLevel::warning);
        // Counts the report lines already present, since the log may hold some from earlier.
        const int before = log.count(QStringLiteral("INFO"), Texts::reportLogged);
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        if (!cloudUp)
            f.cloud.server().kill();
        QTest::mouseClick(row(page, QStringLiteral("reportRow")), Qt::LeftButton);
        QVERIFY(page->isBusy());
        QCOMPARE(bars.entries.first().text, Texts::reporting);
        QCOMPARE(bars.entries.first().color, BarColor::white);
        QVERIFY(waitFor([page] { return !page->isBusy(); }));
        QCOMPARE(bars.last().text, cloudUp ? Texts::reported : Texts::reportFailed);
        QCOMPARE(bars.last().color, cloudUp ? BarColor::green : BarColor::red);
        // One new INFO line appears only when the report was sent.
        QCOMPARE(log.count(QStringLiteral("INFO"), Texts::reportLogged) - before, cloudUp ? 1 : 0);
    }

    // The switch stores the setting and says so in white; the dashboard reads it.
    void autoSyncSwitch() {
        AccountFixture f;
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        // The switch starts on.
        QVERIFY(page->autoSyncSwitch()->isChecked());
        QTest::mouseClick(page->autoSyncSwitch(), Qt::LeftButton);
        QVERIFY(!PreferencesService::isAutoSyncEnabled());
        QCOMPARE(bars.last().text, Texts::autoSyncOff);
        QCOMPARE(bars.last().color, BarColor::white);
        QTest::mouseClick(page->autoSyncSwitch(), Qt::LeftButton);
        QVERIFY(PreferencesService::isAutoSyncEnabled());
        QCOMPARE(bars.last().text, Texts::autoSyncOn);

        // A stored "off" shows as off when the screen opens.
        PreferencesService::setAutoSyncEnabled(false);
        // The stored value is now off while the screen is open; reopening makes the switch read
        // it.
        f.ui.navigator->pop();
        AjustesPage* again = openAjustes(f.ui);
        QVERIFY(!again->autoSyncSwitch()->isChecked());
        QVERIFY(!again->isAutoSyncOn());
    }

    // The drop-down shows the stored state; one outside the list shows no
    // selection and is never rewritten; a pick stores it and reloads the
    // state's calendar.
    void estadoDropdown_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        // Index 22 is where estadoIndex places the default state.
        QTest::newRow("nothing stored: the default") << QString() << 22;
        QTest::newRow("a state of the list") << QStringLiteral("Yucatán") << 30;
        QTest::newRow("a state outside the list") << QStringLiteral("Federal") << -1;
    }

    void estadoDropdown() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        AccountFixture f;
        if (!stored.isEmpty())
            PreferencesService::saveEstadoMexico(stored);
        // State calendars for Yucatán (index 30) and Aguascalientes (index 0), the two states the
        // test picks from.
        addCalendario(QStringLiteral("2025-2026"), std::nullopt, QStringLiteral("Yucatán"), {});
        addCalendario(QStringLiteral("2025-2026"), std::nullopt, QStringLiteral("Aguascalientes"), {});
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        QCOMPARE(page->estadoDropdown()->currentIndex(), shown);
        // The value is the stored text, or the default when nothing is stored, even when no index
        // matches it.
        QCOMPARE(page->estadoDropdown()->value().toString(),
                 stored.isEmpty() ? PreferencesService::defaultEstado : stored);
        // Other actions leave the stored value alone.
        QTest::mouseClick(page->autoSyncSwitch(), Qt::LeftButton);
        // Toggling the switch did not write the state; with nothing stored the key stays empty.
        QCOMPARE(onDisk(f.ui, PreferencesService::keyEstadoMexico), stored.isEmpty() ? QString() : stored);

        // Picks Aguascalientes when Yucatán is shown and Yucatán otherwise, so the pick differs
        // from what is shown in every row.
        page->estadoDropdown()->comboBox()->setCurrentIndex(shown == 30 ? 0 : 30);
        const QString picked = page->estadoDropdown()->value().toString();
        QCOMPARE(PreferencesService::getEstadoMexico(), picked);
        // The green bar is the update text followed by the picked name.
        QCOMPARE(bars.last().text, Texts::estadoUpdated + picked);
        QCOMPARE(bars.last().color, BarColor::green);
        const auto& cal = AppStores::current().calendario().calendario();
        QVERIFY(cal);
        // The calendar store now holds the picked state's calendar.
        QCOMPARE(cal->estadoMexico.value_or(QString()), picked);
    }

    // Scrolling the screen with the pointer over the state drop-down
    // scrolls the screen; no other state is stored and no message shows.
    void wheelOverTheStateScrollsTheScreen() {
        AccountFixture f;
        // A short window makes the list taller than its viewport, so it can scroll.
        f.ui.window.resize(900, 500);
        AjustesPage* page = openAjustes(f.ui);
        BarLog bars(&f.ui.window);
        OutlinedDropdown* estado = page->estadoDropdown();
        QScrollArea* list = nullptr;
        // Climbs the parents to the scroll area that holds the drop-down.
        for (QWidget* w = estado->parentWidget(); w && !list; w = w->parentWidget())
            list = qobject_cast<QScrollArea*>(w);
        QVERIFY(list);
        // Waits for layout to give the scroll bar a range.
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->maximum() > 0, waits::kMs);
        const int before = list->verticalScrollBar()->value();
        QComboBox* box = estado->comboBox();
        const QPointF at = QRectF(box->rect()).center();
        for (int notch = 0; notch < 3; ++notch) {
            // Each event is one notch downward (-120 on the y axis) at the combo box's centre.
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // As the window system delivers it: on to the parents when ignored
            // (sendEvent() would mark it as the program's own).
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            // notify() passes the event on to the parents when the combo box ignores it, as with
            // events from the window system.
            qApp->notify(box, &wheel);
        }
        // The list moved down while the state and its stored key stayed as they were and no bar
        // showed.
        QVERIFY(list->verticalScrollBar()->value() > before);
        QCOMPARE(estado->value().toString(), PreferencesService::defaultEstado);
        QCOMPARE(onDisk(f.ui, PreferencesService::keyEstadoMexico), QString());
        QVERIFY(bars.entries.isEmpty());
    }

    // "Editar mis datos" opens the profile editor above the screen, which
    // is there again when the editor closes.
    void profileRowOpensTheEditor() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        QPointer<AjustesPage> page = openAjustes(f.ui);
        // The depth before the click, to see that exactly one page is pushed.
        const int depth = f.ui.navigator->depth();
        QTest::mouseClick(row(page, QStringLiteral("profileRow")), Qt::LeftButton);
        QCOMPARE(f.ui.navigator->depth(), depth + 1);
        QCOMPARE(QByteArray(f.ui.navigator->currentPage()->metaObject()->className()),
                 QByteArray("EditarPerfilPage"));
        // The editor is popped; the wait allows the navigator to finish before the settings page
        // is current again.
        f.ui.navigator->pop(true);
        QVERIFY(waitFor([&] { return f.ui.navigator->currentPage() == page.data(); }));
        // The page outlived the editor and is not busy.
        QVERIFY(page && !page->isBusy());
    }

    // A tap on a tile chooses that palette at once: its tile is highlighted,
    // the store remembers it and the application's colour follows.
    void paletteGrid() {
        AccountFixture f;
        // The application theme follows the theme store, so a pick changes its colour.
        AppTheme::instance()->follow(&AppStores::current().theme());
        AjustesPage* page = openAjustes(f.ui);
        const QList<PaletteTile*> tiles = page->paletteGrid()->tiles();
        // One tile per theme, in the themes' order.
        QCOMPARE(tiles.size(), appThemes().size());
        for (int i = 0; i < tiles.size(); ++i)
            QCOMPARE(tiles.at(i)->themeId(), appThemes().at(i).id);
        // At first the first tile is selected.
        QVERIFY(tiles.first()->isSelected());
        const AppThemeData& chosen = appThemes().at(4);
        QTest::mouseClick(tiles.at(4), Qt::LeftButton);
        QVERIFY(tiles.at(4)->isSelected());
        QVERIFY(!tiles.first()->isSelected());
        QCOMPARE(AppStores::current().theme().selectedThemeId(), chosen.id);
        // The pick is written under the theme store's preference key.
        QCOMPARE(onDisk(f.ui, ThemeProvider::preferenceKey), chosen.id);
        // waitFor allows the colour to change over time; the target is the chosen theme's colour.
        QVERIFY(
            waitFor([&] { return AppTheme::instance()->targetPrimary() == QColor::fromRgba(chosen.color); }));
        // Exactly one tile, the chosen one, is selected.
        for (PaletteTile* t : tiles)
            QCOMPARE(t->isSelected(), t == tiles.at(4));
    }
};

// The widgets need a full QApplication.
QTEST_MAIN(TestAjustesPage)
#include "tst_ajustes_page.moc"
