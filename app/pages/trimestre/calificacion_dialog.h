#pragma once

#include "pages/trimestre/form_dialog.h"

#include <optional>

class OutlinedTextField;

// "Registrar Calificación": one student's grade on one activity. The field
// takes any text (the rule that reads it gives the red message); Enter
// saves as "Guardar" does.
class CalificacionDialog : public FormDialog {
    Q_OBJECT
public:
    CalificacionDialog(const QString& alumno, const QString& actividad, std::optional<double> calificacion,
                       QWidget* parent = nullptr);
    QString texto() const;
    OutlinedTextField* calificacionField() const { return m_field; }

private:
    OutlinedTextField* m_field;
};
