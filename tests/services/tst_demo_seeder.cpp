/*
 * Checks the demo school seeder against the preference store, where each kind of record is kept as
 * one JSON array under its own key and the traits are kept as one array per group. The helpers
 * read and write those arrays, and OwnSchool stands for a teacher's real school that seeding and
 * removal must leave alone. Every test gets a fresh PreferenceFixture and a clock pinned to a
 * fixed moment. The date of that moment decides the school year, the calendar dates and the
 * evidence dates. Seeding must replace any earlier demo school. Removal must touch only the demo's
 * records and must write nothing when there is no demo.
 */
#include "fixtures/preference_fixture.h"

#include "models/alumno.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"
#include "services/demo_seeder_service.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <set>

using Json = nlohmann::ordered_json;

namespace {

// The moment every test is pinned to, unless a test pins another one. Because it falls in March
// 2026, the seeded school year is 2025-2026, and the seeded calendar's createdAt must equal this
// moment exactly.
const QDateTime kMarch2026(QDate(2026, 3, 5), QTime(10, 15, 30, 250));

// Returns the raw stored text, or an empty string when the key is absent.
QString text(const QString& key) { return Platform::preferences().getString(key).value_or(QString()); }

// Parses the stored text as JSON, keeping the key order of each object as it was written.
Json list(const QString& key) {
    const QByteArray utf8 = text(key).toUtf8();
    return Json::parse(utf8.constBegin(), utf8.constEnd());
}

// Writes the compact dump of the value. This spacing is the one the removal test tells apart from
// hand-spaced text.
void store(const QString& key, const Json& value) {
    Platform::preferences().setString(key, QString::fromStdString(value.dump()));
}

// Turns each element of the stored array into a model through T::fromJson, in stored order.
template <class T> QList<T> read(const QString& key) {
    QList<T> out;
    for (const Json& element : list(key))
        out.append(T::fromJson(element));
    return out;
}

// Trait lists sit under one key per group, made of this prefix plus the group id, so the number of
// these keys is the number of groups that have traits.
QStringList traitKeys() {
    QStringList keys;
    for (const QString& key : Platform::preferences().getKeys()) {
        if (key.startsWith(QLatin1String("rasgos_evaluacion_")))
            keys.append(key);
    }
    return keys;
}

// Tells demo schools apart from the teacher's own by their clave alone. The school's id does not
// enter into it.
QList<CentroTrabajo> demoSchools() {
    QList<CentroTrabajo> out;
    for (const CentroTrabajo& centro : read<CentroTrabajo>(QStringLiteral("centros_trabajo"))) {
        if (centro.clave == DemoSeederService::demoClave)
            out.append(centro);
    }
    return out;
}

// Local midnight of the given date. The seeded dates are compared against it exactly.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

// A small record of the teacher's own school, as the screens store it.
struct OwnSchool {
    // The ids are short fixed words, not UUIDs, so they can never clash with the ids the seeder
    // generates.
    CentroTrabajo centro{QStringLiteral("propia"), QStringLiteral("Escuela Benito Juárez"), QStringLiteral("21DTV0001K")};
    Grupo grupo{QStringLiteral("g-propio"), QStringLiteral("propia"), QStringLiteral("2º"), QStringLiteral("B"),
                QStringLiteral("2025-2026")};
    Alumno alumno{QStringLiteral("al-propio"), QStringLiteral("g-propio"), QStringLiteral("Ruiz"), std::nullopt,
                  QStringLiteral("Ana"), QStringLiteral("Femenino")};
    RasgoEvaluacion rasgo{QStringLiteral("r-propio"), QStringLiteral("g-propio"), QStringLiteral("Lenguajes"),
                          QStringLiteral("Lectura"), 100};
    Evidencia evidencia{QStringLiteral("e-propia"), QStringLiteral("r-propio"), QStringLiteral("g-propio"), 1,
                        QStringLiteral("Cuento"), std::nullopt, day(2025, 9, 10)};
    Calificacion calificacion{QStringLiteral("c-propia"), QStringLiteral("e-propia"), QStringLiteral("al-propio"), 9.0};
    CalendarioEscolar calendario{QStringLiteral("cal-propio"), QStringLiteral("2025-2026"), day(2025, 8, 25),
                                 day(2025, 11, 28), day(2025, 12, 1), day(2026, 3, 27), day(2026, 4, 6),
                                 day(2026, 7, 10), kMarch2026, kMarch2026, QStringLiteral("propia")};

    // Overwrites every list with this single record, so a test starts from exactly one record of
    // each kind.
    void storeAll() const {
        store(QStringLiteral("centros_trabajo"), Json::array({centro.toJson()}));
        store(QStringLiteral("grupos"), Json::array({grupo.toJson()}));
        store(QStringLiteral("alumnos"), Json::array({alumno.toJson()}));
        store(QStringLiteral("rasgos_evaluacion_g-propio"), Json::array({rasgo.toJson()}));
        store(QStringLiteral("evidencias_data"), Json::array({evidencia.toJson()}));
        store(QStringLiteral("calificaciones_data"), Json::array({calificacion.toJson()}));
        store(QStringLiteral("calendarios_escolares"), Json::array({calendario.toJson()}));
    }

    // The teacher's records as they are stored now, one element per key.
    static Json stored(const QString& key, const QString& id) {
        for (const Json& element : list(key)) {
            if (element.value("id", std::string()) == id.toStdString())
                return element;
        }
        // A null JSON value, returned when no element has the id. The comparisons in
        // verifyUntouched then fail instead of reading past the list.
        return nullptr;
    }

    // Each record must still be stored exactly as toJson renders it. The traits are compared as
    // the whole text under their key, because that key holds only this group's list.
    void verifyUntouched() const {
        QCOMPARE(stored(QStringLiteral("centros_trabajo"), centro.id), centro.toJson());
        QCOMPARE(stored(QStringLiteral("grupos"), grupo.id), grupo.toJson());
        QCOMPARE(stored(QStringLiteral("alumnos"), alumno.id), alumno.toJson());
        QCOMPARE(text(QStringLiteral("rasgos_evaluacion_g-propio")), QString::fromStdString(Json::array({rasgo.toJson()}).dump()));
        QCOMPARE(stored(QStringLiteral("evidencias_data"), evidencia.id), evidencia.toJson());
        QCOMPARE(stored(QStringLiteral("calificaciones_data"), calificacion.id), calificacion.toJson());
        QCOMPARE(stored(QStringLiteral("calendarios_escolares"), calendario.id), calendario.toJson());
    }
};

} // namespace

// Each test runs against a fresh store and a pinned clock. All assertions read the stored JSON
// directly rather than going through a repository.
class TestDemoSeeder : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PreferenceFixture> m_prefs;

    // Replaces the platform clock, so that whatever the seeder takes as the current time is this
    // fixed instant.
    void pin(const QDateTime& now) { Platform::setClock(std::make_shared<FixedClock>(now)); }

private slots:
    void init() {
        m_prefs = std::make_unique<PreferenceFixture>();
        pin(kMarch2026);
    }
    // The store is dropped and the platform clock is cleared after each test, so neither carries
    // over into the next test.
    void cleanup() {
        m_prefs.reset();
        Platform::setClock(nullptr);
    }

    void seedsTheWholeDemoSchool() {
        QVERIFY(DemoSeederService::seedDemoSchool());

        const QList<CentroTrabajo> centros = read<CentroTrabajo>(QStringLiteral("centros_trabajo"));
        QCOMPARE(centros.size(), 1);
        const CentroTrabajo& centro = centros[0];
        QCOMPARE(centro.nombre, QStringLiteral("Plan de Ayutla"));
        QCOMPARE(centro.clave, std::optional<QString>(QStringLiteral("00DTV9999Z")));
        QCOMPARE(centro.sector, std::optional<QString>(QStringLiteral("03")));
        QCOMPARE(centro.zona, std::optional<QString>(QStringLiteral("084")));
        QCOMPARE(centro.comunidad, std::optional<QString>(QStringLiteral("Puebla de Zaragoza")));
        QVERIFY(!centro.isDeleted);
        // The id must be a version 4 UUID: the third group starts with 4, and the fourth starts
        // with 8, 9, a or b.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(centro.id)
                    .hasMatch());

        const QList<Grupo> grupos = read<Grupo>(QStringLiteral("grupos"));
        QCOMPARE(grupos.size(), 1);
        const Grupo& grupo = grupos[0];
        QCOMPARE(grupo.centroTrabajoId, centro.id);
        QCOMPARE(grupo.nombreGenerado(), QStringLiteral("1º \"A\" - 2025-2026"));
        QVERIFY(!grupo.isDeleted);

        const QList<CalendarioEscolar> calendarios = read<CalendarioEscolar>(QStringLiteral("calendarios_escolares"));
        QCOMPARE(calendarios.size(), 1);
        const CalendarioEscolar& cal = calendarios[0];
        QCOMPARE(cal.centroTrabajoId, std::optional<QString>(centro.id));
        QCOMPARE(cal.estadoMexico, std::optional<QString>(QStringLiteral("Puebla")));
        QCOMPARE(cal.cicloNombre, QStringLiteral("2025-2026"));
        QCOMPARE(cal.t2Inicio, day(2025, 12, 1));
        QCOMPARE(cal.t2Fin, day(2026, 3, 31));
        QCOMPARE(cal.t3Inicio, day(2026, 4, 1));
        QVERIFY(cal.eventosEspeciales.isEmpty());
        QVERIFY(cal.isActive);
        QCOMPARE(cal.createdAt, kMarch2026);

        const QList<Alumno> alumnos = read<Alumno>(QStringLiteral("alumnos"));
        QCOMPARE(alumnos.size(), 25);
        int boys = 0;
        for (int i = 0; i < alumnos.size(); ++i) {
            const Alumno& a = alumnos[i];
            QCOMPARE(a.grupoId, grupo.id);
            // Genders alternate starting with Masculino at index 0. Over indices 0 to 24 that
            // gives 13 even indices, hence 13 boys.
            QCOMPARE(a.genero, i % 2 == 0 ? QStringLiteral("Masculino") : QStringLiteral("Femenino"));
            boys += a.genero == QLatin1String("Masculino");
            QCOMPARE(a.matricula, std::optional<QString>(QStringLiteral("TS-%1").arg(2025000 + i)));
            QCOMPARE(a.edad, std::optional<int>(12));
            QCOMPARE(a.observaciones, std::optional<QString>(QStringLiteral("Alumno de demostración.")));
            QVERIFY(a.apellidoPaterno.size() >= 2 && a.apellidoMaterno && !a.apellidoMaterno->isEmpty() &&
                    !a.nombres.isEmpty());
            // DEMO, then two letters of the paternal surname, one of the maternal surname and one
            // of the given names, then a fixed birth date and sex part, then the index. The year
            // 2013 is the 2025 start year minus the age of 12.
            const QString expectedCurp = QStringLiteral("DEMO") + a.apellidoPaterno.left(2).toUpper() +
                                         a.apellidoMaterno->left(1).toUpper() + a.nombres.left(1).toUpper() +
                                         QStringLiteral("20130101HMXXS0") + QString::number(i);
            QCOMPARE(a.curp, std::optional<QString>(expectedCurp));
            QVERIFY(!a.isDeleted);
        }
        QCOMPARE(boys, 13);
        // Index 10 appends two digits, so the CURP ends in S010 and not in a single digit.
        QVERIFY(alumnos[10].curp->endsWith(QLatin1String("0101HMXXS010")));

        QCOMPARE(traitKeys(), QStringList{QStringLiteral("rasgos_evaluacion_") + grupo.id});
        const QList<RasgoEvaluacion> rasgos = read<RasgoEvaluacion>(traitKeys().first());
        QStringList names;
        QStringList fields;
        // There are 20 traits at 25 percent each. A field is added only when it differs from the
        // one before it, so the list records the order of runs, four traits per field. A field
        // coming back later would show up twice.
        for (const RasgoEvaluacion& r : rasgos) {
            QCOMPARE(r.grupoId, grupo.id);
            QCOMPARE(r.porcentaje, 25);
            QVERIFY(r.isActive());
            names.append(r.nombre);
            if (fields.isEmpty() || fields.last() != r.campoFormativo)
                fields.append(r.campoFormativo);
        }
        QCOMPARE(fields, QStringList({QStringLiteral("Lenguajes"), QStringLiteral("Saberes y Pensamiento Científico"),
                                      QStringLiteral("Ética, Naturaleza y Sociedades"),
                                      QStringLiteral("De lo Humano y lo Comunitario"), QStringLiteral("Inglés")}));
        QCOMPARE(names,
                 QStringList({QStringLiteral("Comprensión Lectora"), QStringLiteral("Producción de Textos"),
                              QStringLiteral("Ortografía y Redacción"), QStringLiteral("Expresión Oral"),
                              QStringLiteral("Resolución de Problemas"), QStringLiteral("Pensamiento Lógico"),
                              QStringLiteral("Indagación y Experimentos"), QStringLiteral("Cálculo Mental"),
                              QStringLiteral("Historia y Cultura"), QStringLiteral("Geografía y Entorno"),
                              QStringLiteral("Derechos y Ciudadanía"), QStringLiteral("Conciencia Ecológica"),
                              QStringLiteral("Educación Socioemocional"), QStringLiteral("Hábitos de Vida Activa"),
                              QStringLiteral("Expresión Artística"), QStringLiteral("Proyectos Comunitarios"),
                              QStringLiteral("Comprensión Auditiva (Inglés)"),
                              QStringLiteral("Lectura y Vocabulario (Inglés)"),
                              QStringLiteral("Escritura y Gramática (Inglés)"),
                              QStringLiteral("Conversación y Expresión (Inglés)")}));

        // Per trait: T1 #1, T1 #2, T2 #1, ..., each followed by its 25 grades.
        const QList<Evidencia> evidencias = read<Evidencia>(QStringLiteral("evidencias_data"));
        const QList<Calificacion> calificaciones = read<Calificacion>(QStringLiteral("calificaciones_data"));
        // 20 traits times 6 evidences is 120, and 120 evidences times 25 students is 3000 grades.
        QCOMPARE(evidencias.size(), 120);
        QCOMPARE(calificaciones.size(), 3000);
        const QDateTime dates[3][2] = {{day(2025, 9, 15), day(2025, 10, 20)},
                                       {day(2025, 12, 15), day(2026, 2, 10)},
                                       {day(2026, 4, 20), day(2026, 5, 25)}};
        std::set<double> values;
        for (int e = 0; e < evidencias.size(); ++e) {
            const Evidencia& ev = evidencias[e];
            // Each trait owns six consecutive evidences. For example, e = 9 belongs to trait 1.
            // Since 9 % 6 = 3, trimestre is 3/2 + 1 = 2 and numero is 9 % 2 + 1 = 2. It is
            // therefore named "Evidencia 2 (T2)" and dated dates[1][1], 10 February 2026.
            const int trimestre = (e % 6) / 2 + 1;
            const int numero = e % 2 + 1;
            QCOMPARE(ev.rasgoId, rasgos[e / 6].id);
            QCOMPARE(ev.grupoId, grupo.id);
            QCOMPARE(ev.trimestre, trimestre);
            QCOMPARE(ev.nombre, QStringLiteral("Evidencia %1 (T%2)").arg(numero).arg(trimestre));
            QCOMPARE(ev.descripcion, std::optional<QString>(QStringLiteral("Proyecto evaluatorio de demostración académica.")));
            QCOMPARE(ev.fechaCreacion, dates[trimestre - 1][numero - 1]);
            QVERIFY(!ev.isDeleted);
            for (int s = 0; s < 25; ++s) {
                // Grades follow their evidence in student order, so grade s of evidence e sits at
                // index e*25 + s.
                const Calificacion& c = calificaciones[e * 25 + s];
                QCOMPARE(c.evidenciaId, ev.id);
                QCOMPARE(c.alumnoId, alumnos[s].id);
                values.insert(c.valor);
                // Only a grade of 10 carries an observation, and that observation is always the
                // same text.
                QCOMPARE(c.observacion.has_value(), c.valor == 10.0);
                if (c.observacion)
                    QCOMPARE(*c.observacion, QStringLiteral("¡Excelente desempeño!"));
            }
        }
        // The seeded grades use exactly these four values. A missing value or an extra one fails.
        QCOMPARE(values, (std::set<double>{7.0, 8.0, 9.0, 10.0}));
        // Seeding writes no attendance at all.
        QVERIFY(!Platform::preferences().containsKey(QStringLiteral("asistencias")));
    }

    void schoolYearStartsInAugust_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("startYear");
        // 23:59 on 31 July still belongs to the school year that began the previous August. From 1
        // August on, the new school year starts.
        QTest::newRow("31 July 2026") << QDate(2026, 7, 31) << 2025;
        QTest::newRow("1 August 2026") << QDate(2026, 8, 1) << 2026;
    }
    void schoolYearStartsInAugust() {
        QFETCH(QDate, today);
        QFETCH(int, startYear);
        const int a = startYear;
        pin(QDateTime(today, QTime(23, 59)));
        QVERIFY(DemoSeederService::seedDemoSchool());

        // The group, the calendar and the evidence dates all follow the start year. With the 1
        // August row, for example, the school year is 2026-2027, T1 starts on 28 August 2026 and
        // T3 ends on 15 July 2027.
        QCOMPARE(read<Grupo>(QStringLiteral("grupos"))[0].cicloEscolar, QStringLiteral("%1-%2").arg(a).arg(a + 1));
        const CalendarioEscolar cal = read<CalendarioEscolar>(QStringLiteral("calendarios_escolares"))[0];
        QCOMPARE(cal.cicloNombre, QStringLiteral("%1-%2").arg(a).arg(a + 1));
        QCOMPARE(cal.t1Inicio, day(a, 8, 28));
        QCOMPARE(cal.t1Fin, day(a, 11, 30));
        QCOMPARE(cal.t3Fin, day(a + 1, 7, 15));
        const QList<Evidencia> evidencias = read<Evidencia>(QStringLiteral("evidencias_data"));
        QCOMPARE(evidencias.first().fechaCreacion, day(a, 9, 15));
        QCOMPARE(evidencias.last().fechaCreacion, day(a + 1, 5, 25));
        const Alumno first = read<Alumno>(QStringLiteral("alumnos"))[0];
        // The enrolment numbers keep the fixed 2025000 base whatever the date is. Only the birth
        // year in the CURP moves, for example to 2014 when the start year is 2026.
        QCOMPARE(first.matricula, std::optional<QString>(QStringLiteral("TS-2025000")));
        QVERIFY(first.curp->endsWith(QString::number(a - 12) + QStringLiteral("0101HMXXS00")));
    }

    void seedingTwiceLeavesOneDemoSchool() {
        const OwnSchool own;
        own.storeAll();
        QVERIFY(DemoSeederService::seedDemoSchool());
        const QString firstId = demoSchools().value(0).id;
        // The demo group is appended after the teacher's group, so last() finds it.
        const QString firstTraitKey = QStringLiteral("rasgos_evaluacion_") + read<Grupo>(QStringLiteral("grupos")).last().id;

        QVERIFY(DemoSeederService::seedDemoSchool());
        const QList<CentroTrabajo> demos = demoSchools();
        QCOMPARE(demos.size(), 1);
        // The second seeding generates a new demo school rather than reusing the first one's id.
        QVERIFY(demos[0].id != firstId);
        // Each count is the own school's single record plus one demo set, for example 26 students
        // = 1 + 25 and 121 evidences = 1 + 120. A leftover first demo would double the demo part.
        QCOMPARE(read<CentroTrabajo>(QStringLiteral("centros_trabajo")).size(), 2);
        QCOMPARE(read<Grupo>(QStringLiteral("grupos")).size(), 2);
        QCOMPARE(read<Alumno>(QStringLiteral("alumnos")).size(), 26);
        QCOMPARE(read<Evidencia>(QStringLiteral("evidencias_data")).size(), 121);
        QCOMPARE(read<Calificacion>(QStringLiteral("calificaciones_data")).size(), 3001);
        QCOMPARE(read<CalendarioEscolar>(QStringLiteral("calendarios_escolares")).size(), 2);
        QCOMPARE(traitKeys().size(), 2);
        // The first demo group's trait key is removed. Leaving it behind is not enough.
        QVERIFY(!traitKeys().contains(firstTraitKey));
        own.verifyUntouched();
    }

    void removalLeavesAttendanceAndOtherSchools() {
        const OwnSchool own;
        own.storeAll();
        QVERIFY(DemoSeederService::seedDemoSchool());
        const CentroTrabajo demo = demoSchools().value(0);
        const Grupo demoGroup = read<Grupo>(QStringLiteral("grupos")).last();
        // Marks taken in the demo group and in the teacher's own group.
        const QString marks =
            QStringLiteral("[{\"id\":\"m1\",\"grupoId\":\"%1\",\"alumnoId\":\"x\",\"fecha\":\"2025-09-01\",\"estado\":"
                           "\"falta\"},{\"id\":\"m2\",\"grupoId\":\"g-propio\",\"alumnoId\":\"al-propio\",\"fecha\":"
                           "\"2025-09-01\",\"estado\":\"presente\"}]")
                .arg(demoGroup.id);
        // Written straight to the store. One of the marks names the demo group, and removal must
        // still keep the whole text as it was.
        m_prefs->store(QStringLiteral("asistencias"), marks);
        // The demo school's calendar as a download stores it (camelCase key).
        Json calendars = list(QStringLiteral("calendarios_escolares"));
        // Copies the demo calendar and keeps its link under the camelCase key only. Removal must
        // therefore recognise the demo's calendars under either spelling of the key.
        Json downloaded = calendars.back();
        downloaded.erase("centro_trabajo_id");
        downloaded["id"] = "cal-descargado";
        downloaded["centroTrabajoId"] = demo.id.toStdString();
        calendars.push_back(downloaded);
        store(QStringLiteral("calendarios_escolares"), calendars);

        DemoSeederService::clearDemoSchool();

        QVERIFY(demoSchools().isEmpty());
        // Only the teacher's record is left under each key. Both demo calendars, the seeded one
        // and the copy, are gone.
        QCOMPARE(list(QStringLiteral("centros_trabajo")).size(), size_t(1));
        QCOMPARE(list(QStringLiteral("grupos")).size(), size_t(1));
        QCOMPARE(list(QStringLiteral("alumnos")).size(), size_t(1));
        QCOMPARE(list(QStringLiteral("evidencias_data")).size(), size_t(1));
        QCOMPARE(list(QStringLiteral("calificaciones_data")).size(), size_t(1));
        QCOMPARE(list(QStringLiteral("calendarios_escolares")).size(), size_t(1));
        QCOMPARE(traitKeys(), QStringList{QStringLiteral("rasgos_evaluacion_g-propio")});
        QCOMPARE(text(QStringLiteral("asistencias")), marks);
        own.verifyUntouched();
    }

    // When no record carries the demo clave, every list must keep its exact bytes.
    void removalWithoutDemoSchoolWritesNothing() {
        // Texts in a spacing no writer here produces: any rewrite shows.
        const QMap<QString, QString> stored{
            {QStringLiteral("centros_trabajo"),
             QStringLiteral("[ {\"id\": \"c1\", \"nombre\": \"Escuela\", \"clave\": \"21DTV0001K\"} ]")},
            {QStringLiteral("grupos"), QStringLiteral("[ {\"id\": \"g1\", \"centroTrabajoId\": \"c1\"} ]")},
            {QStringLiteral("alumnos"), QStringLiteral("[ ]")},
            {QStringLiteral("evidencias_data"), QStringLiteral("[ ]")},
            {QStringLiteral("calificaciones_data"), QStringLiteral("[ ]")},
            {QStringLiteral("calendarios_escolares"), QStringLiteral("[ ]")},
        };
        // These texts are written raw, not through store(), so they keep their spacing. A rewrite
        // through store() would come out compact and no longer match.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            m_prefs->store(it.key(), it.value());
        DemoSeederService::clearDemoSchool();
        // The comparison reads what is on disk, not a cached value, so a write that happened but
        // was not seen still shows.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            QCOMPARE(*m_prefs->onDisk(it.key()), it.value());
    }

    void unreadableListFailsSeedingAndIsKept() {
        // An unparseable student list makes seeding fail, and seeding does not replace that text.
        m_prefs->store(QStringLiteral("alumnos"), QStringLiteral("{roto"));
        QVERIFY(!DemoSeederService::seedDemoSchool());
        QCOMPARE(text(QStringLiteral("alumnos")), QStringLiteral("{roto"));
        // What was written before the failure stays, and the next seeding
        // removes it first.
        QCOMPARE(demoSchools().size(), 1);
        m_prefs->store(QStringLiteral("alumnos"), QStringLiteral("[]"));
        QVERIFY(DemoSeederService::seedDemoSchool());
        QCOMPARE(demoSchools().size(), 1);
        QCOMPARE(read<Grupo>(QStringLiteral("grupos")).size(), 1);
        QCOMPARE(read<CalendarioEscolar>(QStringLiteral("calendarios_escolares")).size(), 1);
    }
};

// Runs the test class with a core application only, since these tests create no windows.
QTEST_GUILESS_MAIN(TestDemoSeeder)
#include "tst_demo_seeder.moc"
