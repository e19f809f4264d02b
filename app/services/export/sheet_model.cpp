/*
 * Implements the sheet model the builders fill. Cells live in a map keyed by (row, column), and
 * merged ranges in a list scanned linearly. write and merge together keep one rule: each cell is
 * written once, and no merged range overlaps another or covers a written cell other than its own
 * first cell. The workbook side checks sheet names against what a spreadsheet accepts, and it
 * derives unique names by cleaning, cutting and numbering.
 */
#include "services/export/sheet_model.h"

#include "services/export/xml_text.h"

namespace exportacion {

namespace {

QString colourText(const std::optional<QRgb>& c) {
    // The mask drops the alpha byte, so colours that differ only in alpha give the same key; "-"
    // marks an unset colour, so it never matches a real one.
    return c ? QString::number(*c & 0xFFFFFFu, 16) : QStringLiteral("-");
}

QString describe(const CellRange& r) {
    return cellAddress(r.firstRow, r.firstCol) + QLatin1Char(':') + cellAddress(r.lastRow, r.lastCol);
}

} // namespace

// The fields are joined with '|' in a fixed order, and the name is left out, so two styles that
// differ only by name share one cached format.
QString CellStyle::formatKey() const {
    return QStringList{colourText(background),       colourText(fontColor),
                       colourText(borderColor),      QString::number(int(bold)),
                       QString::number(int(wrap)),   QString::number(int(border)),
                       QString::number(int(halign)), QString::number(int(valign)),
                       QString::number(rotation),    numFormat}
        .join(QLatin1Char('|'));
}

// Column letters count from 1 with no zero digit; for example, 28 gives rem 1 ('B'), then col 1
// gives rem 0 ('A'), so the result is "AB". A column of 0 or less gives an empty string.
QString columnName(int col) {
    QString name;
    while (col > 0) {
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

QString cellAddress(int row, int col) {
    return columnName(col) + QString::number(row);
}

void SheetModel::write(int row, int col, CellValue value, std::optional<CellStyle> style) {
    if (row < 1 || col < 1)
        throw SheetModelError(QStringLiteral("Celda fuera de la hoja"));
    const auto key = std::make_pair(row, col);
    if (m_cells.count(key))
        throw SheetModelError(QStringLiteral("Celda escrita dos veces: ") + cellAddress(row, col) +
                              QStringLiteral(" en ") + m_name);
    // Each write scans every merged range, so its cost grows with the number of merges.
    if (const auto inside = mergeAt(row, col))
        throw SheetModelError(QStringLiteral("Celda dentro del rango combinado ") + describe(*inside) +
                              QStringLiteral(": ") + cellAddress(row, col));
    m_cells.emplace(key, Cell{std::move(value), std::move(style)});
}

void SheetModel::merge(const CellRange& range, CellValue value, const CellStyle& style) {
    if (range.firstRow < 1 || range.firstCol < 1 || range.lastRow < range.firstRow ||
        range.lastCol < range.firstCol)
        throw SheetModelError(QStringLiteral("Rango no válido"));
    // The writer refuses a one-cell merge and writes nothing there.
    if (range.isSingleCell())
        throw SheetModelError(QStringLiteral("Rango combinado de una sola celda: ") + describe(range));
    // The writer takes overlapping merges silently and the file breaks.
    for (const CellRange& other : m_merges)
        if (other.meets(range))
            throw SheetModelError(QStringLiteral("Rangos combinados que se tocan: ") + describe(other) +
                                  QStringLiteral(" y ") + describe(range));
    // Every written cell is checked, including the range's first cell, so a cell already written
    // there also blocks the merge.
    for (const auto& [key, cell] : m_cells)
        if (range.contains(key.first, key.second))
            throw SheetModelError(QStringLiteral("Rango combinado sobre una celda escrita: ") +
                                  cellAddress(key.first, key.second));
    m_merges.append(range);
    // The value goes only to the first cell, which no written cell held (checked above), so the
    // emplace always inserts; any later write inside the range is refused by write.
    m_cells.emplace(std::make_pair(range.firstRow, range.firstCol), Cell{std::move(value), style});
}

void SheetModel::mergeOrWrite(const CellRange& range, CellValue value, const CellStyle& style) {
    if (range.isSingleCell())
        write(range.firstRow, range.firstCol, std::move(value), style);
    else
        merge(range, std::move(value), style);
}

const Cell* SheetModel::cell(int row, int col) const {
    const auto it = m_cells.find(std::make_pair(row, col));
    return it == m_cells.end() ? nullptr : &it->second;
}

const Cell* SheetModel::shownCell(int row, int col) const {
    // A cell covered by a merge shows the first cell's value and style, even when it is blank.
    if (const auto range = mergeAt(row, col))
        return cell(range->firstRow, range->firstCol);
    return cell(row, col);
}

std::optional<CellRange> SheetModel::mergeAt(int row, int col) const {
    for (const CellRange& r : m_merges)
        if (r.contains(row, col))
            return r;
    return std::nullopt;
}

std::optional<int> SheetModel::columnWidth(int col) const {
    const auto it = m_columnWidths.find(col);
    return it == m_columnWidths.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<int> SheetModel::rowHeight(int row) const {
    const auto it = m_rowHeights.find(row);
    return it == m_rowHeights.end() ? std::nullopt : std::optional<int>(it->second);
}

bool WorkbookModel::isValidSheetName(const QString& name) {
    // The length is counted in UTF-16 units, so a character outside the BMP uses two of the 31.
    if (name.isEmpty() || name.size() > 31)
        return false;
    for (const QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    // The reserved name is refused in any letter case.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return false;
    // The name is an attribute of the workbook's XML: a control character
    // there (even a tab, which the reader turns into a space) or a lone
    // surrogate half breaks the file or the name.
    return withoutControlCharacters(name) == name;
}

namespace {

// The first `units` UTF-16 units, one fewer when that would cut a pair.
QString cutTo(const QString& text, qsizetype units) {
    // For example, "ab" plus one emoji is 4 units; cutting to 3 would end on the high half, so 2
    // units ("ab") are kept.
    if (text.size() <= units)
        return text;
    qsizetype n = units;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

bool taken(const QString& name, const QStringList& names) {
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString WorkbookModel::uniqueSheetName(const QString& wanted, const QStringList& takenNames,
                                       const QString& fallback) {
    // What XML cannot hold goes first, so the clash check and the " (2)"
    // suffixes see the name that will be written.
    QString base;
    for (const QChar c : withoutControlCharacters(wanted))
        if (!QStringView(u"[]:*?/\\").contains(c))
            base += c;
    // Trimming alternates with apostrophe removal until both ends are clean; for example, " 'x' "
    // becomes "x".
    auto tidy = [](QString s) {
        s = s.trimmed();
        while (s.startsWith(QLatin1Char('\'')) || s.endsWith(QLatin1Char('\''))) {
            if (s.startsWith(QLatin1Char('\'')))
                s.remove(0, 1);
            if (s.endsWith(QLatin1Char('\'')))
                s.chop(1);
            s = s.trimmed();
        }
        return s;
    };
    // The text is tidied again after the cut, because cutting can leave a trailing space or
    // apostrophe at the new end.
    base = tidy(cutTo(tidy(base), 31));
    if (base.isEmpty())
        base = fallback;
    QString candidate = base;
    // The cleaned base is tried first, then k counts up from 2; each suffix shortens the base so
    // the name still fits in 31 units (27 units of base for " (2)").
    for (int k = 2; !isValidSheetName(candidate) || taken(candidate, takenNames); ++k) {
        const QString suffix = QStringLiteral(" (") + QString::number(k) + QLatin1Char(')');
        candidate = tidy(cutTo(base, 31 - suffix.size())) + suffix;
    }
    return candidate;
}

SheetModel& WorkbookModel::addSheet(const QString& name) {
    if (!isValidSheetName(name))
        throw SheetModelError(QStringLiteral("Nombre de hoja no válido: ") + name);
    if (hasSheetNamed(name))
        throw SheetModelError(QStringLiteral("Nombre de hoja repetido: ") + name);
    // emplace_back on a deque keeps earlier sheets' references valid, so the returned reference
    // stays usable.
    m_sheets.emplace_back(name);
    return m_sheets.back();
}

SheetModel& WorkbookModel::addDefaultSheet() {
    // The default sheet is stored with an empty name and reported as defaultSheetName, so a later
    // addSheet of "sheet1" in any case counts as taken.
    if (hasSheetNamed(defaultSheetName))
        throw SheetModelError(QStringLiteral("Nombre de hoja repetido: ") + defaultSheetName);
    m_sheets.emplace_back(QString());
    return m_sheets.back();
}

bool WorkbookModel::hasSheetNamed(const QString& name) const {
    return taken(name, sheetNames());
}

QStringList WorkbookModel::sheetNames() const {
    QStringList names;
    for (const SheetModel& s : m_sheets)
        names.append(s.name().isEmpty() ? defaultSheetName : s.name());
    return names;
}

SheetModel* WorkbookModel::sheet(const QString& name) {
    // The match here is exact and case-sensitive, whereas hasSheetNamed ignores case.
    for (SheetModel& s : m_sheets)
        if ((s.name().isEmpty() ? defaultSheetName : s.name()) == name)
            return &s;
    return nullptr;
}

const SheetModel* WorkbookModel::sheet(const QString& name) const {
    // This forwards to the non-const overload, which only searches and changes nothing.
    return const_cast<WorkbookModel*>(this)->sheet(name);
}

} // namespace exportacion
