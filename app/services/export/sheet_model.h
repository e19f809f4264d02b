#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

// A workbook as plain data: each sheet's cells with their resolved styles,
// merged ranges, widths and heights. The sheet builders fill it and the
// emitter writes it once, so the layout can be checked without a file.
// Rows and columns count from 1, as spreadsheet addresses do.
namespace exportacion {

class SheetModelError : public std::runtime_error {
public:
    explicit SheetModelError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

enum class HAlign { none, left, center, right };
enum class VAlign { none, top, center };

// One cell format. `name` is the named style it was made from; the writer
// keeps no style names, so names live only here.
struct CellStyle {
    QString name;
    std::optional<QRgb> background;
    std::optional<QRgb> fontColor;
    std::optional<QRgb> borderColor;
    bool bold = false;
    bool wrap = false;
    bool border = false; // thin line on all four sides
    HAlign halign = HAlign::none;
    VAlign valign = VAlign::none;
    int rotation = 0;
    QString numFormat;

    CellStyle withBackground(QRgb colour) const {
        CellStyle s = *this;
        s.background = colour;
        return s;
    }
    CellStyle withFont(QRgb colour) const {
        CellStyle s = *this;
        s.fontColor = colour;
        return s;
    }
    CellStyle wrapped() const {
        CellStyle s = *this;
        s.wrap = true;
        return s;
    }
    CellStyle rotated(int degrees) const {
        CellStyle s = *this;
        s.rotation = degrees;
        return s;
    }
    // Everything but the name, as a key for the writer's format cache.
    QString formatKey() const;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Blank (style only), a number or a text. An empty text is written as a
// blank cell with its style.
using CellValue = std::variant<std::monostate, double, QString>;

struct Cell {
    CellValue value;
    std::optional<CellStyle> style;

    bool isNumber() const { return std::holds_alternative<double>(value); }
    bool isText() const { return std::holds_alternative<QString>(value); }
    double number() const { return isNumber() ? std::get<double>(value) : 0.0; }
    QString text() const { return isText() ? std::get<QString>(value) : QString(); }
    QString styleName() const { return style ? style->name : QString(); }
};

struct CellRange {
    int firstRow = 1;
    int firstCol = 1;
    int lastRow = 1;
    int lastCol = 1;

    bool isSingleCell() const { return firstRow == lastRow && firstCol == lastCol; }
    bool contains(int row, int col) const {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    bool meets(const CellRange& o) const {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstCol <= o.lastCol &&
               o.firstCol <= lastCol;
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// "A1", "AA10".
QString cellAddress(int row, int col);
QString columnName(int col);

class SheetModel {
public:
    // An empty name stands for the writer's default sheet name.
    explicit SheetModel(QString name = {})
        : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    bool landscape() const { return m_landscape; }
    void setLandscape(bool on) { m_landscape = on; }
    std::optional<QRgb> tabColor() const { return m_tabColor; }
    void setTabColor(QRgb colour) { m_tabColor = colour; }

    // Writes one cell. Throws SheetModelError when the cell was written
    // before or lies inside a merged range: no cell is written twice.
    void write(int row, int col, CellValue value, std::optional<CellStyle> style = std::nullopt);
    // Merges a range and puts the value in its first cell, the style over
    // all of it. Throws on a one-cell range, on a range that meets another
    // merged range and on one that covers a written cell.
    void merge(const CellRange& range, CellValue value, const CellStyle& style);
    // A range that is one cell becomes a plain cell; anything wider merges.
    void mergeOrWrite(const CellRange& range, CellValue value, const CellStyle& style);

    // Later calls win, as they do in the writer.
    void setColumnWidth(int col, int pixels) { m_columnWidths[col] = pixels; }
    void setRowHeight(int row, int pixels) { m_rowHeights[row] = pixels; }

    const Cell* cell(int row, int col) const;
    // The cell itself, or the first cell of the merged range holding it.
    const Cell* shownCell(int row, int col) const;
    std::optional<CellRange> mergeAt(int row, int col) const;
    const std::map<std::pair<int, int>, Cell>& cells() const { return m_cells; }
    const QList<CellRange>& merges() const { return m_merges; }
    const std::map<int, int>& columnWidths() const { return m_columnWidths; }
    const std::map<int, int>& rowHeights() const { return m_rowHeights; }
    std::optional<int> columnWidth(int col) const;
    std::optional<int> rowHeight(int row) const;

private:
    QString m_name;
    bool m_landscape = false;
    std::optional<QRgb> m_tabColor;
    std::map<std::pair<int, int>, Cell> m_cells;
    QList<CellRange> m_merges;
    std::map<int, int> m_columnWidths;
    std::map<int, int> m_rowHeights;
};

// The sheets in workbook order. Sheet names are unique without regard to
// case, as spreadsheet programs demand.
class WorkbookModel {
public:
    // Throws SheetModelError on a name that is taken or that the writer
    // would refuse (see isValidSheetName).
    SheetModel& addSheet(const QString& name);
    // The writer's default first sheet, with the name it gives ("Sheet1").
    SheetModel& addDefaultSheet();

    bool hasSheetNamed(const QString& name) const;
    QStringList sheetNames() const;
    // A deque, so that a sheet being filled stays put while others are added.
    const std::deque<SheetModel>& sheets() const { return m_sheets; }
    SheetModel* sheet(const QString& name);
    const SheetModel* sheet(const QString& name) const;

    // A name a spreadsheet accepts: 1..31 UTF-16 units, none of []:*?/\,
    // no control character, U+FFFE, U+FFFF or lone surrogate half, no
    // apostrophe at either end, not "History".
    static bool isValidSheetName(const QString& name);
    // Makes `wanted` a valid name that none of `taken` (compared without
    // case) has: forbidden and control characters dropped (see
    // isValidSheetName) before anything else, apostrophes at the ends
    // trimmed, a blank name replaced by `fallback`, cut to fit without
    // splitting a surrogate pair, and " (2)", " (3)", ... added on a clash.
    static QString uniqueSheetName(const QString& wanted, const QStringList& taken,
                                   const QString& fallback = QStringLiteral("HOJA"));

    static inline const QString defaultSheetName = QStringLiteral("Sheet1");

private:
    std::deque<SheetModel> m_sheets;
};

} // namespace exportacion
