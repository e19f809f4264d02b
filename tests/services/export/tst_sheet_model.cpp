// The plain sheet model: what it refuses (double writes, one-cell and
// meeting merges), the sheet names it makes valid and unique, and the
// emitter's file read back with openpyxl.

#include "services/export/export_test_support.h"
#include "services/export/sheet_model.h"
#include "services/export/xlsx_emitter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace exportacion;
using namespace exporttest;

// Each private slot is run by QtTest as a separate test, and sheetNames runs once per row that
// sheetNames_data adds.
class TstSheetModel : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatTheWriterWouldBreakOn();
    void mergeOrWriteKeepsASingleCell();
    void sheetNames_data();
    void sheetNames();
    void workbookRefusesTakenNames();
    void emitterWritesTheModel();
};

// Ranges are given as first row, first column, last row, last column, all counted from 1, so {2,
// 2, 3, 4} is B2:D3.
void TstSheetModel::refusesWhatTheWriterWouldBreakOn() {
    SheetModel s(QStringLiteral("X"));
    CellStyle st;
    s.write(1, 1, 1.0);
    // A second write to a cell that already holds a value throws rather than replacing it.
    QVERIFY_THROWS_EXCEPTION(SheetModelError, s.write(1, 1, 2.0));
    // A merge whose range is a single cell is refused.
    QVERIFY_THROWS_EXCEPTION(SheetModelError, s.merge({3, 3, 3, 3}, QStringLiteral("x"), st));
    s.merge({2, 2, 3, 4}, QStringLiteral("m"), st);
    // D3:E3 shares D3 with B2:D3, so the overlapping merge throws.
    QVERIFY_THROWS_EXCEPTION(SheetModelError, s.merge({3, 4, 3, 5}, QStringLiteral("x"), st));
    QVERIFY_THROWS_EXCEPTION(SheetModelError, s.merge({1, 1, 1, 2}, QStringLiteral("x"), st)); // covers A1
    QVERIFY_THROWS_EXCEPTION(SheetModelError, s.write(3, 3, 1.0));                             // inside B2:D3
    // B4:D4 only borders the bottom row of B2:D3, so it is accepted as the second merge.
    s.merge({4, 2, 4, 4}, QStringLiteral("below"), st); // touching rows only
    QCOMPARE(s.merges().size(), 2);
    // C3 lies inside B2:D3, and reading it gives the merge's text.
    QCOMPARE(shown(*&s, QStringLiteral("C3")).toString(), QStringLiteral("m"));
}

// mergeOrWrite turns a one-cell range into a plain write instead of throwing like merge does.
void TstSheetModel::mergeOrWriteKeepsASingleCell() {
    SheetModel s(QStringLiteral("X"));
    CellStyle st;
    st.name = QStringLiteral("metaValStyle_x");
    s.mergeOrWrite({2, 3, 2, 3}, QStringLiteral("  ESCUELA"), st);
    QVERIFY(s.merges().isEmpty());
    // The leading spaces survive, so the text is stored as given.
    QCOMPARE(s.cell(2, 3)->text(), QStringLiteral("  ESCUELA"));
    // The style passed for the merge stays with the single cell that was written.
    QCOMPARE(styleAt(s, 2, 3), QStringLiteral("metaValStyle_x"));
}

// Each row gives the wanted name, the names already in use, and the name uniqueSheetName must
// return.
void TstSheetModel::sheetNames_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    QTest::newRow("plain") << QStringLiteral("LENGUAJES") << none << QStringLiteral("LENGUAJES");
    // The comparison with taken names ignores case, yet the result keeps the caller's case.
    QTest::newRow("taken, other case") << QStringLiteral("Alumnos") << QStringList{QStringLiteral("ALUMNOS")}
                                       << QStringLiteral("Alumnos (2)");
    QTest::newRow("default sheet") << QStringLiteral("sheet1") << QStringList{QStringLiteral("Sheet1")}
                                   << QStringLiteral("sheet1 (2)");
    // "INGLÉS" and "inglés (2)" are both in use when case is ignored, so the counter moves on to
    // 3.
    QTest::newRow("twice taken") << QStringLiteral("INGLÉS")
                                 << QStringList{QStringLiteral("INGLÉS"), QStringLiteral("inglés (2)")}
                                 << QStringLiteral("INGLÉS (3)");
    QTest::newRow("apostrophes at the ends") << QStringLiteral("'ARTE'") << none << QStringLiteral("ARTE");
    // A name that is empty after cleaning falls back to HOJA.
    QTest::newRow("blank") << QStringLiteral("  ") << none << QStringLiteral("HOJA");
    QTest::newRow("only forbidden") << QStringLiteral("[]:*?/\\") << none << QStringLiteral("HOJA");
    // "history" counts as in use even with no taken names, so it gets the first suffix.
    QTest::newRow("reserved") << QStringLiteral("history") << none << QStringLiteral("history (2)");
    QTest::newRow("too long") << QString(40, QLatin1Char('A')) << none << QString(31, QLatin1Char('A'));
    // 40 A's are cut to 31, which clashes, so the base is cut to 27 and " (2)" fills the last 4 of
    // the 31 units.
    QTest::newRow("too long and taken")
        << QString(40, QLatin1Char('A')) << QStringList{QString(31, QLatin1Char('A'))}
        << QString(27, QLatin1Char('A')) + QStringLiteral(" (2)");
    // 30 units and a pair: cutting at 31 would split the pair.
    QTest::newRow("surrogate pair at the cut") << QString(30, QLatin1Char('B')) + QStringLiteral("\U0001F600")
                                               << none << QString(30, QLatin1Char('B'));
    // An unpaired high surrogate is dropped and its neighbours are joined.
    QTest::newRow("lone surrogate") << QStringLiteral("A") + QChar(0xD83D) + QStringLiteral("B") << none
                                    << QStringLiteral("AB");
    // What XML cannot hold leaves the name before it is compared, so the
    // suffixes still keep names apart.
    const QString ab = QStringLiteral("AB");
    QTest::newRow("C0 controls") << QStringLiteral("A") + QChar(0x01) + QChar(0x1F) + QStringLiteral("B")
                                 << none << ab;
    // These two noncharacters are dropped like the C0 controls.
    QTest::newRow("U+FFFE and U+FFFF")
        << QStringLiteral("A") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("B") << none << ab;
    QTest::newRow("tab and line breaks") << QStringLiteral("A\tB\r\n") << none << ab;
    // Once the bell character is removed the name becomes "AB", which is taken, so it is suffixed.
    QTest::newRow("control, then a clash") << QStringLiteral("A") + QChar(0x07) + QStringLiteral("B")
                                           << QStringList{ab} << QStringLiteral("AB (2)");
    QTest::newRow("only controls") << QString(QChar(0x02)) + QChar(0xFFFF) << none << QStringLiteral("HOJA");
    // Removing U+0003 first leaves 32 units, and the cut to 31 keeps 30 C's and the D; cutting
    // first would have kept the control.
    QTest::newRow("control at the cut") << QString(30, QLatin1Char('C')) + QChar(0x03) + QStringLiteral("DE")
                                        << none << QString(30, QLatin1Char('C')) + QLatin1Char('D');
}

void TstSheetModel::sheetNames() {
    QFETCH(QString, wanted);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    const QString name = WorkbookModel::uniqueSheetName(wanted, taken);
    QCOMPARE(name, expected);
    // Whatever name is produced must also pass the validity check that addSheet applies.
    QVERIFY(WorkbookModel::isValidSheetName(name));
}

void TstSheetModel::workbookRefusesTakenNames() {
    WorkbookModel wb;
    // The default sheet is named "Sheet1", which the final comparison confirms.
    wb.addDefaultSheet();
    // addSheet refuses a clash in any case, unlike uniqueSheetName, which would add a suffix.
    QVERIFY_THROWS_EXCEPTION(SheetModelError, wb.addSheet(QStringLiteral("SHEET1")));
    wb.addSheet(QStringLiteral("POR CAMPOS"));
    QVERIFY_THROWS_EXCEPTION(SheetModelError, wb.addSheet(QStringLiteral("por campos")));
    // Names given to addSheet are not cleaned, so a leading apostrophe, a control character or
    // U+FFFE is refused outright.
    QVERIFY_THROWS_EXCEPTION(SheetModelError, wb.addSheet(QStringLiteral("'x")));
    QVERIFY_THROWS_EXCEPTION(SheetModelError, wb.addSheet(QStringLiteral("x") + QChar(0x01)));
    QVERIFY_THROWS_EXCEPTION(SheetModelError, wb.addSheet(QStringLiteral("x") + QChar(0xFFFE)));
    // Refused additions leave no trace, and the accepted sheets keep their order.
    QCOMPARE(wb.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("POR CAMPOS")}));
}

void TstSheetModel::emitterWritesTheModel() {
    WorkbookModel wb;
    wb.addDefaultSheet();
    SheetModel& s = wb.addSheet(QStringLiteral("DATOS"));
    s.setLandscape(true);
    s.setTabColor(0xFFFF00);
    CellStyle st;
    st.bold = true;
    st.numFormat = QStringLiteral("0.0");
    st.rotation = 90;
    s.merge({2, 1, 2, 3}, QStringLiteral("TÍTULO"), st);
    // A3:A4 holds a number, so the style's number format and rotation apply to it.
    s.merge({3, 1, 4, 1}, 7.25, st);
    s.write(3, 2, QString(), st); // empty text: a styled blank
    s.write(5, 5, 8.0);
    s.write(6, 1, QString(40000, QLatin1Char('x'))); // over a cell's limit: cut, not refused
    // Black is a colour of its own, not the writer's "unset" (automatic).
    CellStyle black;
    black.fontColor = 0x000000;
    black.border = true;
    black.borderColor = 0x000000;
    s.write(7, 1, QStringLiteral("negro"), black);
    CellStyle unset;
    unset.border = true;
    s.write(7, 2, QStringLiteral("sin color"), unset);
    s.setColumnWidth(2, 280);
    s.setRowHeight(2, 120);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xlsx"));
    writeXlsx(wb, path);
    // The temporary folder, and the file in it, are removed when dir goes out of scope.
    const QJsonObject book = readBack(QStringLiteral("read_xlsx.py"), path);
    QCOMPARE(sheetNamesJson(book), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("DATOS")}));
    const QJsonObject d = sheetJson(book, QStringLiteral("DATOS"));
    // The two merges are A2:C2 and A3:A4.
    QCOMPARE(d.value(QStringLiteral("merges")).toArray().size(), 2);
    const QJsonObject cells = d.value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.value(QStringLiteral("A2")).toObject().value(QStringLiteral("v")).toString(),
             QStringLiteral("TÍTULO"));
    QCOMPARE(cells.value(QStringLiteral("A3")).toObject().value(QStringLiteral("v")).toDouble(), 7.25);
    QCOMPARE(cells.value(QStringLiteral("A3")).toObject().value(QStringLiteral("fmt")).toString(),
             QStringLiteral("0.0"));
    QCOMPARE(cells.value(QStringLiteral("A3")).toObject().value(QStringLiteral("rot")).toInt(), 90);
    // The blank styled cell has no entry in the read-back cells.
    QVERIFY(!cells.contains(QStringLiteral("B3")));
    QCOMPARE(cells.value(QStringLiteral("E5")).toObject().value(QStringLiteral("v")).toDouble(), 8.0);
    QCOMPARE(cells.value(QStringLiteral("A6")).toObject().value(QStringLiteral("v")).toString().size(),
             32767);
    const QJsonObject negro = cells.value(QStringLiteral("A7")).toObject();
    // Colours come back as ARGB with a full alpha byte, so black is FF000000.
    QCOMPARE(negro.value(QStringLiteral("fc")).toString(), QStringLiteral("FF000000"));
    QCOMPARE(negro.value(QStringLiteral("bc")).toString(), QStringLiteral("FF000000"));
    // A border with no colour set is reported as "auto".
    QCOMPARE(cells.value(QStringLiteral("B7")).toObject().value(QStringLiteral("bc")).toString(),
             QStringLiteral("auto"));
    // openpyxl gives widths in characters, the 5 px padding included (7 px
    // a character), and heights in points.
    QCOMPARE(qRound(d.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble() * 7),
             280);
    // 120 px at 0.75 points per pixel is 90 points.
    QCOMPARE(d.value(QStringLiteral("heights")).toObject().value(QStringLiteral("2")).toDouble(), 90.0);
    // The tab colour 0xFFFF00 is read back with the alpha byte FF in front.
    QCOMPARE(d.value(QStringLiteral("tab")).toString(), QStringLiteral("FFFFFF00"));
    QCOMPARE(d.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
}

// Runs the tests without creating a GUI application, and the moc include supplies the meta-object
// code that Q_OBJECT needs for a class declared in this file.
QTEST_GUILESS_MAIN(TstSheetModel)
#include "tst_sheet_model.moc"
