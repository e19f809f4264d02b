#pragma once

#include "pages/trimestre/form_dialog.h"

class OutlinedTextField;

// The traits tab's two dialogs: "Nuevo Rasgo de Evaluación" (empty) and
// "Editar Rasgo de Evaluación" (prefilled), a name and a weight in percent.
class TrimestreRasgoDialog : public FormDialog {
    Q_OBJECT
public:
    enum class Modo { nuevo, editar };

    TrimestreRasgoDialog(Modo modo, const QColor& color, const QString& nombre = {}, int porcentaje = 0,
                QWidget* parent = nullptr);
    Modo modo() const { return m_modo; }
    QString nombre() const;
    QString porcentaje() const;
    OutlinedTextField* nombreField() const { return m_nombre; }
    OutlinedTextField* porcentajeField() const { return m_porcentaje; }

private:
    Modo m_modo;
    OutlinedTextField* m_nombre;
    OutlinedTextField* m_porcentaje;
};
