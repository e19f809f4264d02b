/*
 * Builds the grade-entry form on FormDialog's frame: the student's name on one cut line, the
 * activity wrapped beneath it, and one text field. texto() hands that text back raw to whoever
 * handles confirmar(), so this dialog does no parsing or range check; an existing grade is only
 * pre-filled.
 */
#include "pages/trimestre/calificacion_dialog.h"

#include "pages/trimestre/trimestre_look.h"
#include "utils/promedios.h"
#include "widgets/eliding_label.h"
#include "widgets/material_colors.h"
#include "widgets/outlined_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;

CalificacionDialog::CalificacionDialog(const QString& alumno, const QString& actividad,
                                       std::optional<double> calificacion, QWidget* parent)
    : FormDialog(QStringLiteral("edit_note"), QColor::fromRgba(0xFF7E1530), QStringLiteral("Registrar Calificación"),
                 QStringLiteral("Guardar"), QColor::fromRgba(0xFF7E1530), parent) {
    setObjectName(QStringLiteral("calificacionDialog"));
    // One line, cut to the dialog's width: a long name without a space to
    // break at would otherwise widen the dialog past the window.
    auto* nombre = new ElidingLabel(alumno, 16, QFont::Bold, QColor(grey900), this);
    nombre->setObjectName(QStringLiteral("calificacionAlumno"));
    nombre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    content()->addWidget(nombre);
    // Wraps, unlike the name above, so a long activity name makes the dialog taller rather than
    // wider.
    QLabel* act = Look::label(QStringLiteral("Actividad: ") + actividad, 14, QFont::Normal, QColor(grey600), this);
    act->setObjectName(QStringLiteral("calificacionActividad"));
    act->setWordWrap(true);
    content()->addWidget(act);
    m_field = new OutlinedTextField(QStringLiteral("Calificación (0 - 10)"), this);
    m_field->setObjectName(QStringLiteral("calificacionField"));
    m_field->setHint(QStringLiteral("Ej: 8.5"));
    // Only a hint to on-screen keyboards; the field still accepts any text.
    m_field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // With no grade the field stays empty and its hint shows; an existing grade goes in through
    // Promedios::textoParaEditar.
    if (calificacion)
        m_field->setText(Promedios::textoParaEditar(*calificacion));
    content()->addWidget(m_field);
    // The line edit gets focus so the grade can be typed at once and saved with Enter.
    m_field->lineEdit()->setFocus();
}

QString CalificacionDialog::texto() const {
    return m_field->text();
}
