/*
 * Tests CalendarioProvider against the real preference store from StoreFixture, with the clock
 * pinned to kNow. Each test gets a new fixture and an empty store. It writes calendars as one JSON
 * array under kKey, loads them through a provider, and checks three things: which calendar is
 * chosen, how many changed() signals fire, and what is written back. The choice falls back in
 * order: the school's own calendar, then the state's, then Federal, then the built-in one. Changes
 * made for a school copy a state calendar or another school's calendar into a new one and leave
 * the source calendar untouched.
 */
#include "store_fixture.h"

#include "providers/calendario_provider.h"
#include "repositories/local_calendario_repository.h"

#include "plugins/preference_store/preference_store_client.h"

#include <QSignalSpy>

using plumaris::plugins::PreferenceStoreError;

namespace {
// Thursday 5 March 2026, in the second trimester of 2025-2026.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));
// Differs from kNow, so a calendar the provider kept still shows kCreated as createdAt, while one
// it made fresh shows kNow.
const QDateTime kCreated(QDate(2025, 8, 1), QTime(9, 30));
const QString kKey = LocalCalendarioRepository::storageKey;

// Sets fecha, tipo and motivo in that order, the same key order the provider's own suspension
// events are expected to have when dumped.
EventoEspecial evento(const char* tipo, const char* fecha, const char* motivo) {
    EventoEspecial e = EventoEspecial::object();
    e["fecha"] = fecha;
    e["tipo"] = tipo;
    e["motivo"] = motivo;
    return e;
}

// A calendar of the school year that starts in August of `year`.
CalendarioEscolar calendario(const QString& id, std::optional<QString> centro, std::optional<QString> estado,
                             int year = 2025, QList<EventoEspecial> eventos = {}) {
    // Each date is local midnight. For year 2025 the name is "2025-2026" and the six dates run
    // from 25 Aug 2025 to 15 Jul 2026.
    auto day = [](int y, int m, int d) { return QDate(y, m, d).startOfDay(); };
    return CalendarioEscolar(id, QStringLiteral("%1-%2").arg(year).arg(year + 1), day(year, 8, 25),
                             day(year, 11, 28), day(year, 12, 1), day(year + 1, 3, 27), day(year + 1, 4, 6),
                             day(year + 1, 7, 15), kCreated, kCreated, std::move(centro), std::move(estado),
                             std::move(eventos));
}

// "tipo fecha motivo" of each event, in order.
QStringList describe(const QList<EventoEspecial>& eventos) {
    // A missing key becomes an empty string, so a whole event list can be compared as plain text.
    QStringList result;
    for (const EventoEspecial& e : eventos)
        result.append(QString::fromStdString(e.value("tipo", std::string()) + " " +
                                             e.value("fecha", std::string()) + " " +
                                             e.value("motivo", std::string())));
    return result;
}

// Both events fall on weekdays of March 2026, inside the running second trimester. kSuspensionA is
// on 10 March, the day the tests below suspend again.
const EventoEspecial kFestivo = evento("festivo", "2026-03-16", "Natalicio de Benito Juárez");
const EventoEspecial kSuspensionA = evento("excepcion", "2026-03-10", "Junta de la escuela A");
// Exactly what describe() yields for kFestivo and kSuspensionA.
const QString kFestivoText = QStringLiteral("festivo 2026-03-16 Natalicio de Benito Juárez");
const QString kSuspensionAText = QStringLiteral("excepcion 2026-03-10 Junta de la escuela A");
} // namespace

class TestCalendarioProvider : public QObject {
    Q_OBJECT

private:
    // Recreated in init(), so every test has its own temporary folder and log.
    std::unique_ptr<StoreFixture> f;

    // Replaces whatever is under kKey with the whole list as one array.
    void storeAll(const QList<CalendarioEscolar>& calendarios) { f->store(kKey, calendarios); }

    // Reads the calendar with this id back from the store rather than from the provider. If no
    // stored calendar matches, the result is a default-constructed calendar.
    CalendarioEscolar storedCalendar(const QString& id) {
        for (const auto& json : f->stored(kKey))
            if (json.value("id", std::string()) == id.toStdString())
                return CalendarioEscolar::fromJson(json);
        return {};
    }

private slots:
    // Pinning the clock fixes both the stamps the provider writes and the school year it treats as
    // running.
    void init() {
        f = std::make_unique<StoreFixture>();
        f->pinNow(kNow);
    }
    void cleanup() { f.reset(); }

    // An empty expectedId stands for the built-in calendar. The stored old-qroo belongs to
    // 2024-2025, so no row expects it, even when state Quintana Roo is asked for.
    void choice_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("centro");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("expectedId");
        QTest::newRow("the school's own") << true << "c1"
                                          << "Quintana Roo"
                                          << "esc-c1";
        QTest::newRow("no school: the state's") << true << QString() << "Quintana Roo"
                                                << "qroo";
        QTest::newRow("school without its own") << true << "c2"
                                                << "Quintana Roo"
                                                << "qroo";
        QTest::newRow("state without one: Federal") << true << QString() << "Puebla"
                                                    << "fed";
        QTest::newRow("nothing stored: built in") << false << "c1"
                                                  << "Quintana Roo"
                                                  << "";
    }

    void choice() {
        QFETCH(bool, stored);
        QFETCH(QString, centro);
        QFETCH(QString, estado);
        QFETCH(QString, expectedId);
        if (stored)
            storeAll(
                {calendario(QStringLiteral("old-qroo"), std::nullopt, QStringLiteral("Quintana Roo"), 2024),
                 calendario(QStringLiteral("qroo"), std::nullopt, QStringLiteral("Quintana Roo")),
                 calendario(QStringLiteral("fed"), std::nullopt, QStringLiteral("Federal")),
                 calendario(QStringLiteral("esc-c1"), QStringLiteral("c1"), QStringLiteral("Quintana Roo"))});
        CalendarioProvider store;
        QVERIFY(!store.calendario());
        // calendario() is empty before a load, yet activeCalendario() already answers with the
        // built-in calendar.
        QCOMPARE(store.activeCalendario().id, QString()); // built in until a load
        QSignalSpy spy(&store, &CalendarioProvider::changed);
        store.loadCalendario(centro.isNull() ? std::nullopt : std::optional(centro), estado);
        // A load emits changed() exactly twice, whichever calendar it ends with.
        QCOMPARE(spy.count(), 2);
        QVERIFY(store.calendario());
        QCOMPARE(store.calendario()->id, expectedId);
        QCOMPARE(store.calendario()->cicloNombre,
                 QStringLiteral("2025-2026")); // the running year, by the clock
    }

    // With no preference host the store's first use fails. The load still swallows that, ends on
    // the built-in calendar with its first term starting 28 Aug 2025, and signals as usual.
    void loadNeverFails() {
        f->removeHost();
        CalendarioProvider store;
        QSignalSpy spy(&store, &CalendarioProvider::changed);
        store.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(store.calendario()->id, QString());
        QCOMPARE(store.calendario()->t1Inicio, QDate(2025, 8, 28).startOfDay());
    }

    // loadCalendarioByEstado fills an empty slot or replaces a state calendar. Once a school's own
    // calendar is loaded, the call neither signals nor swaps it out.
    void loadByEstadoKeepsASchoolCalendar() {
        storeAll(
            {calendario(QStringLiteral("qroo"), std::nullopt, QStringLiteral("Quintana Roo")),
             calendario(QStringLiteral("pue"), std::nullopt, QStringLiteral("Puebla")),
             calendario(QStringLiteral("esc-c1"), QStringLiteral("c1"), QStringLiteral("Quintana Roo"))});
        CalendarioProvider store;
        QSignalSpy spy(&store, &CalendarioProvider::changed);
        store.loadCalendarioByEstado(QStringLiteral("Puebla")); // nothing loaded yet
        QCOMPARE(store.calendario()->id, QStringLiteral("pue"));
        store.loadCalendarioByEstado(QStringLiteral("Quintana Roo")); // a state calendar is replaced
        QCOMPARE(store.calendario()->id, QStringLiteral("qroo"));
        store.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        spy.clear();
        store.loadCalendarioByEstado(QStringLiteral("Puebla"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(store.calendario()->id, QStringLiteral("esc-c1"));
    }

    // The festivo and the first suspension share 9 March. The second suspension replaces the first
    // one's reason and is appended last. The festivo stays, but getTipoDia reports excepcion for
    // that day while the suspension exists.
    void suspendingTheSameDayTwiceKeepsTheNewestReason() {
        storeAll(
            {calendario(QStringLiteral("esc-c1"), QStringLiteral("c1"), QStringLiteral("Quintana Roo"), 2025,
                        {evento("festivo", "2026-03-09", "Festivo"), evento("cte", "2026-03-27", "CTE")})});
        CalendarioProvider store;
        store.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        QSignalSpy spy(&store, &CalendarioProvider::changed);
        const QDate lunes(2026, 3, 9);
        store.addExcepcion(QStringLiteral("c1"), lunes, QStringLiteral("Junta"));
        store.addExcepcion(QStringLiteral("c1"), lunes, QStringLiteral("Lluvia"));
        // No load signals here, only one changed() per addExcepcion.
        QCOMPARE(spy.count(), 2); // one per save
        const QStringList expected = {QStringLiteral("festivo 2026-03-09 Festivo"),
                                      QStringLiteral("cte 2026-03-27 CTE"),
                                      QStringLiteral("excepcion 2026-03-09 Lluvia")};
        QCOMPARE(describe(store.calendario()->eventosEspeciales), expected);
        QCOMPARE(store.calendario()->id, QStringLiteral("esc-c1"));
        // The calendar was already the school's, so it is updated in place: same id, original
        // createdAt.
        QCOMPARE(store.calendario()->createdAt, kCreated);
        QVERIFY(store.util().getTipoDia(lunes) == TipoDiaEscolar::excepcion);
        QCOMPARE(store.util().obtenerTooltipInhabil(lunes), QStringLiteral("Lluvia"));
        // The suspension event is written with its keys in this order.
        QCOMPARE(store.calendario()->eventosEspeciales.last().dump(),
                 std::string(R"({"fecha":"2026-03-09","tipo":"excepcion","motivo":"Lluvia"})"));

        // The stored copy matches and is still the only calendar, so nothing was duplicated.
        const CalendarioEscolar guardado = storedCalendar(QStringLiteral("esc-c1"));
        QCOMPARE(describe(guardado.eventosEspeciales), expected);
        QCOMPARE(f->stored(kKey).size(), size_t(1));

        // Removing the suspension drops only the excepcion. The festivo on the same day stays, and
        // getTipoDia falls back to festivo.
        store.removeExcepcion(QStringLiteral("c1"), lunes);
        QCOMPARE(describe(storedCalendar(QStringLiteral("esc-c1")).eventosEspeciales), expected.mid(0, 2));
        QVERIFY(store.util().getTipoDia(lunes) == TipoDiaEscolar::festivo);
    }

    // The loaded calendar is the state's, so the first suspension for school c1 makes a new
    // calendar. It has a fresh id, centro c1, the state copied over, createdAt kNow, and the
    // state's events plus the new one.
    void firstSuspensionCopiesTheStateCalendar() {
        const CalendarioEscolar estatal = calendario(QStringLiteral("qroo"), std::nullopt,
                                                     QStringLiteral("Quintana Roo"), 2025, {kFestivo});
        storeAll({estatal});
        // Kept as dumped text so the later check is byte for byte.
        const std::string before = f->stored(kKey)[0].dump();
        CalendarioProvider store;
        store.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        QCOMPARE(store.calendario()->id, QStringLiteral("qroo"));

        store.addExcepcion(QStringLiteral("c1"), QDate(2026, 3, 10), QStringLiteral("Lluvia"));
        const CalendarioEscolar& escuela = *store.calendario();
        QVERIFY(!escuela.id.isEmpty() && escuela.id != QStringLiteral("qroo"));
        QCOMPARE(escuela.centroTrabajoId, std::optional(QStringLiteral("c1")));
        QCOMPARE(escuela.estadoMexico, std::optional(QStringLiteral("Quintana Roo")));
        QCOMPARE(escuela.createdAt, kNow);
        QCOMPARE(describe(escuela.eventosEspeciales),
                 (QStringList{kFestivoText, QStringLiteral("excepcion 2026-03-10 Lluvia")}));
        const auto json = f->stored(kKey);
        QCOMPARE(json.size(), size_t(2));
        // The store now holds two calendars: the state one unchanged first, the new school one
        // after it.
        QCOMPARE(json[0].dump(), before); // the state calendar is untouched

        // From now on the school's own calendar is chosen.
        CalendarioProvider again;
        // A fresh provider now takes the school's calendar over the state's, per the choice order.
        again.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        QCOMPARE(again.calendario()->id, escuela.id);
    }

    // A calendar of one school saved for another must not take over the
    // first school's calendar, nor bring its suspended days along.
    void anotherSchoolsCalendarBecomesANewOne_data() {
        // School A's calendar holds kFestivo and kSuspensionA on 10 March. For another school, the
        // festivo is carried over and A's suspension is not. For the same school, a new suspension
        // on 10 March replaces kSuspensionA's reason. Lifting a day with no event (20 March) for
        // cB still yields a new calendar holding only the festivo.
        QTest::addColumn<int>("operation"); // 0 save, 1 add suspension, 2 remove suspension
        QTest::addColumn<QString>("centro");
        QTest::addColumn<bool>("keepsId");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("save for the same school")
            << 0 << "cA" << true << QStringList{kFestivoText, kSuspensionAText};
        QTest::newRow("save for another school") << 0 << "cB" << false << QStringList{kFestivoText};
        QTest::newRow("suspend a day of another school")
            << 1 << "cB" << false
            << QStringList{kFestivoText, QStringLiteral("excepcion 2026-03-10 Lluvia en B")};
        QTest::newRow("suspend a day of the same school")
            << 1 << "cA" << true
            << QStringList{kFestivoText, QStringLiteral("excepcion 2026-03-10 Lluvia en B")};
        QTest::newRow("lift a day of another school") << 2 << "cB" << false << QStringList{kFestivoText};
    }

    // Every row starts from the same single stored calendar of school A.
    void anotherSchoolsCalendarBecomesANewOne() {
        QFETCH(int, operation);
        QFETCH(QString, centro);
        QFETCH(bool, keepsId);
        QFETCH(QStringList, events);
        storeAll({calendario(QStringLiteral("esc-a"), QStringLiteral("cA"), QStringLiteral("Quintana Roo"),
                             2025, {kFestivo, kSuspensionA})});
        const std::string before = f->stored(kKey)[0].dump();
        CalendarioProvider store;
        store.loadCalendario(QStringLiteral("cA"), QStringLiteral("Quintana Roo"));
        const CalendarioEscolar deA = *store.calendario();

        if (operation == 0)
            store.saveCalendarioEscuela(centro, deA);
        else if (operation == 1)
            store.addExcepcion(centro, QDate(2026, 3, 10), QStringLiteral("Lluvia en B"));
        else
            store.removeExcepcion(centro, QDate(2026, 3, 20));

        const CalendarioEscolar& saved = *store.calendario();
        QCOMPARE(saved.centroTrabajoId, std::optional(centro));
        QCOMPARE(saved.id == QStringLiteral("esc-a"), keepsId);
        // createdAt tells a kept calendar (kCreated) from a new one (kNow). updatedAt is kNow
        // after any of the three operations.
        QCOMPARE(saved.createdAt, keepsId ? kCreated : kNow);
        QCOMPARE(saved.updatedAt, kNow);
        QCOMPARE(describe(saved.eventosEspeciales), events);
        // The term dates and cycle name are copied from A's calendar whether or not the id is
        // kept.
        QCOMPARE(saved.t2Fin, deA.t2Fin);
        QCOMPARE(saved.cicloNombre, deA.cicloNombre);

        const auto json = f->stored(kKey);
        // Keeping the id rewrites A's entry. A new id appends a second entry after A's, which
        // stays as dumped before.
        if (keepsId) {
            QCOMPARE(json.size(), size_t(1));
        } else {
            QCOMPARE(json.size(), size_t(2));
            QCOMPARE(json[0].dump(), before); // school A's calendar stays A's
        }
        QCOMPARE(describe(storedCalendar(saved.id).eventosEspeciales), events);
    }

    // The built-in calendar has an empty id. Saving it for a school stores it under a fresh
    // non-empty id tied to that school.
    void savingTheBuiltInCalendarGivesItAnId() {
        CalendarioProvider store;
        store.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        QCOMPARE(store.calendario()->id, QString());
        store.saveCalendarioEscuela(QStringLiteral("c1"), store.activeCalendario());
        QVERIFY(!store.calendario()->id.isEmpty());
        QCOMPARE(storedCalendar(store.calendario()->id).centroTrabajoId, std::optional(QStringLiteral("c1")));
    }

    // breakWrites makes the next write throw PreferenceStoreError. The exception reaches the
    // caller, no changed() fires, and the in-memory calendar keeps its empty event list.
    void aFailedSaveReachesTheCallerAndKeepsTheCalendar() {
        storeAll(
            {calendario(QStringLiteral("esc-c1"), QStringLiteral("c1"), QStringLiteral("Quintana Roo"))});
        CalendarioProvider store;
        store.loadCalendario(QStringLiteral("c1"), QStringLiteral("Quintana Roo"));
        f->breakWrites();
        QSignalSpy spy(&store, &CalendarioProvider::changed);
        QVERIFY_THROWS_EXCEPTION(
            PreferenceStoreError,
            store.addExcepcion(QStringLiteral("c1"), QDate(2026, 3, 10), QStringLiteral("Lluvia")));
        QCOMPARE(spy.count(), 0);
        QVERIFY(store.calendario()->eventosEspeciales.isEmpty());
    }

    // With nothing loaded, adding or removing a suspension is a silent no-op: no signal, and the
    // key is never created.
    void suspensionsNeedALoadedCalendar() {
        CalendarioProvider store;
        QSignalSpy spy(&store, &CalendarioProvider::changed);
        store.addExcepcion(QStringLiteral("c1"), QDate(2026, 3, 10), QStringLiteral("Lluvia"));
        store.removeExcepcion(QStringLiteral("c1"), QDate(2026, 3, 10));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!f->prefs().containsKey(kKey));
    }
};

// Runs the test object under a non-GUI application. The moc include below is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestCalendarioProvider)
#include "tst_calendario_provider.moc"
