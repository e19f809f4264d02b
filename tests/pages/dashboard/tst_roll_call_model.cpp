// The quick roll call's rows as a table model, under QAbstractItemModelTester:
// where each student starts, how taps and edits move the states, what is
// refused, and what a save would store.

#include "models/alumno.h"
#include "models/asistencia.h"
#include "pages/dashboard/roll_call_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The one day every mark and saved record in these cases is dated.
const QDate kDay(2025, 3, 12);
const QString kGrupo = QStringLiteral("g1");

// Three students; "s2" is listed twice in the case that says so.
QList<Alumno> alumnos(bool twice = false) {
    // Each student's gender is written in a different case, and only "s2" has a second surname.
    QList<Alumno> list{
        Alumno(QStringLiteral("s1"), kGrupo, QStringLiteral("Aké"), std::nullopt, QStringLiteral("Ana"),
               QStringLiteral("FEMENINO")),
        Alumno(QStringLiteral("s2"), kGrupo, QStringLiteral("Balam"), QStringLiteral("Chan"), QStringLiteral("Beto"),
               QStringLiteral("Masculino")),
        Alumno(QStringLiteral("s3"), kGrupo, QStringLiteral("Canul"), std::nullopt, QStringLiteral("Carla"),
               QStringLiteral("femenino")),
    };
    // The copy of "s2" becomes a fourth row, row 3, with the same id as row 1.
    if (twice)
        list.append(list.at(1));
    return list;
}

// Builds a mark dated at midnight of the fixed day, in the fixed group.
Asistencia mark(const QString& id, const QString& alumnoId, EstadoAsistencia estado) {
    return Asistencia(id, kGrupo, alumnoId, QDateTime(kDay, QTime(0, 0)), estado);
}

// Concatenates each row's state letter in row order, so three present students read "PPP".
QString letters(const RollCallModel& model) {
    QString out;
    for (int r = 0; r < model.rowCount(); ++r)
        out += model.index(r, RollCallModel::estadoColumn).data().toString();
    return out;
}

} // namespace

class TestRollCallModel : public QObject {
    Q_OBJECT

private slots:
    // Start from the day's marks, tap rows (by row number), read the letters
    // and the records a save would store.
    void rows_data() {
        QTest::addColumn<bool>("twice");
        // For example "s2:F:m2" means s2 has a falta stored under record id m2.
        QTest::addColumn<QStringList>("marked"); // "alumnoId:letter:markId"
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QString>("letters");
        // Per row, the record id a save should reuse; an empty entry means a fresh id is expected.
        QTest::addColumn<QStringList>("reusedIds"); // per row, empty: a new id

        QTest::newRow("no marks: all present")
            << false << QStringList() << QList<int>() << QStringLiteral("PPP")
            << QStringList{QString(), QString(), QString()};
        QTest::newRow("the day's marks are kept with their ids")
            << false << QStringList{QStringLiteral("s2:F:m2"), QStringLiteral("s3:J:m3")} << QList<int>()
            << QStringLiteral("PFJ") << QStringList{QString(), QStringLiteral("m2"), QStringLiteral("m3")};
        // s1 goes presente to falta, s2 goes presente to falta to retardo, and s3 goes from
        // justificado back to presente while keeping m3.
        QTest::newRow("taps cycle P F R J and back")
            << false << QStringList{QStringLiteral("s3:J:m3")} << QList<int>{0, 1, 1, 2}
            << QStringLiteral("FRP") << QStringList{QString(), QString(), QStringLiteral("m3")};
        QTest::newRow("four taps come back to the start")
            << false << QStringList() << QList<int>{1, 1, 1, 1} << QStringLiteral("PPP")
            << QStringList{QString(), QString(), QString()};
        QTest::newRow("a mark of a student not listed is left out")
            << false << QStringList{QStringLiteral("otro:F:m9")} << QList<int>() << QStringLiteral("PPP")
            << QStringList{QString(), QString(), QString()};
        // s2 starts at retardo; one tap on row 3 moves it to justificado, and both rows 1 and 3
        // show it and reuse m2.
        QTest::newRow("a student listed twice is one student")
            << true << QStringList{QStringLiteral("s2:R:m2")} << QList<int>{3} << QStringLiteral("PJPJ")
            << QStringList{QString(), QStringLiteral("m2"), QString(), QStringLiteral("m2")};
    }

    void rows() {
        QFETCH(bool, twice);
        QFETCH(QStringList, marked);
        QFETCH(QList<int>, taps);
        QFETCH(QString, letters);
        QFETCH(QStringList, reusedIds);

        QHash<QString, Asistencia> marks;
        for (const QString& m : marked) {
            // A letter matching no state leaves the mark as presente; the marks are keyed by
            // student id, which is how the model looks them up.
            const QStringList parts = m.split(QLatin1Char(':'));
            EstadoAsistencia estado = EstadoAsistencia::presente;
            for (EstadoAsistencia e : estadosAsistencia())
                if (letra(e) == parts.at(1))
                    estado = e;
            marks.insert(parts.at(0), mark(parts.at(2), parts.at(0), estado));
        }
        const QList<Alumno> list = alumnos(twice);
        RollCallModel model(list, marks);
        // Checks the model's consistency on every signal for as long as the case runs, reporting
        // breaches as QtTest failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), list.size());
        QCOMPARE(model.columnCount(), 2);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (int row : taps)
            model.advance(row);
        QCOMPARE(::letters(model), letters);
        // One dataChanged per tap, or two when the tapped student also fills another row.
        QCOMPARE(changed.count(), taps.size() * (twice ? 2 : 1));

        // A save's records come one per row, in row order, including both rows of a student listed
        // twice.
        const QList<Asistencia> records = model.rollCall(kGrupo, kDay);
        QCOMPARE(records.size(), list.size());
        for (int r = 0; r < records.size(); ++r) {
            const Asistencia& a = records.at(r);
            QCOMPARE(a.alumnoId, list.at(r).id);
            QCOMPARE(a.grupoId, kGrupo);
            QCOMPARE(a.fecha, QDateTime(kDay, QTime(0, 0)));
            QCOMPARE(letra(a.estado), letters.at(r));
            // A fresh id must be non-empty and must not be one of the marks' keys.
            if (reusedIds.at(r).isEmpty())
                QVERIFY(!a.id.isEmpty() && !marks.contains(a.id));
            else
                QCOMPARE(a.id, reusedIds.at(r));
        }
        // A student listed twice keeps one record id for both rows.
        if (twice)
            QCOMPARE(records.at(1).id, records.at(3).id);
    }

    // What each column shows and what the dialog reads.
    void columnsAndRoles() {
        RollCallModel model(alumnos(), {{QStringLiteral("s2"), mark(QStringLiteral("m2"), QStringLiteral("s2"),
                                                                   EstadoAsistencia::retardo)}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex name = model.index(1, RollCallModel::nombreColumn);
        const QModelIndex state = model.index(1, RollCallModel::estadoColumn);
        // The name joins first surname, second surname and given name, in that order.
        QCOMPARE(name.data().toString(), QStringLiteral("Balam Chan Beto"));
        QCOMPARE(name.data(RollCallModel::alumnoIdRole).toString(), QStringLiteral("s2"));
        QCOMPARE(state.data().toString(), QStringLiteral("R"));
        QCOMPARE(state.data(Qt::ToolTipRole).toString(), QStringLiteral("Retardo"));
        QCOMPARE(state.data(Qt::ForegroundRole).value<QColor>(), QColor::fromRgba(0xFFF57C00));
        QCOMPARE(state.data(RollCallModel::estadoRole).toInt(), static_cast<int>(EstadoAsistencia::retardo));
        // Only the state column is editable; names cannot be changed through the model.
        QVERIFY(state.flags() & Qt::ItemIsEditable);
        QVERIFY(!(name.flags() & Qt::ItemIsEditable));
        // The avatar follows the gender whatever its case.
        QCOMPARE(model.index(0, 0).data(RollCallModel::femeninoRole).toBool(), true);
        QCOMPARE(model.index(1, 0).data(RollCallModel::femeninoRole).toBool(), false);
        QCOMPARE(model.index(2, 0).data(RollCallModel::femeninoRole).toBool(), true);
        // A student with no row still reads as presente, the model's default state.
        QCOMPARE(letra(model.estadoDe(QStringLiteral("nadie"))), letra(EstadoAsistencia::presente));
    }

    // Only a state, on the state column, is taken.
    void edits_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("taken");

        const int justificado = static_cast<int>(EstadoAsistencia::justificado);
        QTest::newRow("a state") << 1 << int(Qt::EditRole) << QVariant(justificado) << true;
        QTest::newRow("a state under estadoRole") << 1 << int(RollCallModel::estadoRole) << QVariant(justificado)
                                                  << true;
        QTest::newRow("the name column") << 0 << int(Qt::EditRole) << QVariant(justificado) << false;
        QTest::newRow("another role") << 1 << int(Qt::DisplayRole) << QVariant(justificado) << false;
        // With four states the accepted values run from 0 to 3, so 4 and -1 are both refused.
        QTest::newRow("past the last state") << 1 << int(Qt::EditRole) << QVariant(4) << false;
        QTest::newRow("below the first state") << 1 << int(Qt::EditRole) << QVariant(-1) << false;
        // Text is refused even when it reads as a valid state number or a state letter.
        QTest::newRow("a number in a text") << 1 << int(Qt::EditRole) << QVariant(QStringLiteral("3")) << false;
        QTest::newRow("a letter") << 1 << int(Qt::EditRole) << QVariant(QStringLiteral("J")) << false;
        QTest::newRow("nothing") << 1 << int(Qt::EditRole) << QVariant() << false;
    }

    void edits() {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, taken);

        RollCallModel model(alumnos(), {});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.setData(model.index(0, column), value, role), taken);
        QCOMPARE(changed.count(), taken ? 1 : 0);
        QCOMPARE(::letters(model), taken ? QStringLiteral("JPP") : QStringLiteral("PPP"));
        // Setting the state it already has changes nothing.
        if (taken) {
            // Setting the same state again still returns true but emits no second dataChanged.
            QVERIFY(model.setData(model.index(0, column), value, role));
            QCOMPARE(changed.count(), 1);
        }
        // Both an invalid index and a row past the end are refused.
        QVERIFY(!model.setData(QModelIndex(), value, role));
        QVERIFY(!model.setData(model.index(9, 1), value, role));
    }

    void emptyGroup() {
        RollCallModel model({}, {});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        // Advancing a row that does not exist must leave the empty model unchanged.
        model.advance(0);
        QVERIFY(model.rollCall(kGrupo, kDay).isEmpty());
    }
};

QTEST_MAIN(TestRollCallModel)
#include "tst_roll_call_model.moc"
