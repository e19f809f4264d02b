#pragma once

#include "services/export/registro_datos.h"
#include "services/export/sheet_model.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace exportacion {

// The grade of the first record in the list for an activity and a student.
class GradeIndex {
public:
    explicit GradeIndex(const QList<Calificacion>& list);
    std::optional<double> of(const QString& evidenciaId, const QString& alumnoId) const;

private:
    QHash<QString, double> m_values;
};

// The student list, on the workbook's first sheet.
void buildAlumnosSheet(SheetModel& sheet, const RegistroDatos& datos);

// The attendance sheet: one block per month of the period with report days.
void buildAsistenciasSheet(SheetModel& sheet, const RegistroDatos& datos);

// The detail mode the evaluation sheets use.
enum class DetailMode { detallado, resumido, compacto };
DetailMode detailModeOf(const QString& nivelDetalle, bool resumen);

// A formative field's sheet name before it is made unique.
QString getShortenedCampoName(const QString& campo);

// One evaluation sheet per field the traits name, then "POR CAMPOS" when at
// least one was written. `reserved` holds sheet names that later sheets
// will take, so no field sheet takes one of them.
void buildEvaluacionSheets(WorkbookModel& workbook, const RegistroDatos& datos, const QStringList& reserved);

// The concentrate sheet "CONCENTRADO T<n>", the workbook's last.
void buildConcentradoSheet(WorkbookModel& workbook, const RegistroDatos& datos);

// The unweighted field mark of one student on the concentrate sheet: the
// mean of the trait means of the matching traits, each over the student's
// grades of 0 or more; -1 when no trait has one.
double calcularPromedioCampo(const RegistroDatos& datos, const GradeIndex& grades, const QString& alumnoId,
                             const QString& matchText);

// The mean of one student's grades on a trait's activities, by the rule the
// trimester screen uses (Promedios::mediaRasgo); none when none counts.
std::optional<double> traitMeanOf(const QList<const Evidencia*>& actividades, const GradeIndex& grades,
                                  const QString& alumnoId);

} // namespace exportacion
