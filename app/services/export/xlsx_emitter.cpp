/*
 * Turns a WorkbookModel into an .xlsx file through libxlsxwriter. writeXlsx opens the workbook
 * under a handle that closes it on any exit, then runs emitSheet for each sheet in order: page
 * setup, column widths and row heights, merges, then every cell's value. One Formats cache serves
 * all sheets, so cells with the same style key share one writer format. Model rows and columns
 * count from 1 and are shifted to the writer's 0-based indices. Any writer status other than
 * success becomes a SheetModelError that carries the writer's message.
 */
#include "services/export/xlsx_emitter.h"

#include "services/export/file_output.h"
#include "services/export/xml_text.h"

#include <QHash>

#include <xlsxwriter.h>

#include <memory>

namespace exportacion {

namespace {

// The workbook is closed (and freed) on every path; close writes the file.
struct WorkbookHandle {
    lxw_workbook* wb = nullptr;
    ~WorkbookHandle() {
        if (wb)
            workbook_close(wb);
    }
};

// The message names the step first, for example "write_number: " followed by the writer's own
// text.
void check(lxw_error err, const char* what) {
    if (err != LXW_NO_ERROR)
        throw SheetModelError(QString::fromLatin1(what) + QStringLiteral(": ") +
                              QString::fromUtf8(lxw_strerror(err)));
}

uint8_t alignOf(HAlign a) {
    switch (a) {
    case HAlign::left:
        return LXW_ALIGN_LEFT;
    case HAlign::center:
        return LXW_ALIGN_CENTER;
    case HAlign::right:
        return LXW_ALIGN_RIGHT;
    case HAlign::none:
        break;
    }
    return LXW_ALIGN_NONE;
}

// The writer takes 0x000000 for "no colour" and writes automatic colour;
// black has a value of its own.
lxw_color_t colourOf(QRgb c) {
    // Only the low 24 bits are kept and the alpha byte of the QRgb is dropped, so opaque black
    // 0xFF000000 becomes 0 and is then sent as LXW_COLOR_BLACK.
    const lxw_color_t rgb = c & 0xFFFFFFu;
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

class Formats {
public:
    explicit Formats(lxw_workbook* wb)
        : m_wb(wb) {}

    // No style means no format, and the writer uses its default. Styles with equal format keys get
    // the format made for the first of them.
    lxw_format* get(const std::optional<CellStyle>& style) {
        if (!style)
            return nullptr;
        const QString key = style->formatKey();
        // A missing key yields nullptr, which is the cache miss.
        if (lxw_format* f = m_cache.value(key))
            return f;
        lxw_format* f = workbook_add_format(m_wb);
        if (!f)
            throw SheetModelError(QStringLiteral("No se pudo crear un formato"));
        if (style->background)
            format_set_bg_color(f, colourOf(*style->background));
        if (style->fontColor)
            format_set_font_color(f, colourOf(*style->fontColor));
        if (style->bold)
            format_set_bold(f);
        if (style->wrap)
            format_set_text_wrap(f);
        if (style->border) {
            format_set_border(f, LXW_BORDER_THIN);
            if (style->borderColor)
                format_set_border_color(f, colourOf(*style->borderColor));
        }
        if (style->halign != HAlign::none)
            format_set_align(f, alignOf(style->halign));
        // The writer keeps horizontal and vertical alignment apart, so this call does not undo the
        // horizontal one set above.
        if (style->valign == VAlign::center)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        else if (style->valign == VAlign::top)
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (style->rotation != 0)
            format_set_rotation(f, int16_t(style->rotation));
        if (!style->numFormat.isEmpty())
            format_set_num_format(f, style->numFormat.toUtf8().constData());
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_cache;
};

// A cell holds at most 32,767 characters; the writer refuses a longer text
// (and with it the whole export), so a long remark is cut instead. The
// writer puts the text into the XML as it is: what XML cannot hold becomes
// a blank first.
QByteArray cellText(const QString& raw) {
    constexpr qsizetype kMax = 32767;
    const QString text = xmlSafe(raw);
    // Code points never outnumber UTF-16 units, so a text of at most 32,767 units is always within
    // the limit.
    if (text.size() <= kMax)
        return text.toUtf8();
    // The cut counts code points, so a surrogate pair is never split: 40,000 units made of 20,000
    // pairs are 20,000 code points and are kept whole.
    QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() > kMax)
        codePoints.resize(kMax);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size())
        .toUtf8();
}

void writeValue(lxw_worksheet* ws, int row, int col, const Cell& cell, lxw_format* format) {
    // Row 1, column 1 of the model is the writer's (0, 0), cell A1.
    const auto r = lxw_row_t(row - 1);
    const auto c = lxw_col_t(col - 1);
    if (cell.isNumber()) {
        check(worksheet_write_number(ws, r, c, cell.number(), format), "write_number");
    } else if (cell.isText() && !cell.text().isEmpty()) {
        check(worksheet_write_string(ws, r, c, cellText(cell.text()).constData(), format), "write_string");
    } else if (format) {
        check(worksheet_write_blank(ws, r, c, format), "write_blank");
    }
}

void emitSheet(lxw_workbook* wb, Formats& formats, const SheetModel& sheet) {
    const QByteArray name = sheet.name().toUtf8();
    // An empty name passes null, which lets the writer pick its default sheet name.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name().isEmpty() ? nullptr : name.constData());
    if (!ws)
        throw SheetModelError(QStringLiteral("El escritor rechazó la hoja ") + sheet.name());
    if (sheet.landscape())
        worksheet_set_landscape(ws);
    if (sheet.tabColor())
        worksheet_set_tab_color(ws, colourOf(*sheet.tabColor()));
    for (const auto& [col, px] : sheet.columnWidths())
        check(worksheet_set_column_pixels(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), uint32_t(px), nullptr),
              "set_column");
    for (const auto& [row, px] : sheet.rowHeights())
        check(worksheet_set_row_pixels(ws, lxw_row_t(row - 1), uint32_t(px), nullptr), "set_row");
    // The merge takes the style of its first cell, and no format when that cell is absent.
    for (const CellRange& m : sheet.merges()) {
        const Cell* first = sheet.cell(m.firstRow, m.firstCol);
        lxw_format* format = first ? formats.get(first->style) : nullptr;
        check(worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstCol - 1),
                                    lxw_row_t(m.lastRow - 1), lxw_col_t(m.lastCol - 1), "", format),
              "merge_range");
    }
    // A merged range's value goes over the blank first cell the merge left.
    for (const auto& [key, cell] : sheet.cells())
        writeValue(ws, key.first, key.second, cell, formats.get(cell.style));
}

} // namespace

void writeXlsx(const WorkbookModel& workbook, const QString& path) {
    const QByteArray file = path.toUtf8();
    WorkbookHandle handle;
    handle.wb = workbook_new(file.constData());
    if (!handle.wb)
        throw SheetModelError(QStringLiteral("No se pudo crear el libro"));
    Formats formats(handle.wb);
    for (const SheetModel& sheet : workbook.sheets())
        emitSheet(handle.wb, formats, sheet);
    // The handle is emptied before the explicit close so the destructor does not close a second
    // time, and so the close's error reaches check.
    lxw_workbook* wb = handle.wb;
    handle.wb = nullptr;
    check(workbook_close(wb), "workbook_close");
    // Runs only after workbook_close, since the file is written by the close.
    confirmArchive(path);
}

} // namespace exportacion
