/*
 * Builds the trimester's activity dialogs: a notice shown when a field has no active trait, and
 * two FormDialog forms whose values the opener reads back through nombre(), rasgoId() and fecha().
 * The notice's only button accepts it and then emits configurarRasgos. The new-activity form keeps
 * its chosen date in m_fecha and shows it as numeric text in a read-only field. Clicks on that
 * field pass through eventFilter to the date picker, whose answer comes back through setFecha.
 */
#include "pages/trimestre/actividad_dialogs.h"

#include "widgets/modal_barrier.h"

#include "pages/trimestre/trimestre_logic.h"
#include "pages/trimestre/trimestre_look.h"
#include "utils/fecha_texto.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/dialog_keys.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;

SinRasgosDialog::SinRasgosDialog(const QString& campo, QWidget* parent) : QDialog(parent) {
    ModalBarrier::install(this);
    setObjectName(QStringLiteral("sinRasgosDialog"));
    // Closing the dialog also deletes it, so an opener must not keep its pointer after the dialog
    // has finished.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Sin Rasgos de Evaluación"));
    setMinimumWidth(420);
    setMaximumWidth(520);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new IconLabel(QStringLiteral("warning_amber"), 26, QColor(amber), this), 0, Qt::AlignVCenter);
    QLabel* title = Look::label(QStringLiteral("Sin Rasgos de Evaluación"), 20, QFont::Bold, QColor(grey900), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    heading->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(heading);
    QLabel* text = Look::label(TrimestreLogic::textoSinRasgos(campo), 14, QFont::Normal, QColor(grey800), this);
    text->setObjectName(QStringLiteral("sinRasgosText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_configurar = Look::filledButton(QStringLiteral("Configurar Rasgos"), Look::primary(), {}, this);
    m_configurar->setObjectName(QStringLiteral("configurarRasgosButton"));
    buttons->addWidget(m_configurar);
    column->addLayout(buttons);
    // The dialog is accepted before the signal is sent, so a receiver that opens the traits tab
    // does so after this modal notice has closed.
    connect(m_configurar, &QPushButton::clicked, this, [this] {
        accept();
        emit configurarRasgos();
    });
    DialogKeys::enterPresses(this, m_configurar);
}

NuevaActividadDialog::NuevaActividadDialog(const QString& campo, const QList<RasgoEvaluacion>& rasgos,
                                           const QDateTime& fecha, QWidget* parent)
    : FormDialog(QStringLiteral("assignment"), Look::campoColor(campo), QStringLiteral("Nueva Actividad / Evidencia"),
                 QStringLiteral("Crear Actividad"), Look::campoColor(campo), parent),
      m_fecha(fecha) {
    setObjectName(QStringLiteral("nuevaActividadDialog"));
    m_nombre = new OutlinedTextField(QStringLiteral("Nombre de la actividad"), this);
    m_nombre->setObjectName(QStringLiteral("nombreActividadField"));
    m_nombre->setHint(QStringLiteral("Ej: Tarea 1, Examen Parcial, Exposición..."));
    content()->addWidget(m_nombre);

    m_rasgo = new OutlinedDropdown(QStringLiteral("Ponderar bajo el Rasgo:"), this);
    m_rasgo->setObjectName(QStringLiteral("rasgoActividadField"));
    // Each item shows etiquetaRasgo's label and carries the trait id that rasgoId() reads back. A
    // trait is preselected only when the list has at least one.
    for (const RasgoEvaluacion& rasgo : rasgos)
        m_rasgo->addItem(TrimestreLogic::etiquetaRasgo(rasgo), rasgo.id);
    if (!rasgos.isEmpty())
        m_rasgo->setValue(rasgos.first().id);
    content()->addWidget(m_rasgo);

    m_fechaField = new OutlinedTextField(QStringLiteral("Fecha de la actividad"), this);
    m_fechaField->setObjectName(QStringLiteral("fechaActividadField"));
    m_fechaField->setPrefixIcon(QStringLiteral("calendar_today"));
    // The field is read-only, so its date changes only through the picker. The filter sits on both
    // the field and its inner line edit, because a click may land on either.
    m_fechaField->setReadOnly(true);
    m_fechaField->setText(FechaTexto::numerica(m_fecha.date()));
    m_fechaField->lineEdit()->setCursor(Qt::PointingHandCursor);
    m_fechaField->lineEdit()->installEventFilter(this);
    m_fechaField->installEventFilter(this);
    content()->addWidget(m_fechaField);

    // Focus starts in the name field, the first thing to fill.
    m_nombre->lineEdit()->setFocus();
}

QString NuevaActividadDialog::nombre() const {
    return m_nombre->text();
}

QString NuevaActividadDialog::rasgoId() const {
    return m_rasgo->value().toString();
}

void NuevaActividadDialog::setFecha(const QDate& fecha) {
    if (!fecha.isValid())
        return;
    // A picked date sets the time to midnight, so after a pick fecha() no longer holds the time
    // the dialog was opened.
    m_fecha = QDateTime(fecha, QTime(0, 0));
    m_fechaField->setText(FechaTexto::numerica(fecha));
}

bool NuevaActividadDialog::eventFilter(QObject* watched, QEvent* event) {
    // The picker opens on release, and the event is consumed there. While isBusy() the click
    // passes to FormDialog instead and no picker opens.
    if ((watched == m_fechaField || watched == m_fechaField->lineEdit()) &&
        event->type() == QEvent::MouseButtonRelease && !isBusy()) {
        openPicker();
        return true;
    }
    return FormDialog::eventFilter(watched, event);
}

void NuevaActividadDialog::openPicker() {
    // The picker cannot start outside its range; a date after it opens on
    // its last day.
    const QDate inicial = qBound(primeraFecha, m_fecha.date(), ultimaFecha);
    SpanishDatePickerDialog::pick(this, inicial, primeraFecha, ultimaFecha, this,
                                  [this](const QDate& picked) { setFecha(picked); });
}

RenombrarActividadDialog::RenombrarActividadDialog(const QString& nombre, QWidget* parent)
    : FormDialog(QStringLiteral("edit"), QColor(blue400), QStringLiteral("Renombrar Actividad"),
                 QStringLiteral("Guardar"), Look::primary(), parent) {
    setObjectName(QStringLiteral("renombrarActividadDialog"));
    m_nombre = new OutlinedTextField(QStringLiteral("Nombre de la actividad"), this);
    m_nombre->setObjectName(QStringLiteral("nombreActividadField"));
    m_nombre->setText(nombre);
    content()->addWidget(m_nombre);
    // Focus goes to the prefilled name, so typing edits the current name at once.
    m_nombre->lineEdit()->setFocus();
}

QString RenombrarActividadDialog::nombre() const {
    return m_nombre->text();
}
