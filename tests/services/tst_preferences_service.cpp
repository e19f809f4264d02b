/*
 * Tests PreferencesService over a preference store served through a messenger. init creates a
 * temporary folder and a store host writing into it, then installs the messenger's app side in
 * Platform; cleanup tears these down in the reverse order. Platform::reset drops the in-memory
 * store so the next use reads from disk again, which the reload and clearing cases rely on. The
 * cases cover defaults, the full and short names, a greeting that depends on weekday and gender
 * under a pinned clock, the capped sync log and how it recovers from bad stored text, and which
 * keys each of the two clearing calls removes.
 */
#include "fixtures/sync/stderr_capture.h"
#include "services/platform.h"
#include "services/preferences_service.h"

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using plumaris::plugins::PreferenceStoreHost;

class TestPreferencesService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<plumaris::engine::Messenger> m_messenger;
    std::unique_ptr<PreferenceStoreHost> m_host;

    // Gives raw access to the installed store, used to seed or inspect keys that the service reads
    // and writes.
    auto& prefs() { return Platform::preferences(); }

    void pinDate(QDate date) {
        // Fixes the clock at 09:05 on the given day. The greeting and the sync-log stamps both
        // depend on it.
        Platform::setClock(std::make_shared<FixedClock>(QDateTime(date, QTime(9, 5))));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_messenger = std::make_unique<plumaris::engine::Messenger>();
        // The host stores its data under the case's temporary directory, so every case starts from
        // an empty store.
        m_host = std::make_unique<PreferenceStoreHost>(m_messenger->host(), m_dir->path());
        Platform::install(m_messenger->app());
    }

    void cleanup() {
        // Platform is reset first, while the host and messenger it was given still exist.
        Platform::reset();
        Platform::setClock(nullptr);
        m_host.reset();
        m_messenger.reset();
        m_dir.reset();
    }

    void defaultsWhenNothingIsStored() {
        // These are the values returned when no key is stored: gender "otro", a default state,
        // auto-sync on, and an empty name and birth date.
        QCOMPARE(PreferencesService::getMaestroGender(), QStringLiteral("otro"));
        QCOMPARE(PreferencesService::getEstadoMexico(), QStringLiteral("Quintana Roo"));
        QCOMPARE(PreferencesService::isAutoSyncEnabled(), true);
        QCOMPARE(PreferencesService::getMaestroFirstName(), QString());
        QCOMPARE(PreferencesService::getMaestroBirthDate(), QString());
    }

    void settingsSurviveAReload() {
        PreferencesService::saveEstadoMexico(QStringLiteral("Puebla"));
        PreferencesService::setAutoSyncEnabled(false);
        // The reset forces a fresh read of what the host wrote, showing that the values were
        // persisted and not only held in memory.
        Platform::reset(); // next use reads the store from disk again
        QCOMPARE(PreferencesService::getEstadoMexico(), QStringLiteral("Puebla"));
        QCOMPARE(PreferencesService::isAutoSyncEnabled(), false);
    }

    void names_data() {
        QTest::addColumn<QString>("nombres");
        QTest::addColumn<QString>("apellidos");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("shortName");
        // Blank or missing parts fall back to the placeholder. The full name trims only the ends
        // of the joined text, so a trailing space in the given names leaves two spaces before the
        // surname. The short form keeps just the first given name and the surname.
        QTest::newRow("nothing cached") << QString() << QString() << "Maestro(a)"
                                        << "Maestro(a)";
        QTest::newRow("only blanks") << "   "
                                     << " "
                                     << "Maestro(a)"
                                     << "Maestro(a)";
        QTest::newRow("two given names") << "Ana María"
                                         << "López"
                                         << "Ana María López"
                                         << "Ana López";
        QTest::newRow("padded given names") << "  Luis Ángel "
                                            << "Pérez"
                                            << "Luis Ángel  Pérez"
                                            << "Luis Pérez";
        QTest::newRow("no surname") << "Rosa" << QString() << "Rosa"
                                    << "Rosa";
        QTest::newRow("no given names") << QString() << "Ruiz"
                                        << "Ruiz"
                                        << "Ruiz";
    }

    void names() {
        QFETCH(QString, nombres);
        QFETCH(QString, apellidos);
        PreferencesService::saveMaestroProfile(
            {.nombres = nombres, .apellidos = apellidos, .genero = QStringLiteral("otro")});
        QFETCH(QString, full);
        QFETCH(QString, shortName);
        QCOMPARE(PreferencesService::getMaestroName(), full);
        QCOMPARE(PreferencesService::getMaestroShortName(), shortName);
    }

    void greeting_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("genero");
        QTest::addColumn<QString>("nombres");
        QTest::addColumn<QString>("expected");
        // 2026-03-06 is a Friday.
        const QDate friday(2026, 3, 6);
        QTest::newRow("friday, nothing stored")
            << friday << QString() << QString() << "¡Buen día, Maestro(a)!";
        // With a gender stored but no names, the title is still followed by the placeholder.
        QTest::newRow("friday, masculino without names")
            << friday << "masculino" << QString() << "¡Buen día, Maestro Maestro(a)!";
        QTest::newRow("monday, femenino") << friday.addDays(3) << "femenino"
                                          << "Ana María"
                                          << "¡De vuelta al trabajo, Maestra Ana López!";
        QTest::newRow("saturday, masculino") << friday.addDays(1) << "masculino"
                                             << "Luis"
                                             << "¡De vuelta al trabajo, Maestro Luis López!";
        QTest::newRow("tuesday, femenino") << friday.addDays(4) << "femenino"
                                           << "Ana"
                                           << "¡Lista para enseñar, Maestra Ana López!";
        QTest::newRow("sunday, otro") << friday.addDays(2) << "otro"
                                      << "Sam"
                                      << "¡Listo para hoy, Sam López!";
        QTest::newRow("wednesday, masculino") << friday.addDays(5) << "masculino"
                                              << "Luis"
                                              << "¡Hola de nuevo, Maestro Luis López!";
        QTest::newRow("thursday, femenino") << friday.addDays(6) << "femenino"
                                            << "Ana"
                                            << "¡Bienvenida, Maestra Ana López!";
        // Gender matching is case-sensitive: the capitalised value counts as unknown and gets the
        // neutral form without a title.
        QTest::newRow("thursday, unknown gender") << friday.addDays(6) << "Femenino"
                                                  << "Ana"
                                                  << "¡Bienvenido(a), Ana López!";
    }

    void greeting() {
        QFETCH(QDate, date);
        QFETCH(QString, genero);
        QFETCH(QString, nombres);
        pinDate(date);
        // Rows with a null gender store nothing, which tests the pure default. A surname is saved
        // only when given names are saved too.
        if (!genero.isNull())
            PreferencesService::saveMaestroProfile(
                {.nombres = nombres,
                 .apellidos = nombres.isEmpty() ? QString() : QStringLiteral("López"),
                 .genero = genero});
        QFETCH(QString, expected);
        QCOMPARE(PreferencesService::getRandomGreeting(), expected);
    }

    void savingTheProfileKeepsAnEarlierBirthDate() {
        PreferencesService::saveMaestroProfile({.nombres = QStringLiteral("Ana"),
                                                .apellidos = QStringLiteral("López"),
                                                .genero = QStringLiteral("femenino"),
                                                .apellidoMaterno = QStringLiteral("Soto"),
                                                .telefono = QStringLiteral("9981234567"),
                                                .fechaNacimiento = QStringLiteral("1990-04-02")});
        // The second save leaves out the birth date, the phone and the maternal surname.
        PreferencesService::saveMaestroProfile({.nombres = QStringLiteral("Ana"),
                                                .apellidos = QStringLiteral("López"),
                                                .genero = QStringLiteral("femenino")});
        Platform::reset();
        // The birth date survives a save that omits it, unlike the other omitted fields checked
        // next.
        QCOMPARE(PreferencesService::getMaestroBirthDate(), QStringLiteral("1990-04-02"));
        // Not given means stored as empty, not kept.
        QCOMPARE(prefs().getString(QStringLiteral("maestro_telefono")), std::optional(QString()));
        QCOMPARE(prefs().getString(QStringLiteral("maestro_materno")), std::optional(QString()));
        QCOMPARE(PreferencesService::getMaestroGender(), QStringLiteral("femenino"));
    }

    void syncLogKeepsTheNewestFifty() {
        pinDate(QDate(2026, 3, 6));
        // Fifty-one entries are added to a log that keeps at most fifty.
        for (int i = 1; i <= 51; ++i)
            PreferencesService::addSyncLog(QStringLiteral("subida %1").arg(i));
        const auto logs =
            nlohmann::ordered_json::parse(prefs().getString(QStringLiteral("app_sync_logs"))->toStdString());
        // The newest entry comes first, so entry 51 heads the list, entry 1 has been dropped, and
        // entry 2 is last. Every entry carries the pinned [09:05] stamp.
        QCOMPARE(logs.size(), size_t(50));
        QCOMPARE(QString::fromStdString(logs.front().get<std::string>()),
                 QStringLiteral("[09:05] subida 51"));
        QCOMPARE(QString::fromStdString(logs.back().get<std::string>()), QStringLiteral("[09:05] subida 2"));
    }

    void syncLogStartsOverFromAnUnreadableText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("console");
        // Text that fails to parse, or that is not an array, is replaced by a new list holding
        // just the new entry, with one notice on stderr.
        QTest::newRow("not JSON") << QStringLiteral("{roto") << QStringLiteral(R"(["[09:05] ok"])")
                                  << QStringLiteral("El registro de sincronización guardado no se pudo leer; se "
                                                    "empieza uno nuevo.\n");
        QTest::newRow("not a list") << QStringLiteral(R"({"a":1})") << QStringLiteral(R"(["[09:05] ok"])")
                                    << QStringLiteral("El registro de sincronización guardado no se pudo leer; se "
                                                      "empieza uno nuevo.\n");
        // An element that is not a string is dropped and counted in the notice, and the readable
        // strings are kept after the new entry.
        QTest::newRow("an entry that is no text")
            << QStringLiteral(R"(["[09:00] antes",7])") << QStringLiteral(R"(["[09:05] ok","[09:00] antes"])")
            << QStringLiteral("El registro de sincronización tenía 1 entrada(s) ilegible(s); se descartan.\n");
        // A readable log prints nothing and simply gets the new entry put in front.
        QTest::newRow("readable") << QStringLiteral(R"(["[09:00] antes"])")
                                  << QStringLiteral(R"(["[09:05] ok","[09:00] antes"])") << QString();
    }
    // Replacing an unreadable log is fine, and said in one console line.
    void syncLogStartsOverFromAnUnreadableText() {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(QString, console);
        prefs().setString(QStringLiteral("app_sync_logs"), stored);
        pinDate(QDate(2026, 3, 6));
        // stderr is captured only around addSyncLog, so the comparison sees that call's output
        // alone.
        StderrCapture err;
        PreferencesService::addSyncLog(QStringLiteral("ok"));
        QCOMPARE(err.text(), console);
        QCOMPARE(*prefs().getString(QStringLiteral("app_sync_logs")), written);
    }

    void clearAllUserData_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed");
        // These keys must be gone after clearAllUserData. rasgos_evaluacion_ keys go with any
        // suffix, including none.
        for (const char* key : {"centros_trabajo",
                                "grupos",
                                "alumnos",
                                "asistencias",
                                "evidencias_data",
                                "calificaciones_data",
                                "calendarios_escolares",
                                "maestro_nombres",
                                "maestro_apellidos",
                                "maestro_materno",
                                "maestro_telefono",
                                "maestro_genero",
                                "maestro_fecha_nacimiento",
                                "profile_status_cache",
                                "app_sync_logs",
                                "rasgos_evaluacion_g-1",
                                "rasgos_evaluacion_",
                                "trimester_1_inicio",
                                "local_record_owner_id",
                                "profile_edit_unsent"})
            QTest::newRow(key) << QString::fromLatin1(key) << true;
        // These keys stay, among them names that only resemble removed ones by an extra prefix,
        // suffix or different stem.
        for (const char* key : {"maestro_estado_republica", "settings_auto_sync_enabled", "selected_theme_id",
                                "videoteca_cache_v1", "videoteca_last_download_v1", "sb-127-auth-token",
                                "x_rasgos_evaluacion_g-1", "grupos_backup", "trimestre_1"})
            QTest::newRow(key) << QString::fromLatin1(key) << false;
    }

    void clearAllUserData() {
        QFETCH(QString, key);
        QFETCH(bool, removed);
        prefs().setString(key, QStringLiteral("value"));
        // grupos and auto-sync are seeded in every row, so each row also checks one list that is
        // removed and one setting that is kept.
        prefs().setString(QStringLiteral("grupos"), QStringLiteral("[]"));
        prefs().setBool(QStringLiteral("settings_auto_sync_enabled"), false);

        PreferencesService::clearAllUserData();

        Platform::reset(); // read back what is on disk
        QCOMPARE(prefs().containsKey(key), !removed);
        QVERIFY(!prefs().containsKey(QStringLiteral("grupos")));
        // The kept bool must keep its false value, not merely still exist.
        QCOMPARE(prefs().getBool(QStringLiteral("settings_auto_sync_enabled")), std::optional(false));
    }

    // The settings' local reset removes the lists the cloud restores and
    // keeps the calendars with everything that is not a record list.
    void clearLocalRecord_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed");
        // clearLocalRecord removes only the record lists. The calendars, profile, sync log, owner
        // id and trimester dates that clearAllUserData drops are kept here.
        for (const char* key : {"centros_trabajo", "grupos", "alumnos", "asistencias", "evidencias_data",
                                "calificaciones_data", "rasgos_evaluacion_g-1", "rasgos_evaluacion_"})
            QTest::newRow(key) << QString::fromLatin1(key) << true;
        for (const char* key : {"calendarios_escolares", "maestro_nombres", "maestro_apellidos", "maestro_materno",
                                "maestro_telefono", "maestro_genero", "maestro_fecha_nacimiento",
                                "profile_status_cache", "app_sync_logs", "local_record_owner_id",
                                "profile_edit_unsent", "trimester_1_inicio", "maestro_estado_republica",
                                "settings_auto_sync_enabled", "selected_theme_id", "videoteca_cache_v1",
                                "videoteca_last_download_v1", "sb-127-auth-token", "grupos_backup"})
            QTest::newRow(key) << QString::fromLatin1(key) << false;
    }

    void clearLocalRecord() {
        QFETCH(QString, key);
        QFETCH(bool, removed);
        prefs().setString(key, QStringLiteral("value"));
        // alumnos is seeded in every row, so each row checks at least one removal.
        prefs().setString(QStringLiteral("alumnos"), QStringLiteral("[]"));

        PreferencesService::clearLocalRecord();

        Platform::reset(); // read back what is on disk
        QCOMPARE(prefs().containsKey(key), !removed);
        QVERIFY(!prefs().containsKey(QStringLiteral("alumnos")));
    }

    void nameFormatText() {
        // The text form is the enum's type name, a dot, and then the value's name.
        QCOMPARE(toString(NameFormat::mayusculas), QStringLiteral("NameFormat.mayusculas"));
        QCOMPARE(toString(NameFormat::tipoOracion), QStringLiteral("NameFormat.tipoOracion"));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesService)
#include "tst_preferences_service.moc"
