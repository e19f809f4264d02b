/*
 * Qt Test cases for the profile setup page, run against an AccountFixture that pairs a UI
 * (navigator, preference store, message bar) with a local cloud backend. Each test builds a new
 * fixture, pushes a new page through openPage, fills it with the helpers below, then presses save,
 * Enter or cancel. The checks cover field errors, the bar's text and colour, the requests the
 * fixture recorded, the rows in perfiles_maestros, the cached preference keys, and whether an
 * AuthGate has become the current page. Tests that reach the cloud first assert that it is ready
 * and print its error if it is not.
 */
#include "fixtures/account_test_support.h"

#include "pages/account/date_field.h"
#include "pages/account/gender_choice.h"
#include "pages/gate/auth_gate.h"
#include "pages/account/perfil_setup_page.h"
#include "plugins/preference_store/preference_store_channel.h"
#include "services/demo_seeder_service.h"
#include "services/platform.h"
#include "widgets/busy_button.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/material_colors.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <nlohmann/json.hpp>

using plumaris::supabase::Json;
using plumaris::supabase::textOf;

namespace {

// Creates the page with no parent and hands it to the navigator's push. The raw pointer is
// returned so the test can reach the page's fields and buttons.
PerfilSetupPage* openPage(AccountFixture& f) {
    auto* page = new PerfilSetupPage;
    f.ui.navigator->push(page);
    return page;
}

// The names carry blanks around them so saving can be checked for trimming: "  Ana María " must
// arrive as "Ana María" and " López " as "López". The phone has exactly ten digits. The date is
// set directly, without the picker, and the second surname is left empty.
void fillValid(PerfilSetupPage* page) {
    typeInto(page->nombresField(), QStringLiteral("  Ana María "));
    typeInto(page->paternoField(), QStringLiteral(" López "));
    typeInto(page->telefonoField(), QStringLiteral("5512345678"));
    page->setFechaNacimiento(QDate(1985, 3, 7));
}

// True once the navigator's current page is an AuthGate; tests wait on this as the sign that the
// flow restarted after a save or a cancel.
bool gateShown(AccountFixture& f) {
    return qobject_cast<AuthGate*>(f.ui.navigator->currentPage()) != nullptr;
}

// Falls back to the text "<missing>" so that a comparison against an absent key fails with a
// readable value.
QString stored(AccountFixture& f, const char* key) {
    return f.ui.prefs().getString(QString::fromLatin1(key)).value_or(QStringLiteral("<missing>"));
}

// Parses with exceptions off, so text that is not valid JSON yields a discarded value and takes
// the is_array branch, returning false. It is true only if some element's clave equals
// DemoSeederService::demoClave.
bool hasDemoSchool(AccountFixture& f) {
    const auto text = f.ui.prefs().getString(QStringLiteral("centros_trabajo"));
    if (!text)
        return false;
    const auto list = Json::parse(text->toStdString(), nullptr, false);
    if (!list.is_array())
        return false;
    for (const auto& school : list)
        if (textOf(school, "clave") == DemoSeederService::demoClave)
            return true;
    return false;
}

// A date-time with no zone suffix and optional fractional seconds: "2026-02-10T09:00:00.123"
// matches, while "2026-02-10T09:00:00Z" does not.
const QRegularExpression
    kLocalTimestamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));

} // namespace

class TestPerfilSetupPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installAccountLook(); }

    // By default Maestra is chosen and genero is "femenino". The date field shows its placeholder
    // until a valid date is set, then day / month / year with zero padding.
    void startsOnMaestraWithoutADate() {
        AccountFixture f;
        auto* page = openPage(f);
        QCOMPARE(page->genero(), QStringLiteral("femenino"));
        QVERIFY(page->maestraChoice()->isChosen());
        QVERIFY(!page->maestroChoice()->isChosen());
        QCOMPARE(page->maestraChoice()->text(), QStringLiteral("👩‍🏫  Maestra"));
        QCOMPARE(page->maestroChoice()->text(), QStringLiteral("👨‍🏫  Maestro"));
        QCOMPARE(page->fechaField()->shownText(), QStringLiteral("Seleccionar fecha"));
        QVERIFY(!page->fechaNacimiento().isValid());
        page->setFechaNacimiento(QDate(1985, 3, 7));
        QCOMPARE(page->fechaField()->shownText(), QStringLiteral("07 / 03 / 1985"));
    }

    // What each field says under it when saving; nothing is sent while any
    // field is invalid.
    void validation_data() {
        // The error columns hold the text each field shows under it after the save press; an empty
        // string means no error.
        QTest::addColumn<QString>("nombres");
        QTest::addColumn<QString>("paterno");
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<QString>("nombresError");
        QTest::addColumn<QString>("paternoError");
        QTest::addColumn<QString>("telefonoError");
        const QString req = QStringLiteral("Requerido");
        const QString phone = QStringLiteral("Ingresa un celular válido (10 dígitos)");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << req << req << phone;
        // Blank-only names pass the required check, since the expected errors here are empty.
        QTest::newRow("blanks count as filled") << "  "
                                                << " "
                                                << "5512345678"
                                                << ""
                                                << ""
                                                << "";
        QTest::newRow("9 digits") << "Ana"
                                  << "López"
                                  << "551234567"
                                  << ""
                                  << "" << phone;
        QTest::newRow("10 digits") << "Ana"
                                   << "López"
                                   << "5512345678"
                                   << ""
                                   << ""
                                   << "";
        // Twelve digits raise no error, so the phone check does not demand exactly ten digits;
        // only the nine-digit and empty cases fail.
        QTest::newRow("12 digits") << "Ana"
                                   << "López"
                                   << "525512345678"
                                   << ""
                                   << ""
                                   << "";
    }

    void validation() {
        QFETCH(QString, nombres);
        QFETCH(QString, paterno);
        QFETCH(QString, telefono);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        auto* page = openPage(f);
        typeInto(page->nombresField(), nombres);
        typeInto(page->paternoField(), paterno);
        typeInto(page->telefonoField(), telefono);
        // Called with an empty filter before the press; after the press the filtered list for POST
        // /rest must come back empty.
        f.requests(QString());
        click(page->saveButton());
        QTEST(page->nombresField()->errorText(), "nombresError");
        QTEST(page->paternoField()->errorText(), "paternoError");
        QTEST(page->telefonoField()->errorText(), "telefonoError");
        QCOMPARE(f.requests(QStringLiteral("POST /rest")), QStringList());
        // Validation failure must also leave the page out of its saving state.
        QVERIFY(!page->isSaving());
    }

    void phoneTakesDigitsOnly() {
        AccountFixture f;
        auto* page = openPage(f);
        // Typed through the real line edit, "55-12 ab34+" keeps only its digits, "551234": the
        // dashes, space, letters and plus sign are all dropped.
        QTest::keyClicks(page->telefonoField()->lineEdit(), QStringLiteral("55-12 ab34+"));
        QCOMPARE(page->telefonoField()->text(), QStringLiteral("551234"));
    }

    // Every field valid but no birth date: asked for in a red bar.
    void asksForTheBirthDate() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        auto* page = openPage(f);
        fillValid(page);
        // Clears the date that fillValid set by passing an invalid QDate, so the date is the only
        // thing missing.
        page->setFechaNacimiento(QDate());
        f.requests(QString());
        click(page->saveButton());
        QCOMPARE(f.barText(), QStringLiteral("Por favor selecciona tu fecha de nacimiento"));
        QVERIFY(near(f.barColor(), QColor(MaterialColors::red)));
        QCOMPARE(f.requests(QStringLiteral("POST /rest")), QStringList());
    }

    // The picker opens on 1990-01-01 within 1940-01-01..today; cancelling
    // keeps the date, choosing one sets it.
    void datePicker() {
        AccountFixture f;
        // A fixed clock makes the picker's upper bound a known day, 2026-02-10.
        Platform::setClock(std::make_shared<FixedClock>(QDateTime(QDate(2026, 2, 10), QTime(9, 0))));
        auto* page = openPage(f);
        page->setFechaNacimiento(QDate(1985, 3, 7));
        QTest::mouseClick(page->fechaField(), Qt::LeftButton);
        auto* picker = page->findChild<SpanishDatePickerDialog*>();
        QVERIFY(picker);
        // The picker opens on 1990-01-01 even though the page already holds 1985-03-07.
        QCOMPARE(picker->selectedDate(), QDate(1990, 1, 1));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(1940, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2026, 2, 10));
        picker->reject();
        // Delivers the pending deferred deletion so the rejected dialog is gone before the second
        // findChild, which can then only find the new picker.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page->fechaNacimiento(), QDate(1985, 3, 7));

        QTest::mouseClick(page->fechaField(), Qt::LeftButton);
        picker = page->findChild<SpanishDatePickerDialog*>();
        QVERIFY(picker);
        QCOMPARE(picker->selectedDate(), QDate(1990, 1, 1));
        picker->setSelectedDate(QDate(1979, 12, 24));
        picker->accept();
        QCOMPARE(page->fechaNacimiento(), QDate(1979, 12, 24));
        QCOMPARE(page->fechaField()->shownText(), QStringLiteral("24 / 12 / 1979"));
    }

    // Saving writes the row, fills the cache, seeds the demo school and
    // restarts at a new gate.
    void saves_data() {
        QTest::addColumn<bool>("tapMaestro");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("genero");
        // Without a tap the default "femenino" is saved; tapping Maestro and saving with Enter in
        // the phone field must send "masculino".
        QTest::newRow("never tapped") << false << false << "femenino";
        QTest::newRow("Maestro, saved by Enter") << true << true << "masculino";
    }

    void saves() {
        QFETCH(bool, tapMaestro);
        QFETCH(bool, byEnter);
        QFETCH(QString, genero);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher();
        auto* page = openPage(f);
        fillValid(page);
        if (tapMaestro)
            QTest::mouseClick(page->maestroChoice(), Qt::LeftButton);
        if (byEnter)
            pressEnter(page->telefonoField());
        else
            click(page->saveButton());
        // These are checked right after the press, before any event is processed: the page is
        // saving, the save button shows busy and cancel is disabled.
        QVERIFY(page->isSaving());
        QVERIFY(page->saveButton()->isBusy());
        QVERIFY(!page->cancelButton()->isEnabled());
        QVERIFY(waitFor([&f] { return gateShown(f); }));
        // An empty bar after the restart means no error was reported.
        QCOMPARE(f.barText(), QString());

        const Json rows = f.cloud.rows(QStringLiteral("perfiles_maestros"));
        QCOMPARE(rows.size(), size_t(1));
        const Json& row = rows[0];
        QCOMPARE(textOf(row, "user_id"), userId);
        QCOMPARE(textOf(row, "nombres"), QStringLiteral("Ana María"));
        QCOMPARE(textOf(row, "apellido_paterno"), QStringLiteral("López"));
        // The empty second surname is stored as an empty string, not as null.
        QVERIFY(row["apellido_materno"].is_string());
        QCOMPARE(textOf(row, "apellido_materno"), QString());
        QCOMPARE(textOf(row, "fecha_nacimiento"), QStringLiteral("1985-03-07"));
        QCOMPARE(textOf(row, "telefono"), QStringLiteral("5512345678"));
        QCOMPARE(textOf(row, "genero"), genero);
        // The failure message prints the stored value so a timestamp that does not match can be
        // seen.
        QVERIFY2(kLocalTimestamp.match(textOf(row, "created_at")).hasMatch(),
                 qPrintable(textOf(row, "created_at")));
        QVERIFY(kLocalTimestamp.match(textOf(row, "updated_at")).hasMatch());

        QCOMPARE(stored(f, "maestro_nombres"), QStringLiteral("Ana María"));
        // With the second surname empty, the cached surnames are just "López".
        QCOMPARE(stored(f, "maestro_apellidos"), QStringLiteral("López"));
        QCOMPARE(stored(f, "maestro_genero"), genero);
        QCOMPARE(stored(f, "maestro_fecha_nacimiento"), QStringLiteral("1985-03-07"));
        QVERIFY(hasDemoSchool(f));
    }

    // A row already there (an earlier save whose answer was lost) is no
    // obstacle: the save goes through, and the teacher still has one row,
    // with the values just given.
    void saveOverAnEarlierRow() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        const QString userId = f.cloud.signUpTeacher();
        // An earlier row for the same user is inserted straight through the client before the page
        // opens.
        Json earlier = {
            {"user_id", userId.toStdString()}, {"nombres", "Primer intento"}, {"genero", "femenino"}};
        synctest::await(f.cloud.client().from(QStringLiteral("perfiles_maestros")).insert(earlier));
        auto* page = openPage(f);
        fillValid(page);
        click(page->saveButton());
        QVERIFY(waitFor([&f] { return gateShown(f); }));
        QCOMPARE(f.barText(), QString());
        const Json rows = f.cloud.rows(QStringLiteral("perfiles_maestros"));
        // Still exactly one row, now holding the new name rather than "Primer intento".
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(textOf(rows[0], "nombres"), QStringLiteral("Ana María"));
        QVERIFY(hasDemoSchool(f));
    }

    // Once the row is written, a later failure is reported but does not
    // keep the teacher in the form: the gate restarts (and finds the row).
    void failureAfterTheRowStillRestarts() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        auto* page = openPage(f);
        fillValid(page);
        f.ui.prefs().getKeys(); // the store is read before it breaks
        // Removing the preference store's channel handler makes writes to the store fail once the
        // row has been written.
        f.ui.messenger.host()->setMessageHandler(plumaris::plugins::preference_store::kChannel, nullptr);
        click(page->saveButton());
        QVERIFY(waitFor([&f] { return gateShown(f); }));
        QVERIFY2(f.barText().startsWith(QStringLiteral("Error inesperado: ")), qPrintable(f.barText()));
        QVERIFY(near(f.barColor(), QColor(MaterialColors::red)));
        // The error shows in red, yet the gate restarted and the one row remains.
        QCOMPARE(f.cloud.rows(QStringLiteral("perfiles_maestros")).size(), size_t(1));
    }

    // A save that fails before the row is written keeps the screen, its
    // values and nothing cached.
    void failureBeforeTheRow_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("error");
        // With no session the message names the missing session; when the server is killed only
        // the prefix can be predicted.
        QTest::newRow("no session") << false << "Error inesperado: No hay sesión activa.";
        QTest::newRow("no answer") << true << "Error inesperado: ";
    }

    void failureBeforeTheRow() {
        QFETCH(bool, signedIn);
        QFETCH(QString, error);
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        if (signedIn) {
            QVERIFY(!f.cloud.signUpTeacher().isEmpty());
            // Killing the server after sign-up leaves a session whose insert gets no answer.
            f.cloud.server().kill();
        }
        auto* page = openPage(f);
        fillValid(page);
        click(page->saveButton());
        // The test waits for saving to end rather than for the gate, because the page must stay
        // current.
        QVERIFY(waitFor([page] { return !page->isSaving(); }));
        QVERIFY2(f.barText().startsWith(error), qPrintable(f.barText()));
        QCOMPARE(f.ui.navigator->currentPage(), page);
        // The field keeps the untrimmed text that was typed.
        QCOMPARE(page->nombresField()->text(), QStringLiteral("  Ana María "));
        QVERIFY(page->saveButton()->isEnabled());
        // Nothing is cached and no demo school is seeded when the row was never written.
        QVERIFY(!f.ui.prefs().containsKey(QStringLiteral("maestro_nombres")));
        QVERIFY(!hasDemoSchool(f));
    }

    // "Cancelar y salir": the local record goes and the gate comes back.
    void cancelSignsOut() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        // Seeds centros_trabajo so the test can see it removed by the sign-out.
        f.ui.store(QStringLiteral("centros_trabajo"), QStringLiteral("[]"));
        auto* page = openPage(f);
        click(page->cancelButton());
        QVERIFY(waitFor([&f] { return gateShown(f); }));
        QVERIFY(!f.ui.prefs().containsKey(QStringLiteral("centros_trabajo")));
    }

    // Captures the page empty, invalid, filled, saving and in the smallest window, in that order.
    void shots() {
        AccountFixture f;
        QVERIFY2(f.cloud.isReady(), qPrintable(f.cloud.error()));
        QVERIFY(!f.cloud.signUpTeacher().isEmpty());
        auto* page = openPage(f);
        settle(100);
        f.ui.shot(QStringLiteral("perfil-setup-empty"));
        click(page->saveButton());
        settle(50);
        f.ui.shot(QStringLiteral("perfil-setup-invalid"));
        fillValid(page);
        typeInto(page->maternoField(), QStringLiteral("Pérez"));
        QTest::mouseClick(page->maestroChoice(), Qt::LeftButton);
        // Waits past GenderChoice::changeDurationMs so the Maestro switch has finished before the
        // shot.
        settle(GenderChoice::changeDurationMs + 100);
        page->nombresField()->lineEdit()->setFocus();
        settle(50);
        f.ui.shot(QStringLiteral("perfil-setup-filled"));
        click(page->saveButton());
        // Delivers only pending layout requests, so the busy state is laid out while the save's
        // answer has not yet been processed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        f.ui.shot(QStringLiteral("perfil-setup-saving"));
        QVERIFY(waitFor([&f] { return gateShown(f); }));
        // The window is resized to 800 by 600 after the restart, and a second page is opened at
        // that size.
        f.ui.window.resize(800, 600);
        auto* second = openPage(f);
        settle(100);
        f.ui.shot(QStringLiteral("perfil-setup-smallest-window"));
        Q_UNUSED(second);
    }
};

// QTEST_MAIN provides main. The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestPerfilSetupPage)
#include "tst_perfil_setup_page.moc"
