// The trimester screen's rules: averages over real records, statistics,
// the attendance percentage, the traits tab's input rule and sums, field
// looks and what a failed load leaves on each tab.

#include "pages/trimestre/trimestre_logic.h"
#include "providers/campos_formativos.h"

#include <QTest>

using namespace TrimestreLogic;
using Opt = std::optional<double>;

// Lets std::optional<double> be a QTest data column, fetched with QFETCH and compared with
// QCOMPARE.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Three field names; matching is by exact string, so they must equal the names the logic uses.
const QString kLenguajes = QStringLiteral("Lenguajes");
const QString kSaberes = QStringLiteral("Saberes y Pensamiento Científico");
const QString kIngles = QStringLiteral("Inglés");

// The id doubles as the trait's name, and the group is always "g1". A deleted trait gets a
// deletedAt, which makes isActive() false.
RasgoEvaluacion rasgo(const QString& id, const QString& campo, int porcentaje, bool borrado = false) {
    RasgoEvaluacion r(id, QStringLiteral("g1"), campo, id, porcentaje);
    if (borrado)
        r.deletedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
    return r;
}

// Every activity is in trimester 1 on the same date, and its id is also its name, so only its
// trait tells activities apart.
Evidencia evidencia(const QString& id, const QString& rasgoId) {
    return Evidencia(id, rasgoId, QStringLiteral("g1"), 1, id, std::nullopt, QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
}

// A small record: two traits of Lenguajes (80 % and 20 %), one of Saberes,
// one of Inglés that was deleted; activities under each and one whose trait
// is unknown.
struct Registro {
    QList<RasgoEvaluacion> rasgos{rasgo(QStringLiteral("len80"), kLenguajes, 80),
                                  rasgo(QStringLiteral("len20"), kLenguajes, 20),
                                  rasgo(QStringLiteral("sab"), kSaberes, 100),
                                  rasgo(QStringLiteral("ingBorrado"), kIngles, 100, true)};
    // e6 hangs under the deleted Inglés trait and e7 under "nadie", an id that no trait has.
    QList<Evidencia> evidencias{evidencia(QStringLiteral("e1"), QStringLiteral("len80")),
                                evidencia(QStringLiteral("e2"), QStringLiteral("len80")),
                                evidencia(QStringLiteral("e3"), QStringLiteral("len80")),
                                evidencia(QStringLiteral("e4"), QStringLiteral("len20")),
                                evidencia(QStringLiteral("e5"), QStringLiteral("sab")),
                                evidencia(QStringLiteral("e6"), QStringLiteral("ingBorrado")),
                                evidencia(QStringLiteral("e7"), QStringLiteral("nadie"))};
    // Only active traits are passed to the logic functions. The evidencias list is passed whole,
    // so e6 and e7 still reach them, and the logic itself must drop them.
    QList<RasgoEvaluacion> activos() const {
        QList<RasgoEvaluacion> a;
        for (const RasgoEvaluacion& r : rasgos)
            if (r.isActive())
                a.append(r);
        return a;
    }
};

using Grades = QList<QPair<QString, double>>; // activity id, value (student "a1")
// Grade ids join the student and a running count, e.g. "ca11" and "ca12" for a1, so each row of
// one table gets its own id.
TablaCalificaciones tabla(const Grades& grades, const QString& alumno = QStringLiteral("a1")) {
    TablaCalificaciones t;
    int n = 0;
    for (const auto& [evidenciaId, valor] : grades)
        t.insert(Calificacion(QStringLiteral("c%1%2").arg(alumno).arg(++n), evidenciaId, alumno, valor));
    return t;
}

// The id joins student and day, e.g. "ma3"; every mark is in March 2025 for group g1, at midnight.
Asistencia marca(const QString& alumno, int dia, EstadoAsistencia estado) {
    return Asistencia(QStringLiteral("m%1%2").arg(alumno).arg(dia), QStringLiteral("g1"), alumno,
                      QDateTime(QDate(2025, 3, dia), QTime(0, 0)), estado);
}

} // namespace

class TestTrimestreLogic : public QObject {
    Q_OBJECT
private slots:
    // Each row gives student a1's Lenguajes, Saberes and Inglés means and his general mean; an
    // empty optional means no average.
    void promedioCampo_data() {
        QTest::addColumn<Grades>("grades");
        QTest::addColumn<Opt>("lenguajes");
        QTest::addColumn<Opt>("saberes");
        QTest::addColumn<Opt>("ingles");
        QTest::addColumn<Opt>("general");
        const QString e1 = QStringLiteral("e1"), e2 = QStringLiteral("e2"), e3 = QStringLiteral("e3"),
                      e4 = QStringLiteral("e4"), e5 = QStringLiteral("e5"), e6 = QStringLiteral("e6"),
                      e7 = QStringLiteral("e7");
        QTest::newRow("no grades") << Grades{} << Opt() << Opt() << Opt() << Opt();
        // 80 % at 10 and 20 % at 4: the weights are not used.
        QTest::newRow("weights ignored") << Grades{{e1, 10}, {e4, 4}} << Opt(7.0) << Opt() << Opt() << Opt(7.0);
        // len80 has three 10s, so its mean is 10, and len20 has 4: the field is (10 + 4) / 2 = 7,
        // the mean of trait means, not of the four grades (34 / 4 = 8.5).
        QTest::newRow("three activities weigh as one trait")
            << Grades{{e1, 10}, {e2, 10}, {e3, 10}, {e4, 4}} << Opt(7.0) << Opt() << Opt() << Opt(7.0);
        // After -1 is dropped, len80 keeps only the 9, and len20 has 7, so Lenguajes is (9 + 7) /
        // 2 = 8.
        QTest::newRow("a -1 grade is left out")
            << Grades{{e1, 9}, {e2, -1}, {e4, 7}} << Opt(8.0) << Opt() << Opt() << Opt(8.0);
        // len20's only grade is -1, so len20 has no mean and Lenguajes is len80's 6 alone, not (6
        // + 0) / 2.
        QTest::newRow("a trait with only a negative grade has no mean")
            << Grades{{e1, 6}, {e4, -1}} << Opt(6.0) << Opt() << Opt() << Opt(6.0);
        // The general mean covers only fields that have a mean: (9 + 6) / 2 = 7.5, with the three
        // empty fields left out.
        QTest::newRow("two fields only")
            << Grades{{e1, 9}, {e5, 6}} << Opt(9.0) << Opt(6.0) << Opt() << Opt(7.5);
        // e6's trait is deleted and e7's is unknown, so their 10s count nowhere and only e5's 5
        // remains.
        QTest::newRow("deleted trait and unknown trait count nowhere")
            << Grades{{e6, 10}, {e7, 10}, {e5, 5}} << Opt() << Opt(5.0) << Opt() << Opt(5.0);
        // 0 is a real grade: both fields get 0.0, not an empty mean.
        QTest::newRow("all zero") << Grades{{e1, 0}, {e5, 0}} << Opt(0.0) << Opt(0.0) << Opt() << Opt(0.0);
    }
    void promedioCampo() {
        QFETCH(Grades, grades);
        QFETCH(Opt, lenguajes);
        QFETCH(Opt, saberes);
        QFETCH(Opt, ingles);
        QFETCH(Opt, general);
        const Registro r;
        const TablaCalificaciones t = tabla(grades);
        const QString a1 = QStringLiteral("a1");
        QCOMPARE(calcularPromedioCampoAlumno(a1, kLenguajes, r.activos(), r.evidencias, t), lenguajes);
        QCOMPARE(calcularPromedioCampoAlumno(a1, kSaberes, r.activos(), r.evidencias, t), saberes);
        QCOMPARE(calcularPromedioCampoAlumno(a1, kIngles, r.activos(), r.evidencias, t), ingles);
        const PromediosAlumno p = promediosAlumno(a1, r.activos(), r.evidencias, t);
        // porCampo has one entry per formative field even when most of them are empty.
        QCOMPARE(p.porCampo.size(), camposFormativos().size());
        QCOMPARE(p.general, general);
        // Another student's grades never leak in.
        QCOMPARE(promediosAlumno(QStringLiteral("a2"), r.activos(), r.evidencias, t).general, Opt());
    }

    // a1 at 9.5, a2 at (8.9 + 9.0) / 2 = 8.95 and a3 at 5.99 land one each in excelente,
    // sobresaliente and requiereApoyo; a4, with no grades, lands in no level.
    void estadisticas() {
        const Registro r;
        TablaCalificaciones t;
        // a1: 9.5 in Lenguajes; a2: 8.95 over two fields; a3: 5.99; a4: nothing.
        t.insert(Calificacion(QStringLiteral("c1"), QStringLiteral("e1"), QStringLiteral("a1"), 9.5));
        t.insert(Calificacion(QStringLiteral("c2"), QStringLiteral("e1"), QStringLiteral("a2"), 8.9));
        t.insert(Calificacion(QStringLiteral("c3"), QStringLiteral("e5"), QStringLiteral("a2"), 9.0));
        t.insert(Calificacion(QStringLiteral("c4"), QStringLiteral("e5"), QStringLiteral("a3"), 5.99));
        QList<Alumno> alumnos;
        for (const char* id : {"a1", "a2", "a3", "a4"})
            alumnos.append(Alumno(QString::fromLatin1(id), QStringLiteral("g1"), QStringLiteral("P"), std::nullopt,
                                  QStringLiteral("N"), QStringLiteral("Femenino")));
        const EstadisticasGrupo e = calcularEstadisticas(alumnos, r.activos(), r.evidencias, t);
        QCOMPARE(e.distribucion.de(Promedios::NivelDesempeno::excelente), 1);
        QCOMPARE(e.distribucion.de(Promedios::NivelDesempeno::sobresaliente), 1);
        QCOMPARE(e.distribucion.de(Promedios::NivelDesempeno::basico), 0);
        QCOMPARE(e.distribucion.de(Promedios::NivelDesempeno::requiereApoyo), 1);
        // a4 has no average, so the group mean divides by three students, not four.
        QCOMPARE(e.mediaGrupo, (9.5 + (8.9 + 9.0) / 2 + 5.99) / 3);
        QCOMPARE(e.mediaPorCampo.size(), camposFormativos().size());
        // Field means are taken over the students who have one: index 0 is Lenguajes (a1, a2),
        // index 1 is Saberes (a2, a3), and index 4, Inglés, has none.
        QCOMPARE(e.mediaPorCampo.at(0), Opt((9.5 + 8.9) / 2));
        QCOMPARE(e.mediaPorCampo.at(1), Opt((9.0 + 5.99) / 2));
        QCOMPARE(e.mediaPorCampo.at(4), Opt());

        // With no students the group mean is 0.0, which the formatters then show as no data, with
        // no bar.
        const EstadisticasGrupo vacio = calcularEstadisticas({}, r.activos(), r.evidencias, t);
        QCOMPARE(vacio.mediaGrupo, 0.0);
        QCOMPARE(valorMediaGrupo(vacio.mediaGrupo), QStringLiteral("Sin datos"));
        QCOMPARE(barraMediaGrupo(vacio.mediaGrupo), Opt());
        QCOMPARE(vacio.distribucion.de(Promedios::NivelDesempeno::requiereApoyo), 0);
    }

    // The bar is the mean over 10, and the text has one decimal, so 8.25 shows as "8.3". A mean of
    // exactly 0.0 shows as no data, with no bar.
    void metricas_data() {
        QTest::addColumn<double>("media");
        QTest::addColumn<QString>("mediaText");
        QTest::addColumn<Opt>("mediaBar");
        QTest::newRow("none") << 0.0 << QStringLiteral("Sin datos") << Opt();
        QTest::newRow("8.25") << 8.25 << QStringLiteral("8.3") << Opt(0.825);
        QTest::newRow("ten") << 10.0 << QStringLiteral("10.0") << Opt(1.0);
    }
    void metricas() {
        QFETCH(double, media);
        QFETCH(QString, mediaText);
        QFETCH(Opt, mediaBar);
        QCOMPARE(valorMediaGrupo(media), mediaText);
        QCOMPARE(barraMediaGrupo(media), mediaBar);
    }

    // Every mark of the group in the range counts, whoever and whenever.
    void asistencia_data() {
        QTest::addColumn<QList<Asistencia>>("marks");
        QTest::addColumn<Opt>("percent");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("metric");
        QTest::addColumn<Opt>("bar");
        using E = EstadoAsistencia;
        const QString a = QStringLiteral("a"), b = QStringLiteral("b");
        QTest::newRow("no marks") << QList<Asistencia>{} << Opt() << QStringLiteral("Sin datos")
                                  << QStringLiteral("Sin registros") << QStringLiteral("Sin datos") << Opt();
        // Every mark falta gives 0.0 %, which is data: the badge names the trimester, but there is
        // no bar.
        QTest::newRow("every mark falta")
            << QList<Asistencia>{marca(a, 3, E::falta), marca(b, 4, E::falta)} << Opt(0.0)
            << QStringLiteral("Trimestre 2") << QStringLiteral("0.0% Promedio") << QStringLiteral("0.0%") << Opt();
        // retardo and justificado both count as attending.
        QTest::newRow("late and excused attend")
            << QList<Asistencia>{marca(a, 3, E::retardo), marca(b, 3, E::justificado)} << Opt(100.0)
            << QStringLiteral("Trimestre 2") << QStringLiteral("100.0% Promedio") << QStringLiteral("100.0%")
            << Opt(1.0);
        // Six marks with one falta: 5 / 6 = 83.33 %, shown with one decimal as 83.3 %; the bar is
        // the fraction 5 / 6.
        QTest::newRow("two students, several days")
            << QList<Asistencia>{marca(a, 3, E::presente), marca(a, 4, E::falta), marca(a, 5, E::presente),
                                 marca(b, 3, E::presente), marca(b, 4, E::presente), marca(b, 5, E::retardo)}
            << Opt((6.0 - 1.0) / 6.0 * 100.0) << QStringLiteral("Trimestre 2") << QStringLiteral("83.3% Promedio")
            << QStringLiteral("83.3%") << Opt(5.0 / 6.0);
        // One falta out of eight marks: 7 / 8 = 87.5 %, exact to one decimal.
        QTest::newRow("one of eight absent")
            << QList<Asistencia>{marca(a, 3, E::falta), marca(a, 4, E::presente), marca(a, 5, E::presente),
                                 marca(a, 6, E::presente), marca(b, 3, E::presente), marca(b, 4, E::presente),
                                 marca(b, 5, E::presente), marca(b, 6, E::presente)}
            << Opt(87.5) << QStringLiteral("Trimestre 2") << QStringLiteral("87.5% Promedio")
            << QStringLiteral("87.5%") << Opt(0.875);
    }
    void asistencia() {
        QFETCH(QList<Asistencia>, marks);
        QFETCH(Opt, percent);
        QFETCH(QString, badge);
        QFETCH(QString, main);
        QFETCH(QString, metric);
        QFETCH(Opt, bar);
        const Opt p = porcentajeAsistencia(marks);
        QCOMPARE(p, percent);
        // No data reaches the card functions as -1.0, which they show as "Sin datos".
        const double shown = p.value_or(-1.0);
        // The last argument is the trimester named in the badge, "Trimestre 2".
        const TarjetaAsistencia card = tarjetaAsistencia(false, shown, 2);
        QCOMPARE(card.badge, badge);
        QCOMPARE(card.principal, main);
        QCOMPARE(valorAsistencia(shown), metric);
        if (bar)
            QVERIFY(qAbs(barraAsistencia(shown).value_or(-1) - *bar) < 1e-12);
        else
            QCOMPARE(barraAsistencia(shown), Opt());
        // While attendance is still being counted, the card shows placeholders whatever the value.
        const TarjetaAsistencia calculating = tarjetaAsistencia(true, shown, 2);
        QCOMPARE(calculating.badge, QStringLiteral("..."));
        QCOMPARE(calculating.principal, QStringLiteral("Calculando..."));
    }

    // Name and percent are trimmed. The percent must be a whole number from 1 to 100, and the name
    // must not be blank. "99999999999" exceeds int and is still rejected.
    void leerRasgo_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedPercent");
        QTest::newRow("plain") << QStringLiteral("Tareas") << QStringLiteral("40") << true << QStringLiteral("Tareas")
                               << 40;
        QTest::newRow("blanks around both") << QStringLiteral("  Examen final ") << QStringLiteral(" 40 ") << true
                                            << QStringLiteral("Examen final") << 40;
        QTest::newRow("one") << QStringLiteral("A") << QStringLiteral("1") << true << QStringLiteral("A") << 1;
        QTest::newRow("hundred") << QStringLiteral("A") << QStringLiteral("100") << true << QStringLiteral("A")
                                 << 100;
        QTest::newRow("zero") << QStringLiteral("A") << QStringLiteral("0") << false << QString() << 0;
        QTest::newRow("101") << QStringLiteral("A") << QStringLiteral("101") << false << QString() << 0;
        QTest::newRow("negative") << QStringLiteral("A") << QStringLiteral("-5") << false << QString() << 0;
        QTest::newRow("decimal") << QStringLiteral("A") << QStringLiteral("40.5") << false << QString() << 0;
        QTest::newRow("letters") << QStringLiteral("A") << QStringLiteral("cuarenta") << false << QString() << 0;
        QTest::newRow("empty percent") << QStringLiteral("A") << QString() << false << QString() << 0;
        QTest::newRow("blank name") << QStringLiteral("   ") << QStringLiteral("40") << false << QString() << 0;
        QTest::newRow("huge") << QStringLiteral("A") << QStringLiteral("99999999999") << false << QString() << 0;
    }
    void leerRasgo() {
        QFETCH(QString, name);
        QFETCH(QString, percent);
        QFETCH(bool, valid);
        QFETCH(QString, storedName);
        QFETCH(int, storedPercent);
        const std::optional<RasgoEntrada> entrada = TrimestreLogic::leerRasgo(name, percent);
        QCOMPARE(entrada.has_value(), valid);
        if (entrada) {
            QCOMPARE(entrada->nombre, storedName);
            QCOMPARE(entrada->porcentaje, storedPercent);
        }
    }

    // Only exactly 100 is complete. The sum is a qint64: 4294967396 is 2^32 + 100, which would be
    // 100 if cut to 32 bits, so this row pins that it prints whole and counts as incomplete.
    void sumas_data() {
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("text");
        QTest::newRow("99") << qint64(99) << false << QStringLiteral("Suma: 99%");
        QTest::newRow("100") << qint64(100) << true << QStringLiteral("Suma: 100%");
        QTest::newRow("101") << qint64(101) << false << QStringLiteral("Suma: 101%");
        QTest::newRow("160") << qint64(160) << false << QStringLiteral("Suma: 160%");
        QTest::newRow("none") << qint64(0) << false << QStringLiteral("Suma: 0%");
        QTest::newRow("past 32 bits") << qint64(4294967396) << false << QStringLiteral("Suma: 4294967396%");
    }
    void sumas() {
        QFETCH(qint64, sum);
        QFETCH(bool, complete);
        QFETCH(QString, text);
        QCOMPARE(sumaCompleta(sum), complete);
        QCOMPARE(textoSuma(sum), text);
    }

    // Each of the five fields has its own short name, ARGB colour and icon name. Any other text,
    // even "lenguajes" in lower case, gets "Campo", 0xFF607D8B and "book".
    void campos_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("corto");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Lenguajes") << kLenguajes << kLenguajes << 0xFF7E1530u << QStringLiteral("translate");
        QTest::newRow("Saberes") << kSaberes << QStringLiteral("Saberes") << 0xFF1976D2u << QStringLiteral("science");
        QTest::newRow("Ética") << QStringLiteral("Ética, Naturaleza y Sociedades") << QStringLiteral("Ética")
                               << 0xFF388E3Cu << QStringLiteral("public");
        QTest::newRow("Humano") << QStringLiteral("De lo Humano y lo Comunitario") << QStringLiteral("Humano")
                                << 0xFF7B1FA2u << QStringLiteral("people");
        QTest::newRow("Inglés") << kIngles << kIngles << 0xFF00796Bu << QStringLiteral("language");
        QTest::newRow("other text") << QStringLiteral("lenguajes") << QStringLiteral("Campo") << 0xFF607D8Bu
                                    << QStringLiteral("book");
    }
    void campos() {
        QFETCH(QString, campo);
        QFETCH(QString, corto);
        QFETCH(quint32, color);
        QFETCH(QString, icon);
        QCOMPARE(nombreCortoCampo(campo), corto);
        QCOMPARE(colorForCampo(campo), color);
        QCOMPARE(iconForCampo(campo), icon);
    }

    // Activities are picked by active trait in the field and keep their list order, e1 to e4.
    // Inglés has only e6, under a deleted trait, so it comes back empty. A trait's label is its
    // name and percent, e.g. "len80 (80%)".
    void agrupacion() {
        const Registro r;
        QStringList ids;
        for (const Evidencia& e : evidenciasDeCampo(kLenguajes, r.activos(), r.evidencias))
            ids << e.id;
        QCOMPARE(ids, (QStringList{QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3"),
                                   QStringLiteral("e4")}));
        QVERIFY(evidenciasDeCampo(kIngles, r.activos(), r.evidencias).isEmpty());
        QCOMPARE(etiquetaRasgo(r.rasgos.first()), QStringLiteral("len80 (80%)"));
    }

    // Field and activity names are quoted inside the messages. textoMediaCampo shows "—" for a
    // mean of exactly 0.0, while textoChipCampo shows it for no mean. textoAlumnos says "alumnos"
    // even for 1.
    void textos() {
        QCOMPARE(textoSinRasgos(kIngles),
                 QStringLiteral("Antes de registrar actividades bajo el campo \"Inglés\", debes configurar al menos un "
                                "Rasgo de Evaluación (Tab: Rasgos a Evaluar) para poder ponderar las calificaciones."));
        QCOMPARE(textoEliminarActividad(QStringLiteral("Tarea 1")),
                 QStringLiteral("¿Estás seguro de eliminar \"Tarea 1\"? Todas las calificaciones asociadas a esta "
                                "actividad se perderán de forma permanente."));
        QCOMPARE(textoEliminarRasgo(QStringLiteral("Examen")),
                 QStringLiteral("¿Estás seguro de eliminar el rasgo \"Examen\"? Las actividades asociadas bajo este "
                                "rasgo quedarán huérfanas o se perderán."));
        QCOMPARE(textoChipCampo(kSaberes, 8.25), QStringLiteral("Saberes: 8.3"));
        QCOMPARE(textoChipCampo(kSaberes, Opt()), QStringLiteral("Saberes: —"));
        QCOMPARE(textoMediaCampo(Opt(0.0)), QStringLiteral("—"));
        QCOMPARE(textoMediaCampo(Opt(7.0)), QStringLiteral("7.0"));
        QCOMPARE(textoAlumnos(1), QStringLiteral("1 alumnos"));
        QCOMPARE(badgeAlumnos(0), QStringLiteral("0 Activos"));
        QCOMPARE(textoRasgosNem(10), QStringLiteral("10 Rasgos NEM"));
    }

    // Bits 1, 2, 4 and 8 set the four failure flags. The tabs are activities, traits, grades and
    // statistics, in that order. Failed traits mark every tab, and failed activities every tab but
    // traits. Failed students or grades mark only grades and statistics, plus the grade table.
    void fallos_data() {
        QTest::addColumn<int>("failed"); // bits: traits, activities, students, grades
        QTest::addColumn<QList<bool>>("tabs");
        QTest::addColumn<bool>("gradeTable");
        QTest::newRow("nothing failed") << 0 << QList<bool>{false, false, false, false} << false;
        QTest::newRow("traits") << 1 << QList<bool>{true, true, true, true} << false;
        QTest::newRow("activities") << 2 << QList<bool>{true, false, true, true} << false;
        QTest::newRow("students") << 4 << QList<bool>{false, false, true, true} << true;
        QTest::newRow("grades") << 8 << QList<bool>{false, false, true, true} << true;
    }
    void fallos() {
        QFETCH(int, failed);
        QFETCH(QList<bool>, tabs);
        QFETCH(bool, gradeTable);
        FallosCarga f;
        f.rasgos = failed & 1;
        f.evidencias = failed & 2;
        f.alumnos = failed & 4;
        f.calificaciones = failed & 8;
        // Pestana(i) walks the four tabs by index, 0 to 3.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(pestanaFallida(Pestana(i), f), tabs.at(i));
        QCOMPARE(tablaCalificacionesFallida(f), gradeTable);
    }
};

// QTEST_APPLESS_MAIN makes no QApplication: everything tested here is plain functions over values,
// with no widgets.
QTEST_APPLESS_MAIN(TestTrimestreLogic)
#include "tst_trimestre_logic.moc"
