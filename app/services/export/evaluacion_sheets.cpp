/*
 * Builds a grade workbook: one landscape sheet per formative field found among the traits, then a
 * POR CAMPOS sheet that gathers the fields' results. buildEvaluacionSheets picks the detail mode
 * and indexes all grades once. Each buildFieldSheet call then lays out columns for that field's
 * traits and writes metadata, headers, per-student means and weighted finals, a footer and a
 * weight box. It returns the unrounded finals and the group mean. buildPorCampos runs last,
 * because it reads those FieldResult values to fill one column per field. GradeIndex keeps the
 * first grade seen for each pair of evidence and student.
 */
#include "services/export/name_format.h"
#include "services/export/sheet_builders.h"
#include "services/export/xml_text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace exportacion {

namespace {

// Tab colours cycle by field position (position % 8), so a ninth field reuses the first colour.
const QRgb kTabColors[] = {0x9BC2E6, 0xF4B084, 0xFFD966, 0xA9D08E, 0xF5B7B1, 0xCC99FF, 0x8FAADC, 0xC6E0B4};
// Trait colours cycle by trait index within a sheet (i % 6). The same index colours the trait's
// header band and its row in the weight box.
const QRgb kTraitColors[] = {0x9BC2E6, 0xF4B084, 0xFFD966, 0xA9D08E, 0xF5B7B1, 0xD9D9D9};

int roundPx(double v) {
    return int(std::round(v)); // halves away from zero
}

// Estimated pixel width of a label: 8.5 px per UTF-16 unit plus 15 of padding, so a 20-unit name
// gives round(170) + 15 = 185.
int nameWidth(const QString& name) {
    return roundPx(double(name.size()) * 8.5) + 15;
}

// Style set for one sheet. Every style name carries the sheet's suffix, so each distinct campo
// gets style names of its own.
struct FieldStyles {
    CellStyle dataCenter, dataLeft, boldCenter, metaLabel, metaVal, trimestre, summaryLabel, summaryVal;
};

// Bordered cell, vertically centred; callers adjust border colour, background and font on the copy
// they get back.
CellStyle bordered(const QString& name, HAlign h, bool bold = false) {
    CellStyle s;
    s.name = name;
    s.border = true;
    s.halign = h;
    s.valign = VAlign::center;
    s.bold = bold;
    return s;
}

FieldStyles fieldStyles(const QString& suffix) {
    FieldStyles f;
    f.dataCenter = bordered(QStringLiteral("dataCenter_") + suffix, HAlign::center);
    f.dataCenter.borderColor = 0x000000;
    f.dataLeft = bordered(QStringLiteral("dataLeft_") + suffix, HAlign::left);
    f.boldCenter = bordered(QStringLiteral("boldCenter_") + suffix, HAlign::center, true);
    f.metaLabel =
        bordered(QStringLiteral("metaLabelStyle_") + suffix, HAlign::left, true).withBackground(0xE7ECEF);
    f.metaLabel.borderColor = 0xD0D5DD;
    f.metaVal = bordered(QStringLiteral("metaValStyle_") + suffix, HAlign::left).withBackground(0xF4F7F9);
    f.metaVal.borderColor = 0xD0D5DD;
    f.trimestre =
        bordered(QStringLiteral("trimestreStyle_") + suffix, HAlign::center, true).withBackground(0xD9D9D9);
    f.summaryLabel =
        bordered(QStringLiteral("summaryLabel_") + suffix, HAlign::right, true).withBackground(0xF2F2F2);
    f.summaryVal =
        bordered(QStringLiteral("summaryVal_") + suffix, HAlign::center, true).withBackground(0xE9ECEF);
    return f;
}

// Column span of one trait on a field sheet: its activity columns (detallado only), then PROMEDIO,
// then CALF. unless compacto. firstCol..lastCol is the whole span.
struct TraitLayout {
    const RasgoEvaluacion* rasgo = nullptr;
    QList<const Evidencia*> actividades;
    int firstCol = 3;
    int activityCols = 0; // detallado only: max(1, activities)
    int promCol = 0;
    int calfCol = 0; // 0 in compacto
    int lastCol = 0;
};

// The label goes in columns 1–2 and the value runs from column 3 to valueLastCol, but never
// narrower than column 3. The span can be a single cell (valueLastCol of 3 or less), which
// mergeOrWrite accepts.
void writeMetadata(SheetModel& s, const FieldStyles& st, int row, const QString& label, const QString& value,
                   int valueLastCol) {
    s.merge({row, 1, row, 2}, label, st.metaLabel);
    s.mergeOrWrite({row, 3, row, std::max(3, valueLastCol)}, QStringLiteral("  ") + value.toUpper(),
                   st.metaVal);
    s.setRowHeight(row, 22);
}

// Outcome of one field sheet, read by buildPorCampos. sheetName and tabColor are reused there for
// the box labels and the column headers.
struct FieldResult {
    QString sheetName;
    QRgb tabColor = 0;
    QHash<QString, double> finales; // by student id, unrounded
    double groupMean = 0.0;
};

FieldResult buildFieldSheet(WorkbookModel& wb, const RegistroDatos& d, const QString& campo, int position,
                            DetailMode mode, const GradeIndex& grades, const QStringList& reserved) {
    // Traits of this campo keep d.rasgos order, and each collects its evidences in d.evidencias
    // order. That order fixes the column order and the activity numbers 1, 2, ….
    QList<TraitLayout> traits;
    for (const RasgoEvaluacion& r : d.rasgos)
        if (r.campoFormativo == campo) {
            TraitLayout t;
            t.rasgo = &r;
            for (const Evidencia& e : d.evidencias)
                if (e.rasgoId == r.id)
                    t.actividades.append(&e);
            traits.append(t);
        }
    // The layout starts after N° (column 1) and NOMBRE (column 2). Example in detallado with
    // traits of 3 and 0 activities: the first trait takes 3–5, then PROMEDIO 6 and CALF. 7; the
    // second gets one placeholder column 8, PROMEDIO 9 and CALF. 10; J = 11. Resumido gives 3–4
    // and 5–6 with J = 7; compacto gives one column per trait.
    int col = 3;
    for (TraitLayout& t : traits) {
        t.firstCol = col;
        if (mode == DetailMode::detallado) {
            t.activityCols = std::max<int>(1, int(t.actividades.size()));
            col += t.activityCols;
        }
        t.promCol = col++;
        if (mode != DetailMode::compacto)
            t.calfCol = col++;
        t.lastCol = col - 1;
    }
    // J is the column after the last trait, which holds CALIF FINAL. L..M are the two columns
    // before it and take the weight box and the group-mean label. H keeps the table header below
    // both the metadata rows 2–5 and the weight box, which fills rows 2 to 2 + T.
    const int T = int(traits.size());
    const int J = col;
    const int L = std::max(3, J - 2);
    const int M = std::max(3, J - 1);
    const int H = std::max(5, T + 2);
    // With J at 5 or less the box's columns would reach column C, where the
    // metadata values stand: the box then sits right of CALIF FINAL, one
    // column apart, labels over two columns and the weight after them.
    const bool boxBeside = J <= 5;
    // Example: compacto with two traits gives J = 5, so box labels go in 7–8 and weights in 9.
    // With J = 7 the labels take 5–6 and the weights sit in J itself.
    const int boxFirst = boxBeside ? J + 2 : L;
    const int boxLast = boxBeside ? J + 3 : M;
    const int boxValue = boxBeside ? J + 4 : J;

    // Reserved names count as taken, so the new sheet name avoids both the existing sheets and the
    // names the caller passes in.
    QStringList taken = wb.sheetNames();
    taken += reserved;
    FieldResult result;
    result.sheetName =
        WorkbookModel::uniqueSheetName(getShortenedCampoName(campo), taken, QStringLiteral("CAMPO"));
    result.tabColor = kTabColors[position % 8];
    SheetModel& s = wb.addSheet(result.sheetName);
    s.setLandscape(true);
    s.setTabColor(result.tabColor);
    const FieldStyles st = fieldStyles(campo);

    // Value cells stop at J - 3, just left of the box columns J - 2 and J - 1.
    writeMetadata(s, st, 2, QStringLiteral("  ESCUELA"), d.escuela, J - 3);
    writeMetadata(s, st, 3, QStringLiteral("  DOCENTE"), d.maestro, J - 3);
    writeMetadata(s, st, 4, QStringLiteral("  GRUPO"), d.grupoNombre, J - 3);
    writeMetadata(s, st, 5, QStringLiteral("  CAMPO FORMATIVO"), campo, J - 3);
    // Rows H + 1 and H + 3 are spacers around the trimestre band at H + 2.
    s.setRowHeight(H + 1, 15);
    s.setRowHeight(H + 3, 15);
    s.setColumnWidth(1, 40);
    s.setColumnWidth(2, 280);

    const CellStyle dark = st.boldCenter.withBackground(0x343A40).withFont(0xFFFFFF);
    // The header uses two rows: H + 4 for trait names and H + 5 for activity numbers and PROMEDIO
    // / CALF. N° and NOMBRE merge down across both rows.
    s.merge({H + 4, 1, H + 5, 1}, QStringLiteral("N°"), dark);
    s.merge({H + 4, 2, H + 5, 2}, QStringLiteral("NOMBRE"), dark);

    for (int i = 0; i < T; ++i) {
        const TraitLayout& t = traits.at(i);
        const QRgb c = kTraitColors[i % 6];
        s.mergeOrWrite({H + 4, t.firstCol, H + 4, t.lastCol}, t.rasgo->nombre.toUpper(),
                       st.boldCenter.withBackground(c));
        // activityCols is 0 outside detallado, so no numbered columns appear there. A trait with
        // no evidences still gets a column numbered 1.
        for (int k = 0; k < t.activityCols; ++k)
            s.write(H + 5, t.firstCol + k, QString::number(k + 1), st.boldCenter.withBackground(0xF2F2F2));
        s.write(H + 5, t.promCol, QStringLiteral("PROMEDIO"),
                st.boldCenter.wrapped().withBackground(0xFFF2CC));
        if (t.calfCol)
            s.write(H + 5, t.calfCol, QStringLiteral("CALF."),
                    st.boldCenter.wrapped().withBackground(0xDDEBF7));

        // Default widths are 35 per activity, 75 for PROMEDIO and 60 for CALF., and base is their
        // sum for this mode. A wider name spreads its surplus evenly over the trait's columns.
        // Example: a 20-character name in resumido gives w = 185 and base 135, so e = 25 over 2
        // columns and the widths become 100 and 85.
        const int w = nameWidth(t.rasgo->nombre);
        const int base = mode == DetailMode::compacto   ? 75
                         : mode == DetailMode::resumido ? 135
                                                        : 135 + 35 * t.activityCols;
        const int columns = t.lastCol - t.firstCol + 1;
        const double e = w > base ? double(w - base) / columns : 0.0;
        for (int k = 0; k < t.activityCols; ++k)
            s.setColumnWidth(t.firstCol + k, roundPx(e + 35));
        s.setColumnWidth(t.promCol, roundPx(e + 75));
        if (t.calfCol)
            s.setColumnWidth(t.calfCol, roundPx(e + 60));
    }

    // X is the label width of the weight box: the widest upper-cased trait name, and at least 151.
    int X = 151;
    for (const TraitLayout& t : traits)
        X = std::max(X, nameWidth(t.rasgo->nombre.toUpper()));
    if (boxBeside) {
        s.setColumnWidth(boxFirst, roundPx(X / 2.0));
        s.setColumnWidth(boxLast, roundPx(X / 2.0));
        s.setColumnWidth(boxValue, 60);
    } else if (L < M) {
        const int wl = s.columnWidth(L).value_or(0);
        const int wm = s.columnWidth(M).value_or(0);
        if (wl + wm < X) {
            const int half = roundPx((X - wl - wm) / 2.0);
            s.setColumnWidth(L, wl + half);
            s.setColumnWidth(M, wm + half);
        }
    } else if (s.columnWidth(L).value_or(0) < X) {
        s.setColumnWidth(L, X);
    }

    // Column J is set to 60 after the box widths; when the weights sit in J (boxValue = J) they
    // share this width.
    s.merge({H + 4, J, H + 5, J}, QStringLiteral("CALIF FINAL"), dark.wrapped());
    s.setColumnWidth(J, 60);
    // The trimestre band spans every table column, 1 to J.
    s.merge({H + 2, 1, H + 2, J}, trimestreOrdinal(d.trimestre) + QStringLiteral(" TRIMESTRE"), st.trimestre);
    s.setRowHeight(H + 2, 25);

    double sumF = 0.0;
    const int N = int(d.alumnos.size());
    // Student rows start at H + 6 in d.alumnos order, and N° is the 1-based position.
    for (int i = 0; i < N; ++i) {
        const Alumno& a = d.alumnos.at(i);
        const int row = H + 6 + i;
        s.write(row, 1, double(i + 1), st.dataCenter.withBackground(0xE7E6E6));
        s.write(row, 2, applyNameFormat(a.nombreCompleto(), d.formatoEvaluacion), st.dataLeft);
        double weighted = 0.0;
        double divisor = 0.0;
        for (const TraitLayout& t : traits) {
            // n counts only the activities this student has a grade for. Missing grades are
            // neither counted as zero nor included in the mean.
            int n = 0;
            double sum = 0.0;
            for (int k = 0; k < t.actividades.size(); ++k) {
                const auto g = grades.of(t.actividades.at(k)->id, a.id);
                if (g) {
                    ++n;
                    sum += *g;
                }
                if (mode == DetailMode::detallado) {
                    if (g)
                        s.write(row, t.firstCol + k, *g, st.dataCenter);
                    else
                        s.write(row, t.firstCol + k, QStringLiteral("-"), st.dataCenter);
                }
            }
            // In detallado, a trait with no evidences leaves its placeholder column blank.
            if (mode == DetailMode::detallado && t.actividades.isEmpty())
                s.write(row, t.firstCol, QString(), st.dataCenter);
            // Mean times percentage, then divided by 100, in this order: a
            // weight taken first as a fraction (0.35 is a hair under) puts
            // marks such as 7.0 at 35 % on the other side of a half.
            divisor += t.rasgo->porcentaje / 100.0;
            // The weight was already added to divisor even when n is 0. A trait without grades
            // therefore counts as 0 in the final instead of dropping out.
            if (n > 0) {
                const double mean = sum / n;
                const double calf = mean * t.rasgo->porcentaje / 100.0;
                weighted += calf;
                s.write(row, t.promCol, toPrecision(mean), st.dataCenter.withBackground(0xFFFFCC));
                if (t.calfCol)
                    s.write(row, t.calfCol, toPrecision(calf), st.dataCenter.withBackground(0xE6F0FA));
            } else {
                s.write(row, t.promCol, QString(), st.dataCenter.withBackground(0xFFFFCC));
                if (t.calfCol)
                    s.write(row, t.calfCol, QString(), st.dataCenter.withBackground(0xE6F0FA));
            }
        }
        // F is weighted divided by the sum of the weights, so weights that don't total 100 are
        // rescaled. Example: a 60 % trait with mean 8 and a 40 % trait with no grades give 4.8 /
        // 1.0 = 4.8. Weights of 60 and 20, with the second trait empty, give 4.8 / 0.8 = 6.0.
        // All-zero weights give divisor 0 and F = 0.
        const double F = divisor > 0.0 ? weighted / divisor : 0.0;
        s.write(row, J, toPrecision(F), st.dataCenter);
        // finales keeps F unrounded; only the sheet cell goes through toPrecision.
        result.finales.insert(a.id, F);
        sumF += F;
    }

    // The footer row follows the last student directly; with no students it sits at H + 6.
    const int fr = H + 6 + N;
    s.merge({fr, 1, fr, 2},
            mode == DetailMode::detallado ? QStringLiteral("EVIDENCIAS")
                                          : QStringLiteral("RESUMEN DE RASGOS"),
            st.boldCenter);
    s.setRowHeight(fr, mode == DetailMode::detallado ? 120 : 30);
    // L..M take the group label below; every other footer cell of the
    // traits is written here, once.
    auto footer = [&](int c, CellValue v, const CellStyle& style) {
        if (c >= L && c <= M)
            return;
        s.write(fr, c, std::move(v), style);
    };
    for (const TraitLayout& t : traits) {
        for (int k = 0; k < t.activityCols; ++k) {
            // Placeholder columns with no evidence get an empty cell in the bordered style.
            if (k < t.actividades.size())
                footer(t.firstCol + k, t.actividades.at(k)->nombre.toUpper(),
                       st.dataCenter.rotated(90).wrapped());
            else
                footer(t.firstCol + k, std::monostate{}, st.dataCenter);
        }
        footer(t.promCol, std::monostate{}, st.dataCenter);
        if (t.calfCol)
            footer(t.calfCol, std::monostate{}, st.dataCenter);
    }
    s.mergeOrWrite({fr, L, fr, M}, QStringLiteral("PROMEDIO GRUPAL  "), st.summaryLabel);
    // Group mean of the unrounded finals over all students; 0 when there are none.
    result.groupMean = N > 0 ? sumF / N : 0.0;
    s.write(fr, J, toPrecision(result.groupMean), st.summaryVal);

    // The weight box has one row per trait from row 2, in trait order, coloured like the trait's
    // header band. The weight cell shows porcentaje as a number followed by %, e.g. 35 becomes
    // "35%".
    for (int i = 0; i < T; ++i) {
        const TraitLayout& t = traits.at(i);
        s.mergeOrWrite({2 + i, boxFirst, 2 + i, boxLast}, t.rasgo->nombre.toUpper(),
                       st.dataCenter.withBackground(kTraitColors[i % 6]));
        s.write(2 + i, boxValue, QString::number(t.rasgo->porcentaje) + QLatin1Char('%'),
                st.dataCenter.withBackground(0xD9D9D9));
    }
    const CellStyle totalStyle = st.boldCenter.withBackground(0xCC99FF).withFont(0xFFFFFF);
    // The total row at 2 + T holds the fixed text 100%, not a sum of the rows above.
    s.mergeOrWrite({2 + T, boxFirst, 2 + T, boxLast}, QStringLiteral("PORCENTAJE TOTAL"), totalStyle);
    s.write(2 + T, boxValue, QStringLiteral("100%"), totalStyle);
    return result;
}

// Summary sheet. A box at columns 6–8 beside the metadata lists each field's group mean. Below it,
// a table holds one column per field with each student's final, plus a PROMEDIO column with their
// mean. Field order and colours follow fields.
void buildPorCampos(WorkbookModel& wb, const RegistroDatos& d, const QList<FieldResult>& fields) {
    SheetModel& s = wb.addSheet(QStringLiteral("POR CAMPOS"));
    s.setLandscape(true);
    s.setTabColor(0x343A40);
    const QString sfx = QStringLiteral("summary");
    CellStyle dataCenter = bordered(QStringLiteral("dataCenter_summary"), HAlign::center);
    dataCenter.borderColor = 0x000000;
    const CellStyle dataLeft = bordered(QStringLiteral("dataLeft_summary"), HAlign::left);
    auto greyBorder = [](CellStyle st) {
        st.borderColor = 0xD0D5DD;
        return st;
    };
    const CellStyle headerDark =
        greyBorder(bordered(QStringLiteral("headerDark_summary"), HAlign::center, true)
                       .withBackground(0x343A40)
                       .withFont(0xFFFFFF));
    const CellStyle boxLabel =
        greyBorder(bordered(QStringLiteral("summaryBoxLabel_summary"), HAlign::left, true)).wrapped();
    const CellStyle boxVal =
        greyBorder(bordered(QStringLiteral("summaryBoxVal_summary"), HAlign::center, true));
    const CellStyle bottomLabel = greyBorder(
        bordered(QStringLiteral("bottomTotalLabel_summary"), HAlign::left, true).withBackground(0xE9ECEF));
    const CellStyle bottomVal = greyBorder(
        bordered(QStringLiteral("bottomTotalVal_summary"), HAlign::center, true).withBackground(0xE9ECEF));
    const FieldStyles meta = fieldStyles(sfx);

    const int F = int(fields.size());
    // P is the PROMEDIO column, right after the field columns 3 .. F + 2; with three fields P = 6.
    const int P = F + 3;
    // Metadata values span columns 3–5, leaving 6–8 for the box.
    writeMetadata(s, meta, 2, QStringLiteral("  ESCUELA"), d.escuela, 5);
    writeMetadata(s, meta, 3, QStringLiteral("  DOCENTE"), d.maestro, 5);
    writeMetadata(s, meta, 4, QStringLiteral("  GRUPO"), d.grupoNombre, 5);

    double sumMeans = 0.0;
    for (int i = 0; i < F; ++i) {
        const FieldResult& f = fields.at(i);
        s.merge({2 + i, 6, 2 + i, 7}, QStringLiteral("  ") + f.sheetName,
                boxLabel.withBackground(f.tabColor));
        s.write(2 + i, 8, toPrecision(f.groupMean), boxVal.withBackground(f.tabColor));
        sumMeans += f.groupMean;
    }
    // The overall figure is the mean of the field group means; 0 with no fields.
    const double meanOfMeans = F > 0 ? sumMeans / F : 0.0;
    s.merge({2 + F, 6, 2 + F, 7}, QStringLiteral("  PROMEDIO GENERAL GRUPAL"), bottomLabel);
    s.write(2 + F, 8, toPrecision(meanOfMeans), bottomVal);

    s.setColumnWidth(1, 40);
    s.setColumnWidth(2, 280);
    s.setColumnWidth(6, 100);
    s.setColumnWidth(7, 150);
    s.setColumnWidth(8, 80);
    // P is 6 only with three fields. PROMEDIO then shares column 6 with the box labels and keeps
    // their width of 100.
    s.setColumnWidth(P, P == 6 ? 100 : 80);
    // These calls come after the box widths. With four or more fields, the field columns reach
    // column 6 and beyond.
    for (int i = 0; i < F; ++i)
        s.setColumnWidth(3 + i, 110);

    // More than six fields would run the box into the table header: the
    // table then starts one row below the box's total row.
    const int hr = std::max(9, 2 + F + 1);
    s.write(hr, 1, QStringLiteral("N°"), headerDark);
    s.write(hr, 2, QStringLiteral("NOMBRE"), headerDark);
    for (int i = 0; i < F; ++i) {
        // Each field header gets a style name of its own by index, because its background is that
        // field's tab colour.
        CellStyle fh = greyBorder(bordered(QStringLiteral("fieldHeader_") + QString::number(i) +
                                               QStringLiteral("_summary"),
                                           HAlign::center, true))
                           .withBackground(fields.at(i).tabColor)
                           .withFont(0x000000)
                           .wrapped();
        s.write(hr, 3 + i, fields.at(i).sheetName, fh);
    }
    s.write(hr, P, QStringLiteral("PROMEDIO"), headerDark);

    const int N = int(d.alumnos.size());
    for (int k = 0; k < N; ++k) {
        const Alumno& a = d.alumnos.at(k);
        const int row = hr + 1 + k;
        s.write(row, 1, double(k + 1), dataCenter.withBackground(0xDEEBF7));
        s.write(row, 2, applyNameFormat(a.nombreCompleto(), d.formatoEvaluacion),
                dataLeft.withBackground(0xDEEBF7));
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < F; ++i) {
            // A student missing from a field's finales shows "-" and is left out of their average.
            // The average is 0 when no field has them.
            const auto it = fields.at(i).finales.constFind(a.id);
            if (it == fields.at(i).finales.constEnd()) {
                s.write(row, 3 + i, QStringLiteral("-"), dataCenter);
            } else {
                s.write(row, 3 + i, toPrecision(*it), dataCenter);
                sum += *it;
                ++count;
            }
        }
        s.write(row, P, toPrecision(count > 0 ? sum / count : 0.0), dataCenter);
    }
    // The bottom row repeats each field's group mean, and the overall mean under PROMEDIO.
    const int last = hr + 1 + N;
    s.merge({last, 1, last, 2}, QStringLiteral("  PROMEDIO GRUPAL"), bottomLabel);
    for (int i = 0; i < F; ++i)
        s.write(last, 3 + i, toPrecision(fields.at(i).groupMean), bottomVal);
    s.write(last, P, toPrecision(meanOfMeans), bottomVal);
}

} // namespace

// Keys join evidence id and student id with '|'. For a repeated pair, the first grade in list
// order is kept and later ones are ignored.
GradeIndex::GradeIndex(const QList<Calificacion>& list) {
    for (const Calificacion& c : list) {
        const QString key = c.evidenciaId + QLatin1Char('|') + c.alumnoId;
        if (!m_values.contains(key))
            m_values.insert(key, c.valor);
    }
}

// A missing grade comes back as nullopt, which stays distinct from a grade of 0.
std::optional<double> GradeIndex::of(const QString& evidenciaId, const QString& alumnoId) const {
    const auto it = m_values.constFind(evidenciaId + QLatin1Char('|') + alumnoId);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

// compacto wins even when resumen is set. Otherwise resumen or "resumido" give resumido, and any
// other text, empty included, gives detallado.
DetailMode detailModeOf(const QString& nivelDetalle, bool resumen) {
    if (nivelDetalle == QLatin1String("compacto"))
        return DetailMode::compacto;
    if (resumen || nivelDetalle == QLatin1String("resumido"))
        return DetailMode::resumido;
    return DetailMode::detallado;
}

// Three known fields map to fixed short names by keyword, checked in this order on the trimmed
// upper-cased text. ÉTICA matches with or without the accent. Any other name is cleaned, trimmed
// and cut to 28 characters.
QString getShortenedCampoName(const QString& campo) {
    const QString t = campo.trimmed().toUpper();
    if (t.contains(QLatin1String("SABERES Y PENSAMIENTO")))
        return QStringLiteral("SABERES Y PENSAMIENTO");
    if (t.contains(QStringLiteral("ÉTICA")) || t.contains(QLatin1String("ETICA")))
        return QStringLiteral("ÉTICA, NAT. Y SOCIEDADES");
    if (t.contains(QLatin1String("HUMANO")))
        return QStringLiteral("HUMANO Y COMUNITARIO");
    // Control characters go before the cut, so they take none of the 28.
    QString cleaned;
    for (const QChar c : withoutControlCharacters(t))
        if (!QStringView(u"\\/:*?[]").contains(c))
            cleaned += c;
    // Trimming after the removal drops any spaces left at either end once characters are taken
    // out.
    cleaned = cleaned.trimmed();
    // 28 characters, not 28 UTF-16 units.
    qsizetype units = 0;
    // A surrogate pair counts as one of the 28 characters and keeps both its units. A high
    // surrogate with nothing after it counts as a single unit.
    for (int chars = 0; units < cleaned.size() && chars < 28; ++chars)
        units += cleaned.at(units).isHighSurrogate() && units + 1 < cleaned.size() ? 2 : 1;
    return cleaned.left(units);
}

// Campos are taken in order of first appearance among the traits, each only once. That order fixes
// sheet order, positions and tab colours. With no traits, no sheets are added at all, POR CAMPOS
// included.
void buildEvaluacionSheets(WorkbookModel& workbook, const RegistroDatos& datos, const QStringList& reserved) {
    QStringList campos;
    for (const RasgoEvaluacion& r : datos.rasgos)
        if (!campos.contains(r.campoFormativo))
            campos.append(r.campoFormativo);
    if (campos.isEmpty())
        return;
    const DetailMode mode = detailModeOf(datos.nivelDetalle, datos.resumen);
    // One index, built from every grade, is shared by all field sheets.
    const GradeIndex grades(datos.calificaciones);
    QList<FieldResult> results;
    for (int i = 0; i < campos.size(); ++i)
        results.append(buildFieldSheet(workbook, datos, campos.at(i), i, mode, grades, reserved));
    buildPorCampos(workbook, datos, results);
}

} // namespace exportacion
