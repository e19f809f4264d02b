#pragma once

#include "services/export/sheet_model.h"

#include <QString>

namespace exportacion {

// Writes the workbook to `path` with libxlsxwriter: values as they are
// (never formulas), one writer format per distinct cell style, every text
// made safe for XML. When it returns the file is synced and reads back
// whole (see confirmArchive). Throws SheetModelError with the writer's
// message, or OutputError; the caller owns the file that may be left at
// `path`.
void writeXlsx(const WorkbookModel& workbook, const QString& path);

} // namespace exportacion
