/*
 * Builds the form for a new or an edited evaluation trait on top of FormDialog: a name field and a
 * percent field. Modo picks the dialog's icon, title, button text, field label and object name.
 * New mode shows example hints in empty fields, while edit mode fills them with the given name and
 * weight. nombre() and porcentaje() return the raw field text, and the caller parses it.
 */
#include "pages/trimestre/trimestre_rasgo_dialog.h"

#include "pages/trimestre/trimestre_look.h"
#include "widgets/material_colors.h"
#include "widgets/outlined_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;

namespace {

// A text field with "%" after the text.
class PorcentajeField : public OutlinedTextField {
public:
    PorcentajeField(const QString& label, QWidget* parent) : OutlinedTextField(label, parent) {
        // Adds a grey "%" label after the text.
        QLabel* suffix = Look::label(QStringLiteral("%"), 15, QFont::Normal, QColor(grey600), this);
        suffix->setObjectName(QStringLiteral("porcentajeSuffix"));
        addSuffix(suffix);
        // ImhDigitsOnly is only a hint to input methods, such as on-screen keyboards, so the text
        // can still contain other characters.
        lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    }
};

} // namespace

// nombre and porcentaje are used only in edit mode; in new mode the default 0 is never shown.
TrimestreRasgoDialog::TrimestreRasgoDialog(Modo modo, const QColor& color, const QString& nombre, int porcentaje, QWidget* parent)
    : FormDialog(modo == Modo::nuevo ? QStringLiteral("playlist_add") : QStringLiteral("edit"), color,
                 modo == Modo::nuevo ? QStringLiteral("Nuevo Rasgo de Evaluación")
                                     : QStringLiteral("Editar Rasgo de Evaluación"),
                 modo == Modo::nuevo ? QStringLiteral("Crear Rasgo") : QStringLiteral("Guardar Cambios"), color,
                 parent),
      m_modo(modo) {
    setObjectName(modo == Modo::nuevo ? QStringLiteral("nuevoRasgoDialog") : QStringLiteral("editarRasgoDialog"));
    m_nombre = new OutlinedTextField(QStringLiteral("Nombre del rasgo"), this);
    m_nombre->setObjectName(QStringLiteral("nombreRasgoField"));
    m_porcentaje = new PorcentajeField(modo == Modo::nuevo ? QStringLiteral("Porcentaje de ponderación (1-100)")
                                                           : QStringLiteral("Porcentaje de ponderación (%)"),
                                       this);
    m_porcentaje->setObjectName(QStringLiteral("porcentajeRasgoField"));
    if (modo == Modo::nuevo) {
        m_nombre->setHint(QStringLiteral("Ej: Tareas, Examen, Participación..."));
        m_porcentaje->setHint(QStringLiteral("Ej: 40"));
    } else {
        m_nombre->setText(nombre);
        // The weight is shown as plain digits, for example 40 becomes "40".
        m_porcentaje->setText(QString::number(porcentaje));
    }
    content()->addWidget(m_nombre);
    content()->addWidget(m_porcentaje);
    // The name field gets focus, so typing can start as soon as the dialog opens.
    m_nombre->lineEdit()->setFocus();
}

QString TrimestreRasgoDialog::nombre() const {
    return m_nombre->text();
}

QString TrimestreRasgoDialog::porcentaje() const {
    return m_porcentaje->text();
}
