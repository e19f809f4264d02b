/*
 * Tests the profile edit page against a local cloud fixture. Opening shows the cached profile at
 * once and then the row, and saving online writes the row and the cache and closes with true.
 * Saving offline or signed out keeps an unsent edit, which sendUnsentProfileEdit later sends or
 * drops. Each test builds its own AccountFixture, seeds the row with insertRow and the cache with
 * saveMaestroProfile or cacheAsTheGateDoes, then pushes the page through openPage, which catches
 * the page's result in a shared optional. Most checks come after refreshed, so they see the page
 * once its read of the row has ended or failed.
 */
#include "fixtures/account_test_support.h"

#include "pages/account/date_field.h"
#include "pages/account/gender_choice.h"
#include "pages/account/editar_perfil_page.h"
#include "services/preferences_service.h"
#include "services/profile_sync.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/icon_button.h"
#include "widgets/material_colors.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using plumaris::supabase::Json;
using plumaris::supabase::textOf;

namespace {

// Table used both to seed the row and to read it back, so the checks look where the page writes.
const QString kTable = QStringLiteral("perfiles_maestros");

// The teacher's row as the profile setup leaves it.
void insertRow(LocalCloudFixture& cloud, const QString& userId) {
    // Every column is filled and created_at equals updated_at, so savesOnline can tell that the
    // first is kept while the second moves.
    Json row = {{"user_id", userId.toStdString()},
                {"nombres", "Ana María"},
                {"apellido_paterno", "López"},
                {"apellido_materno", "Pérez"},
                {"fecha_nacimiento", "1985-03-07"},
                {"telefono", "5512345678"},
                {"genero", "femenino"},
                {"created_at", "2025-08-01T10:00:00"},
                {"updated_at", "2025-08-01T10:00:00"}};
    // The insert is awaited, so the row exists before any page opens and starts its read.
    synctest::await(cloud.client().from(kTable).insert(row));
}

// Yields an empty Json unless there is exactly one row, so zero rows or a duplicate make the
// column checks fail instead of reading an arbitrary row.
Json theRow(LocalCloudFixture& cloud) {
    const Json rows = cloud.rows(kTable);
    return rows.size() == 1 ? rows[0] : Json();
}

// The cache as the start gate leaves it: names and gender only.
void cacheAsTheGateDoes(AccountFixture& f) {
    // The three-field overload leaves the second surname and phone unset in the cache, and the
    // birth date goes in through a separate store. This matches a cache without those two fields.
    PreferencesService::saveMaestroProfile(
        {QStringLiteral("Ana María"), QStringLiteral("López"), QStringLiteral("femenino")});
    f.ui.store(PreferencesService::keyFechaNacimiento, QStringLiteral("1985-03-07"));
}

// result is shared so the navigator callback can still fill it after the page is closed and
// deleted. It stays empty until the page ends with a result.
struct Opened {
    EditarPerfilPage* page;
    std::shared_ptr<std::optional<QVariant>> result;
};

// Pushed over a first page, as the settings screen pushes it, waiting for
// its result.
Opened openPage(AccountFixture& f) {
    // The filler page is pushed only into an empty navigator, so a second openPage in the same
    // test stacks on the existing pages instead of adding another root.
    if (f.ui.navigator->depth() == 0)
        f.ui.navigator->push(new QWidget);
    auto result = std::make_shared<std::optional<QVariant>>();
    auto* page = new EditarPerfilPage;
    // The callback copies the shared pointer, not the struct. Going back leaves an invalid
    // QVariant in it, and a finished save leaves true, as the tests below check.
    f.ui.navigator->push(page, f.ui.navigator, [result](const QVariant& r) { *result = r; });
    return {page, result};
}

bool refreshed(EditarPerfilPage* page) {
    // A deleted page counts as done through the QPointer, so the wait does not touch a freed
    // widget.
    return waitFor([p = QPointer(page)] { return !p || !p->isRefreshing(); });
}

QString stored(const QString& key) {
    // A missing key reads as a visible marker, so it can never compare equal to an expected value
    // that happens to be empty.
    return Platform::preferences().getString(key).value_or(QStringLiteral("<missing>"));
}

} // namespace

class TestEditarPerfilPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installAccountLook(); }

    // The cache at once, then the row; the cache is rewritten from the row
    // and nothing is written to the cloud by opening and leaving.
    void showsTheCacheThenTheRow() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher();
        insertRow(f.cloud, userId);
        // Every cached field differs from the row, so each later check shows which source the
        // field was filled from.
        PreferencesService::saveMaestroProfile(
            {QStringLiteral("Anita"), QStringLiteral("Lopez"), QStringLiteral("masculino")});
        f.requests(QString());
        auto [page, result] = openPage(f);
        // Checked before the event loop runs: the cache is on screen synchronously and the page is
        // not in its loading state.
        QVERIFY(!page->isLoading());
        QCOMPARE(page->nombresField()->text(), QStringLiteral("Anita"));
        QCOMPARE(page->genero(), QStringLiteral("masculino"));
        QVERIFY(refreshed(page));
        QVERIFY(page->hasLoadedRow());
        QCOMPARE(page->nombresField()->text(), QStringLiteral("Ana María"));
        QCOMPARE(page->paternoField()->text(), QStringLiteral("López"));
        QCOMPARE(page->maternoField()->text(), QStringLiteral("Pérez"));
        QCOMPARE(page->telefonoField()->text(), QStringLiteral("5512345678"));
        QCOMPARE(page->genero(), QStringLiteral("femenino"));
        QVERIFY(page->maestraChoice()->isChosen());
        QCOMPARE(page->fechaField()->shownText(), QStringLiteral("07 / 03 / 1985"));
        // The cache is overwritten from the row by the refresh itself, before any save.
        QCOMPARE(stored(PreferencesService::keyNombres), QStringLiteral("Ana María"));
        QCOMPARE(stored(PreferencesService::keyMaterno), QStringLiteral("Pérez"));
        QCOMPARE(stored(PreferencesService::keyTelefono), QStringLiteral("5512345678"));
        QCOMPARE(stored(PreferencesService::keyFechaNacimiento), QStringLiteral("1985-03-07"));

        // The app bar's only IconButton is taken as the back button. Leaving this way must give an
        // invalid result and send no PATCH.
        click(page->appBar()->findChild<IconButton*>());
        QVERIFY(waitFor([r = result] { return r->has_value(); }));
        QVERIFY(!result->value().isValid());
        QCOMPARE(f.requests(QStringLiteral("PATCH")), QStringList());
    }

    // No connection when opening: the cache stays on screen. A gender the
    // buttons do not name chooses neither; a stored date that is not a date
    // shows none, and a save then asks for one.
    void offlineOpening() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // The server is killed after the sign-up, so the session exists but every request fails,
        // which triggers the sync warning expected below.
        f.cloud.server().kill();
        PreferencesService::saveMaestroProfile(
            {QStringLiteral("Ana"), QStringLiteral("López"), QStringLiteral("otro")});
        f.ui.store(PreferencesService::keyFechaNacimiento, QStringLiteral("no-es-fecha"));
        // Declared before openPage because the warning is logged during the refresh. QTest also
        // fails the test if the expected message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Error syncing profile from Supabase: ")));
        auto [page, result] = openPage(f);
        QVERIFY(refreshed(page));
        QVERIFY(!page->hasLoadedRow());
        QCOMPARE(page->nombresField()->text(), QStringLiteral("Ana"));
        QVERIFY(!page->maestraChoice()->isChosen());
        QVERIFY(!page->maestroChoice()->isChosen());
        // The stored date is unparsable, so the field shows its placeholder and the page holds no
        // date.
        QCOMPARE(page->fechaField()->shownText(), QStringLiteral("Seleccionar fecha"));
        click(page->saveButton());
        QCOMPARE(f.barText(), QStringLiteral("Por favor selecciona tu fecha de nacimiento"));
        // The save is refused for the missing date, so the page stays open and no result is
        // delivered.
        QVERIFY(!result->has_value());
    }

    void validation_data() {
        QTest::addColumn<QString>("nombres");
        QTest::addColumn<QString>("paterno");
        QTest::addColumn<QString>("nombresError");
        QTest::addColumn<QString>("paternoError");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Requerido"
                                    << "Requerido";
        // Whitespace-only names get no error text here, so this check treats blanks as present
        // rather than trimming them to empty.
        QTest::newRow("blanks count as filled") << "  "
                                                << " "
                                                << ""
                                                << "";
    }

    // No row is seeded and no one signs up, so only the typed names decide the validation.
    void validation() {
        QFETCH(QString, nombres);
        QFETCH(QString, paterno);
        AccountFixture f;
        auto [page, result] = openPage(f);
        QVERIFY(refreshed(page));
        typeInto(page->nombresField(), nombres);
        typeInto(page->paternoField(), paterno);
        click(page->saveButton());
        QTEST(page->nombresField()->errorText(), "nombresError");
        QTEST(page->paternoField()->errorText(), "paternoError");
    }

    void telephoneTakesAnyNumberOfDigits() {
        AccountFixture f;
        auto [page, result] = openPage(f);
        // Each character is sent as a key press. The field keeps only the digits, so "(55) 1-2x"
        // ends as the four digits 5512.
        QTest::keyClicks(page->telefonoField()->lineEdit(), QStringLiteral("(55) 1-2x"));
        QCOMPARE(page->telefonoField()->text(), QStringLiteral("5512"));
        // Four digits and an empty field both validate, so the phone has no length rule on this
        // page.
        QVERIFY(page->telefonoField()->validate());
        page->telefonoField()->setText(QString());
        QVERIFY(page->telefonoField()->validate());
    }

    // Online: the row gets every column, the cache the new values, the
    // teacher the success message, and the screen closes with true.
    void savesOnline() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher();
        insertRow(f.cloud, userId);
        auto [page, result] = openPage(f);
        QVERIFY(refreshed(page));
        // The surrounding spaces are there to show that the row receives the name trimmed.
        typeInto(page->nombresField(), QStringLiteral(" Ana Luisa "));
        typeInto(page->telefonoField(), QStringLiteral("9981112233"));
        // Clicking the maestro choice moves the gender from the row's value to masculino.
        QTest::mouseClick(page->maestroChoice(), Qt::LeftButton);
        page->setFechaNacimiento(QDate(1986, 4, 8));
        click(page->saveButton());
        // Checked right after the click, before any event runs: the saving state and the busy
        // button are set synchronously.
        QVERIFY(page->isSaving());
        QVERIFY(page->saveButton()->isBusy());
        QVERIFY(waitFor([r = result] { return r->has_value(); }));
        QCOMPARE(result->value(), QVariant(true));
        QCOMPARE(f.barText(), EditarPerfilPage::savedText);
        QVERIFY(near(f.barColor(), AppTheme::instance()->primary()));

        const Json row = theRow(f.cloud);
        QCOMPARE(textOf(row, "nombres"), QStringLiteral("Ana Luisa"));
        // The second surname was never touched, yet the row keeps its loaded value. The save
        // writes the form's full set of columns.
        QCOMPARE(textOf(row, "apellido_materno"), QStringLiteral("Pérez"));
        QCOMPARE(textOf(row, "telefono"), QStringLiteral("9981112233"));
        QCOMPARE(textOf(row, "genero"), QStringLiteral("masculino"));
        QCOMPARE(textOf(row, "fecha_nacimiento"), QStringLiteral("1986-04-08"));
        // created_at is unchanged while updated_at differs, so the save updated the existing row
        // in place.
        QCOMPARE(textOf(row, "created_at"), QStringLiteral("2025-08-01T10:00:00"));
        QVERIFY(textOf(row, "updated_at") != QStringLiteral("2025-08-01T10:00:00"));
        QCOMPARE(stored(PreferencesService::keyNombres), QStringLiteral("Ana Luisa"));
        QCOMPARE(stored(PreferencesService::keyGenero), QStringLiteral("masculino"));
        QCOMPARE(stored(PreferencesService::keyFechaNacimiento), QStringLiteral("1986-04-08"));
        QVERIFY(!hasUnsentProfileEdit());
    }

    // Without a connection the edit is saved here, kept as unsent and said
    // so; once the cloud is back it is sent before the screen reads the row
    // again, and only what the teacher changed overwrites the row (the
    // gate's cache has no second surname or phone to lose).
    void offlineEditIsSentLater() {
        // The cloud's data file lives in the temporary folder, so a second fixture started with
        // the same --data sees the same account and row after the first server dies.
        QTemporaryDir dataDir;
        const QString data = dataDir.filePath(QStringLiteral("cloud.json"));
        const QString email = QStringLiteral("sin-red@escuela.mx");
        AccountFixture f({QStringLiteral("--data"), data});
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher(email);
        insertRow(f.cloud, userId);
        // The cache lacks the second surname and phone, so the final row check proves that cache
        // gaps are not sent as changes.
        cacheAsTheGateDoes(f);
        f.cloud.server().kill();

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Error syncing profile from Supabase: ")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Supabase update skipped \\(offline\\): ")));
        auto [page, result] = openPage(f);
        QVERIFY(refreshed(page));
        typeInto(page->nombresField(), QStringLiteral("Ana Sofía"));
        click(page->saveButton());
        QVERIFY(waitFor([r = result] { return r->has_value(); }));
        QCOMPARE(result->value(), QVariant(true));
        QCOMPARE(f.barText(), EditarPerfilPage::savedLocallyText);
        // Any color but primary tells the local-save message apart from the online success.
        QVERIFY(!near(f.barColor(), AppTheme::instance()->primary()));
        QCOMPARE(stored(PreferencesService::keyNombres), QStringLiteral("Ana Sofía"));
        QVERIFY(hasUnsentProfileEdit());
        // The unsent edit must be on disk, not only in memory, for the later page to find it.
        QVERIFY(f.ui.onDisk(ProfileSync::unsentKey));

        // The same cloud again, the teacher signed in again.
        LocalCloudFixture back({QStringLiteral("--data"), data});
        QVERIFY2(back.isReady(), qPrintable(back.error()));
        QCOMPARE(back.signIn(email), userId);
        // f's navigator is no longer empty, so openPage adds no filler page here. The unsent flag
        // clearing and the new name on screen show the edit went out before the row was read.
        auto [again, againResult] = openPage(f);
        QVERIFY(refreshed(again));
        QVERIFY(!hasUnsentProfileEdit());
        QVERIFY(again->hasLoadedRow());
        QCOMPARE(again->nombresField()->text(), QStringLiteral("Ana Sofía"));
        QCOMPARE(again->maternoField()->text(), QStringLiteral("Pérez"));
        const Json row = theRow(back);
        QCOMPARE(textOf(row, "nombres"), QStringLiteral("Ana Sofía"));
        QCOMPARE(textOf(row, "apellido_materno"), QStringLiteral("Pérez"));
        // The phone keeps the row's value even though the cache never had one.
        QCOMPARE(textOf(row, "telefono"), QStringLiteral("5512345678"));
        QCOMPARE(textOf(row, "fecha_nacimiento"), QStringLiteral("1985-03-07"));
    }

    // A second edit without a connection adds to the first one kept.
    void offlineEditsAddUp() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        insertRow(f.cloud, f.cloud.signUpTeacher());
        cacheAsTheGateDoes(f);
        f.cloud.server().kill();
        auto [first, firstResult] = openPage(f);
        QVERIFY(refreshed(first));
        typeInto(first->nombresField(), QStringLiteral("Ana Sofía"));
        click(first->saveButton());
        QVERIFY(waitFor([r = firstResult] { return r->has_value(); }));
        // The first page has already closed with its result, and the second one reads the cache
        // that the first save changed.
        auto [second, secondResult] = openPage(f);
        QVERIFY(refreshed(second));
        QCOMPARE(second->nombresField()->text(), QStringLiteral("Ana Sofía"));
        typeInto(second->telefonoField(), QStringLiteral("9980001122"));
        click(second->saveButton());
        QVERIFY(waitFor([r = secondResult] { return r->has_value(); }));
        // unsentColumns returns the kept columns merged across both offline saves. The second
        // surname, absent from the gate's cache, is not among them.
        const auto kept = ProfileSync::unsentColumns();
        QVERIFY(kept);
        QCOMPARE(textOf(*kept, "nombres"), QStringLiteral("Ana Sofía"));
        QCOMPARE(textOf(*kept, "telefono"), QStringLiteral("9980001122"));
        QVERIFY(!kept->contains("apellido_materno"));
    }

    // Signed out of the service: only the cache changes, and the edit waits.
    void savesWithoutASession() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        cacheAsTheGateDoes(f);
        auto [page, result] = openPage(f);
        QVERIFY(refreshed(page));
        typeInto(page->paternoField(), QStringLiteral("Ramírez"));
        click(page->saveButton());
        QVERIFY(waitFor([r = result] { return r->has_value(); }));
        QCOMPARE(result->value(), QVariant(true));
        QCOMPARE(f.barText(), EditarPerfilPage::savedLocallyText);
        // The first surname is stored under keyApellidos.
        QCOMPARE(stored(PreferencesService::keyApellidos), QStringLiteral("Ramírez"));
        const auto kept = ProfileSync::unsentColumns();
        QVERIFY(kept);
        QCOMPARE(textOf(*kept, "apellido_paterno"), QStringLiteral("Ramírez"));
        // Only the changed first surname is kept; the unchanged names are left out of the edit.
        QVERIFY(!kept->contains("nombres"));
    }

    // What sending a kept edit does, by whose edit it is and whether the
    // cloud answers.
    void sendUnsent_data() {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("stillKept");
        QTest::addColumn<QString>("nombresInCloud");
        // "<me>" is replaced by the signed-up user's id in sendUnsent. Per row: an own edit sent
        // online and signed in is cleared and written. With no answer or no session it is kept and
        // the row stays as seeded. An edit saved without a session, as its row names it, is sent
        // and cleared. Another user's edit, unreadable text and a birth date that is no real date
        // are all dropped without changing the row.
        const QString mine = QStringLiteral("{\"user_id\":\"<me>\",\"columns\":{\"nombres\":\"Nuevo\"}}");
        QTest::newRow("own edit") << mine << true << true << false << "Nuevo";
        // Offline rows never read the cloud, so nombresInCloud there is never used.
        QTest::newRow("own edit, no answer") << mine << false << true << true << "";
        QTest::newRow("own edit, signed out") << mine << true << false << true << "Ana María";
        QTest::newRow("edit saved without a session")
            << "{\"user_id\":\"\",\"columns\":{\"nombres\":\"Nuevo\"}}" << true << true << false << "Nuevo";
        QTest::newRow("another teacher's edit")
            << "{\"user_id\":\"00000000-0000-4000-8000-000000000000\",\"columns\":{\"nombres\":\"Ajeno\"}}"
            << true << true << false << "Ana María";
        QTest::newRow("unreadable") << "{no es json" << true << true << false << "Ana María";
        QTest::newRow("refused for good")
            << "{\"user_id\":\"<me>\",\"columns\":{\"fecha_nacimiento\":\"31/02/1985\"}}" << true << true
            << false << "Ana María";
    }

    void sendUnsent() {
        QFETCH(QString, kept);
        QFETCH(bool, online);
        QFETCH(bool, signedIn);
        QFETCH(bool, stillKept);
        QFETCH(QString, nombresInCloud);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher(QStringLiteral("envio@escuela.mx"));
        insertRow(f.cloud, userId);
        // kept is the fetched copy, so replace edits it in place before it is stored under the
        // unsent key.
        f.ui.store(ProfileSync::unsentKey, kept.replace(QStringLiteral("<me>"), userId));
        // The sign-out runs before the kill, while the server still answers.
        if (!signedIn)
            f.cloud.signOut();
        if (!online)
            f.cloud.server().kill();
        // Awaited with no page open, so this checks the send path on its own.
        synctest::await(sendUnsentProfileEdit());
        QCOMPARE(hasUnsentProfileEdit(), stillKept);
        if (online) {
            // The row can only be read with a session, so the signed-out case signs back in before
            // the comparison.
            if (!signedIn)
                f.cloud.signIn(QStringLiteral("envio@escuela.mx"));
            QCOMPARE(textOf(theRow(f.cloud), "nombres"), nombresInCloud);
        }
    }

    void shots() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher();
        insertRow(f.cloud, userId);
        auto [page, result] = openPage(f);
        QVERIFY(refreshed(page));
        // The wait is the gender choice's change duration plus 100 ms, so the picture shows the
        // chosen colors once they have settled.
        settle(GenderChoice::changeDurationMs + 100);
        f.ui.shot(QStringLiteral("editar-perfil-loaded"));
        // An empty name and a null date together give the invalid picture its errors.
        typeInto(page->nombresField(), QString());
        page->setFechaNacimiento(QDate());
        click(page->saveButton());
        settle(50);
        f.ui.shot(QStringLiteral("editar-perfil-invalid"));
        typeInto(page->nombresField(), QStringLiteral("Ana María"));
        page->setFechaNacimiento(QDate(1985, 3, 7));
        // Hiding the bar clears the message from the refused save, so the saving picture shows
        // none.
        f.hideBar();
        click(page->saveButton());
        // Flushing only layout requests lays out the busy button without running the loop long
        // enough for the save to answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        f.ui.shot(QStringLiteral("editar-perfil-saving"));
        QVERIFY(waitFor([r = result] { return r->has_value(); }));
        settle(50);
        f.ui.shot(QStringLiteral("editar-perfil-saved"));

        // The server dies after the first page has closed, so the next page opens on the cache and
        // its save ends with the local-save message.
        f.cloud.server().kill();
        auto [offline, offlineResult] = openPage(f);
        QVERIFY(refreshed(offline));
        click(offline->saveButton());
        QVERIFY(waitFor([r = offlineResult] { return r->has_value(); }));
        settle(50);
        f.ui.shot(QStringLiteral("editar-perfil-saved-locally"));
    }
};

QTEST_MAIN(TestEditarPerfilPage)
#include "tst_editar_perfil_page.moc"
