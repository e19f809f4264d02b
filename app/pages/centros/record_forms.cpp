/*
 * Provides a shared form page and three forms built on it: one for a school, one for a group and
 * one for a student. Each form's constructor adds its fields through the add helpers, which record
 * every field in one list used both for validation and for lookup by name. A click on save runs
 * guardar: it validates every field, marks the button busy, lets it paint, then calls the
 * subclass's write through runWrite and emits saved with the message that write returned. Each
 * write builds the record with CentrosLogic from the field values and a newly drawn uuid, then
 * updates it in the store in edit mode or adds it otherwise. openRecordForm wraps a form in a
 * dialog that deletes itself, closes it on saved and shows the message on the opener while the
 * opener still exists.
 */
#include "pages/centros/record_forms.h"

#include "widgets/modal_barrier.h"

#include "pages/centros/centros_logic.h"
#include "providers/alumno_provider.h"
#include "providers/app_stores.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "services/platform.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_keys.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_area.h"
#include "widgets/outlined_text_field.h"
#include "widgets/paint_first.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace Logic = CentrosLogic;

namespace {

// Adapts a check that takes a string into a Validator by converting the field's QVariant to text;
// the check's QString result is returned unchanged.
Validator textCheck(QString (*check)(const QString&)) {
    return [check](const QVariant& value) { return check(value.toString()); };
}

// For dropdowns, the variant is passed to the check as it is, without converting it to text first.
Validator choiceCheck(QString (*check)(const QVariant&)) {
    return [check](const QVariant& value) { return check(value); };
}

} // namespace

// The layout is an app bar above a scroll area. The scrolled body holds the field column, then the
// save button, then a stretch that keeps everything at the top.
RecordFormPage::RecordFormPage(const QString& title, bool editMode, QWidget* parent)
    : QWidget(parent), m_editMode(editMode) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("RecordFormPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(title, this);
    column->addWidget(m_bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    body->setStyleSheet(QStringLiteral("QWidget#formBody { background: white; }"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    bodyColumn->setSpacing(16);
    // Fields live in their own inner layout, so a field added at any time still lands above the
    // save button.
    m_fields = new QVBoxLayout;
    m_fields->setSpacing(16);
    bodyColumn->addLayout(m_fields);
    bodyColumn->addSpacing(8);
    m_save = new BusyButton(QStringLiteral("Guardar"), body);
    m_save->setObjectName(QStringLiteral("guardarButton"));
    m_save->setMinimumHeight(50);
    QFont big = m_save->font();
    big.setPixelSize(18);
    big.setBold(true);
    m_save->setFont(big);
    m_save->setStyleSheet(QStringLiteral("QPushButton { border-radius: 8px; font-size: 18px; font-weight: 700; }"));
    connect(m_save, &QPushButton::clicked, this, &RecordFormPage::guardar);
    bodyColumn->addWidget(m_save);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
}

// A linear search by object name that returns the first match, or nullptr when no field has that
// name. Names are the ones given to the add helpers.
OutlinedField* RecordFormPage::field(const QString& name) const {
    for (OutlinedField* f : m_all)
        if (f->objectName() == name)
            return f;
    return nullptr;
}

OutlinedTextField* RecordFormPage::addText(const QString& name, const QString& label, const QString& icon,
                                           const QString& hint) {
    auto* f = new OutlinedTextField(label, this);
    f->setObjectName(name);
    f->setPrefixIcon(icon);
    // An empty hint is not applied, so fields added without one keep the field's default.
    if (!hint.isEmpty())
        f->setHint(hint);
    m_all.append(f);
    m_fields->addWidget(f);
    return f;
}

OutlinedDropdown* RecordFormPage::addDropdown(const QString& name, const QString& label, const QString& icon) {
    auto* f = new OutlinedDropdown(label, this);
    f->setObjectName(name);
    f->setPrefixIcon(icon);
    m_all.append(f);
    m_fields->addWidget(f);
    return f;
}

OutlinedTextArea* RecordFormPage::addTextArea(const QString& name, const QString& label,
                                              const QString& icon) {
    auto* f = new OutlinedTextArea(label, 2, this);
    f->setObjectName(name);
    f->setPrefixIcon(icon);
    m_all.append(f);
    m_fields->addWidget(f);
    return f;
}

// Takes both fields out of the column and puts them back side by side in a new row appended at the
// end of m_fields. This keeps their place only if they were the last two added. In the school
// form, sector and zona are added third and fourth and paired at once, so their row sits before
// comunidad. The widgets stay children of the page, and m_all is not touched.
void RecordFormPage::addPair(OutlinedField* left, OutlinedField* right) {
    m_fields->removeWidget(left);
    m_fields->removeWidget(right);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    m_fields->addLayout(row);
}

// Returns the text when the user edited the field or a stored value exists; otherwise it returns
// nullopt. In add mode an untouched optional field gives nullopt. In edit mode a field with a
// stored value always gives its text, so an emptied field gives an empty string. An untouched
// field whose stored value is nullopt stays nullopt.
std::optional<QString> RecordFormPage::typed(const OutlinedTextField* field, const std::optional<QString>& stored) {
    if (field->wasEdited() || stored)
        return field->text();
    return std::nullopt;
}

std::optional<QString> RecordFormPage::typed(const OutlinedTextArea* field,
                                             const std::optional<QString>& stored) {
    if (field->wasEdited() || stored)
        return field->text();
    return std::nullopt;
}

void RecordFormPage::guardar() {
    // m_saving blocks a second click or Enter press while a write is pending. A failed validation
    // returns before any state is changed.
    if (m_saving)
        return;
    if (!OutlinedField::validateAll(m_all))
        return;
    m_saving = true;
    m_save->setBusy(true);
    // The store writes synchronously: the busy button goes on the screen first.
    PaintFirst::runAfterBusyPaint(m_save, [this] { runWrite(); });
}

// Both outcomes clear m_saving and the busy state. On an exception, saved is not emitted, so the
// dialog stays open with the user's input and a generic message bar.
void RecordFormPage::runWrite() {
    QString message;
    try {
        message = write();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Record form not saved:" << QString::fromUtf8(e.what());
        m_saving = false;
        m_save->setBusy(false);
        showMessageBar(this, QStringLiteral("No se pudo guardar."));
        return;
    }
    m_saving = false;
    m_save->setBusy(false);
    emit saved(message);
}

// --- School.

AddCentroTrabajoPage::AddCentroTrabajoPage(std::optional<CentroTrabajo> centro, QWidget* parent)
    : RecordFormPage(centro ? QStringLiteral("Editar Escuela") : QStringLiteral("Agregar Escuela"),
                     centro.has_value(), parent),
      m_centro(std::move(centro)) {
    setObjectName(QStringLiteral("addCentroTrabajoPage"));
    m_nombre = addText(QStringLiteral("nombre"), QStringLiteral("Nombre de la escuela *"), QStringLiteral("school"),
                       QStringLiteral("Ej. Primaria Centenario"));
    m_nombre->addValidator(textCheck(&Logic::checkNombreEscuela));
    m_clave = addText(QStringLiteral("clave"), QStringLiteral("Clave de la escuela (Opcional)"),
                      QStringLiteral("badge"), QStringLiteral("Ej. 00DPR0000X"));
    m_clave->addValidator(textCheck(&Logic::checkClave));
    m_sector = addText(QStringLiteral("sector"), QStringLiteral("Sector (Opcional)"), QStringLiteral("map"));
    m_zona = addText(QStringLiteral("zona"), QStringLiteral("Zona (Opcional)"), QStringLiteral("location_on"));
    addPair(m_sector, m_zona);
    m_comunidad =
        addText(QStringLiteral("comunidad"), QStringLiteral("Comunidad (Opcional)"), QStringLiteral("home_work"));
    if (m_centro) {
        m_nombre->setText(m_centro->nombre);
        m_clave->setText(m_centro->clave.value_or(QString()));
        m_sector->setText(m_centro->sector.value_or(QString()));
        m_zona->setText(m_centro->zona.value_or(QString()));
        m_comunidad->setText(m_centro->comunidad.value_or(QString()));
    }
}

// The form's school is copied as the stored baseline. Each text goes through typed, so untouched
// optional fields stay nullopt.
QString AddCentroTrabajoPage::write() {
    const std::optional<CentroTrabajo> stored = m_centro;
    Logic::CentroFields fields;
    fields.nombre = typed(m_nombre, stored ? std::optional<QString>(stored->nombre) : std::nullopt);
    fields.clave = typed(m_clave, stored ? stored->clave : std::nullopt);
    fields.sector = typed(m_sector, stored ? stored->sector : std::nullopt);
    fields.zona = typed(m_zona, stored ? stored->zona : std::nullopt);
    fields.comunidad = typed(m_comunidad, stored ? stored->comunidad : std::nullopt);
    // A new uuid is drawn on every write, including in edit mode. buildCentro receives both it and
    // m_centro.
    const CentroTrabajo centro = Logic::buildCentro(m_centro, fields, Platform::random().uuid());
    CentroTrabajoProvider& store = AppStores::current().centros();
    // Edit mode is fixed by the constructor from whether a school was given, so replacing m_centro
    // below never changes the mode. Keeping the saved school makes a second save from this form
    // start from what was just written.
    if (isEditMode()) {
        store.updateCentro(centro);
        m_centro = centro;
        return QStringLiteral("Escuela actualizada");
    }
    store.addCentro(centro);
    return QStringLiteral("Escuela registrada correctamente");
}

// --- Group.

AddGrupoPage::AddGrupoPage(QString centroTrabajoId, std::optional<Grupo> grupo, QWidget* parent)
    : RecordFormPage(grupo ? QStringLiteral("Editar Grupo") : QStringLiteral("Agregar Grupo"), grupo.has_value(),
                     parent),
      m_centroTrabajoId(std::move(centroTrabajoId)), m_grupo(std::move(grupo)) {
    setObjectName(QStringLiteral("addGrupoPage"));
    m_grado = addDropdown(QStringLiteral("grado"), QStringLiteral("Grado *"), QStringLiteral("school"));
    m_grado->addItems(Logic::grados());
    m_grado->addValidator(choiceCheck(&Logic::checkGrado));
    m_letra = addText(QStringLiteral("grupoLetra"), QStringLiteral("Grupo (Ej. A, B) *"), QStringLiteral("groups"));
    m_letra->addValidator(textCheck(&Logic::checkGrupoLetra));
    m_ciclo = addDropdown(QStringLiteral("cicloEscolar"), QStringLiteral("Ciclo escolar *"),
                          QStringLiteral("calendar_today"));
    m_ciclo->addItems(Logic::ciclosEscolares());
    m_ciclo->addValidator(choiceCheck(&Logic::checkCiclo));
    // In edit mode, the fields are prefilled from the stored group.
    if (m_grupo) {
        m_grado->setValue(m_grupo->grado);
        m_letra->setText(m_grupo->grupoLetra);
        m_ciclo->setValue(m_grupo->cicloEscolar);
    }
}

// Grade and school year are read straight from their dropdowns; only the group letter goes through
// typed.
QString AddGrupoPage::write() {
    Logic::GrupoFields fields;
    fields.grado = m_grado->value();
    fields.grupoLetra = typed(m_letra, m_grupo ? std::optional<QString>(m_grupo->grupoLetra) : std::nullopt);
    fields.cicloEscolar = m_ciclo->value();
    const Grupo grupo = Logic::buildGrupo(m_grupo, m_centroTrabajoId, fields, Platform::random().uuid());
    GrupoProvider& store = AppStores::current().grupos();
    if (isEditMode()) {
        store.updateGrupo(grupo);
        m_grupo = grupo;
        return QStringLiteral("Grupo actualizado");
    }
    store.addGrupo(grupo);
    return QStringLiteral("Grupo registrado correctamente");
}

// --- Student.

AddAlumnoPage::AddAlumnoPage(QString grupoId, std::optional<Alumno> alumno, QWidget* parent)
    : RecordFormPage(alumno ? QStringLiteral("Editar Alumno") : QStringLiteral("Agregar Alumno"), alumno.has_value(),
                     parent),
      m_grupoId(std::move(grupoId)), m_alumno(std::move(alumno)) {
    setObjectName(QStringLiteral("addAlumnoPage"));
    m_matricula =
        addText(QStringLiteral("matricula"), QStringLiteral("Matrícula (Opcional)"), QStringLiteral("badge"));
    m_nombres = addText(QStringLiteral("nombres"), QStringLiteral("Nombre(s) *"), QStringLiteral("person"));
    m_nombres->addValidator(textCheck(&Logic::checkNombres));
    m_paterno = addText(QStringLiteral("apellidoPaterno"), QStringLiteral("Apellido Paterno *"),
                        QStringLiteral("person_outline"));
    m_paterno->addValidator(textCheck(&Logic::checkApellidoPaterno));
    m_materno = addText(QStringLiteral("apellidoMaterno"), QStringLiteral("Apellido Materno (Opcional)"),
                        QStringLiteral("person_outline"));
    m_genero = addDropdown(QStringLiteral("genero"), QStringLiteral("Género *"), QStringLiteral("wc"));
    m_genero->addItems(Logic::generos());
    m_genero->addValidator(choiceCheck(&Logic::checkGenero));
    m_edad = addDropdown(QStringLiteral("edad"), QStringLiteral("Edad (Opcional)"), QStringLiteral("cake"));
    // Each age is shown as text from edadTexto, while the int itself is kept as the item's value.
    for (int edad : Logic::edades())
        m_edad->addItem(Logic::edadTexto(edad), edad);
    m_observaciones = addTextArea(QStringLiteral("observaciones"), QStringLiteral("Observaciones (Opcional)"),
                                  QStringLiteral("notes"));
    if (m_alumno) {
        m_matricula->setText(m_alumno->matricula.value_or(QString()));
        m_nombres->setText(m_alumno->nombres);
        m_paterno->setText(m_alumno->apellidoPaterno);
        m_materno->setText(m_alumno->apellidoMaterno.value_or(QString()));
        m_genero->setValue(m_alumno->genero);
        // Age is optional; when the stored student has none, the dropdown is left as it was built.
        if (m_alumno->edad)
            m_edad->setValue(*m_alumno->edad);
        m_observaciones->setText(m_alumno->observaciones.value_or(QString()));
    }
}

QString AddAlumnoPage::write() {
    // Unlike the school form, stored is a reference to m_alumno itself. All of its reads happen
    // before m_alumno is reassigned below.
    const std::optional<Alumno>& stored = m_alumno;
    Logic::AlumnoFields fields;
    fields.matricula = typed(m_matricula, stored ? stored->matricula : std::nullopt);
    fields.nombres = typed(m_nombres, stored ? std::optional<QString>(stored->nombres) : std::nullopt);
    fields.apellidoPaterno =
        typed(m_paterno, stored ? std::optional<QString>(stored->apellidoPaterno) : std::nullopt);
    fields.apellidoMaterno = typed(m_materno, stored ? stored->apellidoMaterno : std::nullopt);
    fields.observaciones = typed(m_observaciones, stored ? stored->observaciones : std::nullopt);
    fields.genero = m_genero->value();
    fields.edad = m_edad->value();
    const Alumno alumno = Logic::buildAlumno(m_alumno, m_grupoId, fields, Platform::random().uuid());
    AlumnoProvider& store = AppStores::current().alumnos();
    if (isEditMode()) {
        store.updateAlumno(alumno);
        m_alumno = alumno;
        return QStringLiteral("Alumno actualizado");
    }
    store.addAlumno(alumno);
    return QStringLiteral("Alumno matriculado correctamente");
}

QDialog* openRecordForm(QWidget* opener, RecordFormPage* form) {
    // The dialog is parented to the opener's top-level window, or to nothing when there is no
    // opener. WA_DeleteOnClose frees it, and the form reparented into it, once it closes.
    auto* dialog = new QDialog(opener ? opener->window() : nullptr);
    ModalBarrier::install(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("recordFormDialog"));
    // The window title is taken from the form's app bar, so it reads "Agregar …" or "Editar …" to
    // match the mode.
    dialog->setWindowTitle(form->appBar()->title());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(dialog);
    layout->addWidget(form);
    dialog->resize(RecordFormPage::dialogWidth, RecordFormPage::dialogHeight);
    // Enter in a field saves, with the form's checks.
    DialogKeys::enterPresses(dialog, form->saveButton());
    // A QPointer is used because the opener may be destroyed while the dialog is open. The message
    // bar is shown only if the opener still exists when saved arrives.
    QPointer<QWidget> context(opener);
    QObject::connect(form, &RecordFormPage::saved, dialog, [dialog, context](const QString& message) {
        // accept closes the dialog; because WA_DeleteOnClose is set, that also deletes it. The
        // lambda reads only the captured context after this call.
        dialog->accept();
        if (context)
            showMessageBar(context, message);
    });
    // open() shows the dialog as window-modal and returns at once, so the caller gets the dialog
    // while it is still on screen.
    dialog->open();
    return dialog;
}
