// The profile row as the service reads and writes it, against the local
// cloud: what a row with empty columns reads as, that a refused row comes
// back with the service's own text, and which columns an edit keeps when
// it cannot reach the cloud.

#include "fixtures/preference_fixture.h"
#include "fixtures/sync/local_cloud_fixture.h"

#include "services/profile_service.h"
#include "services/profile_sync.h"

#include <QtTest>

#include <initializer_list>

using plumaris::supabase::Json;
using plumaris::supabase::textOf;

namespace {

const QString kTable = QStringLiteral("perfiles_maestros");

MaestroProfile anaMaria() {
    return {QStringLiteral("Ana María"), QStringLiteral("López"),      QStringLiteral("femenino"),
            QStringLiteral("Pérez"),     QStringLiteral("5512345678"), QStringLiteral("1985-03-07")};
}

QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

QStringList keptColumns() {
    QStringList names;
    if (const auto kept = ProfileSync::unsentColumns())
        for (auto it = kept->begin(); it != kept->end(); ++it)
            names.append(QString::fromStdString(it.key()));
    names.sort();
    return names;
}

} // namespace

class TestProfileService : public QObject {
    Q_OBJECT

private slots:
    // Null and missing columns read as empty text, a null gender as
    // "femenino"; another gender and the date text come as stored.
    void loadRow_data() {
        QTest::addColumn<QString>("row"); // JSON without user_id; empty: no row
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("expected"); // nombres, paterno, materno, telefono, genero, fecha

        QTest::newRow("no row") << "" << true << false << QStringList();
        QTest::newRow("signed out") << R"({"nombres":"Ana"})" << false << false << QStringList();
        QTest::newRow("nulls and missing columns")
            << R"({"nombres":"Ana","apellido_paterno":null,"genero":null,"fecha_nacimiento":null})" << true
            << true << texts({"Ana", "", "", "", "femenino", ""});
        QTest::newRow("every column")
            << R"({"nombres":"Luis","apellido_paterno":"Ruiz","apellido_materno":"Paz","telefono":"998",)"
               R"("genero":"otro","fecha_nacimiento":"1979-12-24"})"
            << true << true << texts({"Luis", "Ruiz", "Paz", "998", "otro", "1979-12-24"});
    }

    void loadRow() {
        QFETCH(QString, row);
        QFETCH(bool, signedIn);
        QFETCH(bool, found);
        QFETCH(QStringList, expected);
        PreferenceFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        const QString userId = cloud.signUpTeacher();
        if (!row.isEmpty()) {
            Json values = Json::parse(row.toStdString());
            values["user_id"] = userId.toStdString();
            synctest::await(cloud.client().from(kTable).insert(values));
        }
        if (!signedIn)
            cloud.signOut();

        const auto loaded = synctest::await(ProfileService::loadRow());
        QCOMPARE(loaded.has_value(), found);
        if (!loaded)
            return;
        QCOMPARE((QStringList{loaded->nombres, loaded->apellidos, loaded->apellidoMaterno, loaded->telefono,
                              loaded->genero, loaded->fechaNacimiento}),
                 expected);
    }

    // A refused row carries the service's own text (the setup screen shows
    // it after "Error: "); without a session nothing is sent.
    void createRowFailures() {
        PreferenceFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        QVERIFY(!cloud.signUpTeacher().isEmpty());
        MaestroProfile values = anaMaria();
        values.fechaNacimiento = QStringLiteral("31/02/1985");
        try {
            synctest::await(ProfileService::createRow(values));
            QFAIL("a date the service cannot read was accepted");
        } catch (const ServiceRefusal& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("invalid input syntax for type date")),
                     qPrintable(e.message()));
            QCOMPARE(e.statusCode(), 400);
        }
        QCOMPARE(cloud.rows(kTable).size(), size_t(0));

        cloud.signOut();
        cloud.server().takeRequests();
        bool stopped = false;
        try {
            synctest::await(ProfileService::createRow(anaMaria()));
        } catch (const ServiceRefusal&) {
            QFAIL("a missing session is not the service's refusal");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("No hay sesión activa."));
            stopped = true;
        }
        QVERIFY(stopped);
        for (const QString& line : cloud.server().takeRequests())
            QVERIFY2(!line.contains(QStringLiteral("/rest/")), qPrintable(line));
    }

    // Signed out, the edit stays on the machine: only what differs from
    // what the screen showed first, or every column once the row was read.
    void saveEditKeepsWhatChanged_data() {
        QTest::addColumn<bool>("wholeRow");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("nothing changed") << false << "" << QStringList();
        QTest::newRow("one name") << false << "nombres" << texts({"nombres", "updated_at"});
        QTest::newRow("a date where there was none")
            << false << "fecha_nacimiento" << texts({"fecha_nacimiento", "updated_at"});
        QTest::newRow("the row was read")
            << true << ""
            << texts({"apellido_materno", "apellido_paterno", "fecha_nacimiento", "genero", "nombres", "telefono",
                      "updated_at"});
    }

    void saveEditKeepsWhatChanged() {
        QFETCH(bool, wholeRow);
        QFETCH(QString, change);
        QFETCH(QStringList, kept);
        PreferenceFixture prefs;
        LocalCloudFixture cloud;
        QVERIFY2(cloud.isReady(), qPrintable(cloud.error()));
        MaestroProfile baseline = anaMaria();
        MaestroProfile shown = anaMaria();
        if (change == QLatin1String("nombres"))
            shown.nombres = QStringLiteral("Ana Sofía");
        if (change == QLatin1String("fecha_nacimiento"))
            baseline.fechaNacimiento.clear();

        QVERIFY(!synctest::await(ProfileService::saveEdit(shown, baseline, wholeRow)));
        QCOMPARE(ProfileService::hasUnsentEdit(), !kept.isEmpty());
        QCOMPARE(keptColumns(), kept);
        if (const auto columns = ProfileSync::unsentColumns(); columns && columns->contains("nombres"))
            QCOMPARE(textOf(*columns, "nombres"), shown.nombres);
    }
};

QTEST_MAIN(TestProfileService)
#include "tst_profile_service.moc"
