/*
 * Builds the trimester summary sheet: a heading, one column per discipline grouped under four
 * formative fields, a row per student, column averages, the five best students and the pass and
 * fail shares. Each field's value for a student comes from calcularPromedioCampo, which selects
 * traits whose formative field contains the field's match text and averages their trait means from
 * traitMeanOf. A field's disciplines all show that one value, except the English column, which
 * takes the mean of the English traits.
 */
#include "services/export/name_format.h"
#include "services/export/sheet_builders.h"
#include "utils/promedios.h"

#include <algorithm>

namespace exportacion {

namespace {

struct Disciplina {
    QString nombre;
    bool ingles = false;
};

// match is compared, upper-cased, as a substring of each trait's upper-cased formative field.
struct CampoConcentrado {
    QString etiqueta;
    QRgb fondo;
    QRgb letra;
    QList<Disciplina> disciplinas;
    QString match;
};

const QList<CampoConcentrado>& camposConcentrado() {
    // Three, two, two and two disciplines make the nine columns 3 to 11 that the rest of the sheet
    // assumes.
    static const QList<CampoConcentrado> campos{
        {QStringLiteral("LENGUAJES"), 0xFF0000, 0xFFFFFF,
         {{QStringLiteral("ESPAÑOL")}, {QStringLiteral("ARTES")}, {QStringLiteral("INGLES"), true}},
         QStringLiteral("LENGUAJES")},
        {QStringLiteral("SABERES Y\nPENSAMIENTO CIENTÍFICO"), 0x00B0F0, 0x000000,
         {{QStringLiteral("QUIMICA")}, {QStringLiteral("MATEMAT.")}}, QStringLiteral("SABERES")},
        {QStringLiteral("ÉTICA, NATURALEZA\nY SOCIEDADES"), 0x92D050, 0x000000,
         {{QStringLiteral("HISTORIA")}, {QStringLiteral("F.C.E.")}}, QStringLiteral("TICA")},
        {QStringLiteral("DE LO HUMANO Y LO\nCOMUNITARIO"), 0x7030A0, 0xFFFFFF,
         {{QStringLiteral("TECNOLOGIA")}, {QStringLiteral("EDUC. FIS.")}}, QStringLiteral("HUMANO")},
    };
    return campos;
}

CellStyle concentradoStyle(const QString& name, HAlign h, bool bold = false) {
    CellStyle s;
    s.name = name + QStringLiteral("_concentrado");
    s.border = true;
    s.borderColor = 0x8F9CAE;
    s.halign = h;
    // A cell without horizontal alignment gets no vertical alignment either.
    s.valign = h == HAlign::none ? VAlign::none : VAlign::center;
    s.bold = bold;
    return s;
}

CellStyle withFormat(CellStyle s) {
    s.numFormat = QStringLiteral("0.0");
    return s;
}

} // namespace

std::optional<double> traitMeanOf(const QList<const Evidencia*>& actividades, const GradeIndex& grades,
                                   const QString& alumnoId) {
    // Activities without a grade for this student add nothing to the list.
    QList<double> values;
    for (const Evidencia* e : actividades) {
        if (const auto g = grades.of(e->id, alumnoId))
            values.append(*g);
    }
    // The trimester screen's rule: only grades of 0 or more count.
    return Promedios::mediaRasgo(values);
}

// The mean of the matching traits' means, or -1 when no matching trait has one; callers take a
// negative result as a blank cell.
double calcularPromedioCampo(const RegistroDatos& datos, const GradeIndex& grades, const QString& alumnoId,
                             const QString& matchText) {
    const QString match = matchText.toUpper();
    double sum = 0.0;
    int count = 0;
    for (const RasgoEvaluacion& r : datos.rasgos) {
        const QString campo = r.campoFormativo.toUpper();
        // English is matched as either spelling of the word, with or without the accent, and other
        // fields as a plain substring.
        const bool matches = match == QLatin1String("INGLES")
                                 ? campo.contains(QLatin1String("INGLES")) || campo.contains(QStringLiteral("INGLÉ"))
                                 : campo.contains(match);
        if (!matches)
            continue;
        // Activities belong to the trait through rasgoId; the list is rebuilt for every trait and
        // every student.
        QList<const Evidencia*> actividades;
        for (const Evidencia& e : datos.evidencias)
            if (e.rasgoId == r.id)
                actividades.append(&e);
        if (const auto mean = traitMeanOf(actividades, grades, alumnoId)) {
            sum += *mean;
            ++count;
        }
    }
    // Traits count equally however many activities they have: trait means 8.0 and 9.5 give 8.75.
    return count > 0 ? sum / count : -1.0;
}

void buildConcentradoSheet(WorkbookModel& workbook, const RegistroDatos& d) {
    SheetModel& s = workbook.addSheet(QStringLiteral("CONCENTRADO T") + QString::number(d.trimestre));
    s.setLandscape(true);
    s.setTabColor(0xFFFF00);

    const CellStyle borderAll = concentradoStyle(QStringLiteral("borderAll"), HAlign::none);
    const CellStyle dataCenter = withFormat(concentradoStyle(QStringLiteral("dataCenter"), HAlign::center));
    CellStyle dataCenterAlt = withFormat(concentradoStyle(QStringLiteral("dataCenterAlt"), HAlign::center)).withBackground(0xF5F7FA);
    const CellStyle dataLeft = concentradoStyle(QStringLiteral("dataLeft"), HAlign::left);
    const CellStyle dataLeftAlt = concentradoStyle(QStringLiteral("dataLeftAlt"), HAlign::left).withBackground(0xF5F7FA);
    const CellStyle anchor = concentradoStyle(QStringLiteral("colAnchorCenter"), HAlign::center).withBackground(0xEDF2F7);
    const CellStyle anchorAlt =
        concentradoStyle(QStringLiteral("colAnchorCenterAlt"), HAlign::center).withBackground(0xE2E8F0);
    const CellStyle boldCenter = withFormat(concentradoStyle(QStringLiteral("boldCenter"), HAlign::center, true));
    const CellStyle headerMeta =
        concentradoStyle(QStringLiteral("headerMetaStyle"), HAlign::center, true).withBackground(0xF8FAFC);
    const CellStyle accent =
        concentradoStyle(QStringLiteral("tableHeaderAccent"), HAlign::center, true).withBackground(0x2B4C7E).withFont(0xFFFFFF);
    const CellStyle subAccent =
        concentradoStyle(QStringLiteral("tableSubHeaderAccent"), HAlign::center, true).withBackground(0xE6EDF5);

    const QString quote = QStringLiteral("\"");
    // The group name is cut at its first " - ": "1º A - 2024-2025" becomes "1º A".
    const int sep = int(d.grupoNombre.indexOf(QLatin1String(" - ")));
    const QString grupo = (sep < 0 ? d.grupoNombre : d.grupoNombre.left(sep)).toUpper();
    const QStringList heading{
        QStringLiteral("SERVICIOS EDUCATIVOS DE ") + d.estado.toUpper() + QLatin1Char('.'),
        QStringLiteral("DEPARTAMENTO DE TELESECUNDARIAS."),
        QStringLiteral("ESCUELA TELESECUNDARIA ") + quote + d.escuela.toUpper() + quote + QStringLiteral("   ") +
            d.identificacionEscuela,
        QStringLiteral("CURSO ESCOLAR ") + d.cicloEscolar,
        QStringLiteral("CONCENTRADO DE CALIFICACIONES DEL GRUPO ") + quote + grupo + quote + QStringLiteral(" - ") +
            d.cicloEscolar + QStringLiteral("   DOCENTE: ") + d.maestro.toUpper(),
    };
    for (int i = 0; i < heading.size(); ++i)
        s.merge({2 + i, 1, 2 + i, 10}, heading.at(i), headerMeta);
    // The trimester banner fills column 11 beside the five heading rows.
    s.merge({2, 11, 6, 11}, trimestreOrdinal(d.trimestre) + QStringLiteral("\nTRIMESTRE"), accent.wrapped());

    s.setRowHeight(8, 40);
    s.setRowHeight(9, 25);
    s.merge({8, 1, 8, 2}, QStringLiteral("CAMPOS FORMATIVOS"), subAccent);
    int col = 3;
    // The fields take columns 3–5, 6–7, 8–9 and 10–11, one header cell per discipline beneath.
    for (const CampoConcentrado& c : camposConcentrado()) {
        const int n = int(c.disciplinas.size());
        s.mergeOrWrite({8, col, 8, col + n - 1}, c.etiqueta, boldCenter.withBackground(c.fondo).withFont(c.letra).wrapped());
        for (int k = 0; k < n; ++k) {
            s.write(9, col + k, c.disciplinas.at(k).nombre, subAccent);
            s.setColumnWidth(col + k, 80);
        }
        col += n;
    }
    s.write(9, 1, QStringLiteral("NO."), subAccent);
    s.write(9, 2, QStringLiteral("NOMBRE DEL ALUMNO"), subAccent);
    s.setColumnWidth(1, 40);
    s.setColumnWidth(2, 280);

    const GradeIndex grades(d.calificaciones);
    // One list per discipline column, indexed by column minus 3, for the averages row.
    QList<QList<double>> porDisciplina(9);
    struct Ranked {
        QString nombre;
        double media;
    };
    QList<Ranked> ranking;
    const int N = int(d.alumnos.size());
    for (int i = 0; i < N; ++i) {
        const Alumno& a = d.alumnos.at(i);
        const bool alt = i % 2 == 1;
        const int row = 10 + i;
        const QString nombre = applyNameFormat(a.nombreCompleto(), d.formatoEvaluacion);
        s.write(row, 1, double(i + 1), alt ? anchorAlt : anchor);
        s.write(row, 2, nombre, alt ? dataLeftAlt : dataLeft);
        double sum = 0.0;
        int count = 0;
        int c = 3;
        // The English mean is worked out once per student; every other column uses its field's
        // mean.
        const double W = calcularPromedioCampo(d, grades, a.id, QStringLiteral("INGLES"));
        for (const CampoConcentrado& campo : camposConcentrado()) {
            const double V = calcularPromedioCampo(d, grades, a.id, campo.match);
            for (const Disciplina& disc : campo.disciplinas) {
                // A field mean of 8.5 fills both its columns, so it counts twice in the student's
                // sum, while English gets its own value.
                const double value = disc.ingles ? W : V;
                if (value >= 0.0) {
                    s.write(row, c, toPrecision(value), alt ? dataCenterAlt : dataCenter);
                    porDisciplina[c - 3].append(value);
                    sum += value;
                    ++count;
                } else {
                    s.write(row, c, QString(), alt ? dataCenterAlt : dataCenter);
                }
                ++c;
            }
        }
        // The student's overall mean averages every filled column; a student with none gets 0.
        const double media = count > 0 ? sum / count : 0.0;
        // Students whose mean is not above 0 are left out of the ranking and of both shares.
        if (media > 0.0)
            ranking.append({nombre, media});
    }
    // Two empty bordered rows close the student table before the averages row.
    for (int r = 10 + N; r < 12 + N; ++r)
        for (int c = 1; c <= 11; ++c)
            s.write(r, c, std::monostate{}, borderAll);

    const int pr = 12 + N;
    const CellStyle yellow = boldCenter.withBackground(0xFFFF00);
    s.merge({pr, 1, pr, 2}, QStringLiteral("PROMEDIOS"), yellow);
    for (int k = 0; k < 9; ++k) {
        const QList<double>& list = porDisciplina.at(k);
        double sum = 0.0;
        for (double v : list)
            sum += v;
        const double mean = list.isEmpty() ? 0.0 : sum / list.size();
        // A column with no values, or a mean not above 0, shows a dash.
        if (list.isEmpty() || !(mean > 0.0))
            s.write(pr, 3 + k, QStringLiteral("-"), yellow);
        else
            s.write(pr, 3 + k, toPrecision(mean), yellow);
    }

    // The ranking and the approval table start two rows below the averages.
    const int hr = 14 + N;
    s.merge({hr, 2, hr, 3}, QStringLiteral("LUGARES DE APROVECHAMIENTO"), accent);
    s.merge({hr, 5, hr, 6}, QStringLiteral("ÍNDICES DE APROBACIÓN"), accent);
    s.write(hr + 1, 2, QStringLiteral("NOMBRE DEL ALUMNO"), subAccent);
    s.write(hr + 1, 3, QStringLiteral("PROMEDIO"), subAccent);
    s.write(hr + 1, 5, QStringLiteral("OPERACIÓN"), subAccent);
    s.write(hr + 1, 6, QStringLiteral("PORCENTAJE"), subAccent);

    // Equal means keep the list order.
    std::stable_sort(ranking.begin(), ranking.end(), [](const Ranked& a, const Ranked& b) { return a.media > b.media; });
    // At most five students are listed; fewer when fewer are ranked.
    for (int i = 0; i < std::min<int>(5, int(ranking.size())); ++i) {
        const bool alt = i % 2 == 1;
        s.write(hr + 2 + i, 2, ranking.at(i).nombre, alt ? dataLeftAlt : dataLeft);
        s.write(hr + 2 + i, 3, toPrecision(ranking.at(i).media), alt ? dataCenterAlt : dataCenter);
    }
    int aprobados = 0;
    for (const Ranked& r : ranking)
        if (r.media >= 6.0)
            ++aprobados;
    const int total = int(ranking.size());
    auto share = [total](int count) -> QString {
        // With 18 of 24 ranked students passing, approval is 75 and failure 25; with none ranked
        // both are 0.
        const double pct = total > 0 ? toPrecision(double(count) / total * 100.0) : 0.0;
        return Promedios::textoPorcentaje(pct);
    };
    s.write(hr + 2, 5, QStringLiteral("APROBACIÓN"), boldCenter);
    s.write(hr + 2, 6, share(aprobados), dataCenter);
    s.write(hr + 3, 5, QStringLiteral("REPROBACIÓN"), boldCenter);
    s.write(hr + 3, 6, share(total - aprobados), dataCenter);
}

} // namespace exportacion
