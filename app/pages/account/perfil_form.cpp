/*
 * Builds the profile form shared by the setup and edit screens as one column. The column holds the
 * two gender choices side by side, given names, both surnames side by side, the birth-date box and
 * the telephone. The constructor takes labels, radii, borders and rules from `m_kind`, and both
 * build helpers read it too. The initializer list sets it before either helper runs. The chosen
 * gender is kept in `m_genero` and mirrored onto both buttons by `chooseGenero`, while the birth
 * date lives only in the `DateField`. `values` and `setValues` convert between the widgets and a
 * `MaestroProfile`, carrying the birth date as ISO text. `m_locked` makes taps on the choices and
 * the date box do nothing.
 */
#include "perfil_form.h"

#include "pages/account/account_look.h"
#include "pages/account/date_field.h"
#include "pages/account/gender_choice.h"
#include "services/platform.h"
#include "utils/iso_date.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/material_colors.h"
#include "widgets/outlined_text_field.h"
#include "widgets/validators.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kRequired = QStringLiteral("Requerido");
const QString kBadPhone = QStringLiteral("Ingresa un celular válido (10 dígitos)");
// Earliest date the picker offers; the latest is today's date from the platform clock.
const QDate kPickerFirst(1940, 1, 1);
// The setup picker always opens here; the edit picker opens here only while no date is set.
const QDate kPickerDefault(1990, 1, 1);

// Text that is not a date gives none.
QDate dateFrom(const QString& text) {
    // Empty text returns an invalid QDate without calling the parser.
    if (text.isEmpty())
        return {};
    // Only the `date()` of a successful parse is kept; a failed parse also gives the invalid
    // QDate.
    const auto parsed = IsoDate::parse(text);
    return parsed ? parsed->date() : QDate();
}

} // namespace

PerfilForm::PerfilForm(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind) {
    setObjectName(QStringLiteral("perfilForm"));
    // Decides labels, look and which rules apply throughout the rest of the constructor.
    const bool setup = kind == Kind::setup;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    // Both choices must exist before `chooseGenero` runs at the end of the constructor, since it
    // calls `setChosen` on both pointers.
    m_maestra = buildGeneroButton(GenderChoice::maestraText(), generoFemenino);
    m_maestro = buildGeneroButton(GenderChoice::maestroText(), generoMasculino);
    choices->addWidget(m_maestra, 1);
    choices->addWidget(m_maestro, 1);
    column->addLayout(choices);
    column->addSpacing(20);

    m_nombres = buildTextField(setup ? QStringLiteral("Nombres") : QStringLiteral("Nombre(s)"),
                               QStringLiteral("person"));
    m_nombres->setObjectName(QStringLiteral("nombresField"));
    // Given names and the paternal surname are required in both kinds; the maternal surname gets
    // no validator and is always optional.
    m_nombres->setValidators({Validators::notEmpty(kRequired)});
    column->addWidget(m_nombres);
    column->addSpacing(12);

    auto* surnames = new QHBoxLayout;
    surnames->setSpacing(12);
    m_paterno = buildTextField(QStringLiteral("Ape. Paterno"), QStringLiteral("badge"));
    m_paterno->setObjectName(QStringLiteral("paternoField"));
    m_paterno->setValidators({Validators::notEmpty(kRequired)});
    m_materno = buildTextField(QStringLiteral("Ape. Materno"), QStringLiteral("badge"));
    m_materno->setObjectName(QStringLiteral("maternoField"));
    // Top alignment keeps the other field at the top of the row when one field grows taller, such
    // as when a message appears under it.
    surnames->addWidget(m_paterno, 1, Qt::AlignTop);
    surnames->addWidget(m_materno, 1, Qt::AlignTop);
    column->addLayout(surnames);
    column->addSpacing(12);

    m_fecha = new DateField(QStringLiteral("Fecha de Nacimiento"), this);
    m_fecha->setObjectName(QStringLiteral("fechaField"));
    m_fecha->setPrefixIcon(QStringLiteral("cake"));
    // The setup tints the border once a date is set; the edit draws the date text in black at
    // alpha 87 instead.
    if (setup) {
        m_fecha->setRadius(12);
        m_fecha->setTintBorderWithDate(true);
    } else {
        m_fecha->setRadius(10);
        m_fecha->setDateColor(QColor::fromRgba(MaterialColors::blackAt(87)));
    }
    // Ignored while locked, so the picker cannot open while the owning screen is saving.
    connect(m_fecha, &DateField::clicked, this, [this] {
        if (!m_locked)
            seleccionarFecha();
    });
    column->addWidget(m_fecha);
    column->addSpacing(12);

    m_telefono = buildTextField(setup ? QStringLiteral("Número de Celular") : QStringLiteral("Teléfono"),
                                QStringLiteral("phone"));
    m_telefono->setObjectName(QStringLiteral("telefonoField"));
    // Digits-only input applies in both kinds. Only the setup adds the minimum of `phoneDigits`
    // (10), so "551234567" fails there with `kBadPhone` and is accepted in the edit.
    AccountLook::acceptDigitsOnly(m_telefono);
    if (setup)
        m_telefono->setValidators({Validators::minLength(phoneDigits, kBadPhone)});
    column->addWidget(m_telefono);

    // Registers exactly the fields that carry validators; the telephone is included only in setup,
    // where it has one.
    AccountLook::revalidateWhileInvalid(m_nombres);
    AccountLook::revalidateWhileInvalid(m_paterno);
    if (setup)
        AccountLook::revalidateWhileInvalid(m_telefono);

    // Enter moves on from each field; from the last one the setup saves.
    connect(m_nombres, &OutlinedTextField::submitted, m_paterno,
            [this] { m_paterno->setFocus(Qt::TabFocusReason); });
    connect(m_paterno, &OutlinedTextField::submitted, m_materno,
            [this] { m_materno->setFocus(Qt::TabFocusReason); });
    connect(m_materno, &OutlinedTextField::submitted, m_telefono,
            [this] { m_telefono->setFocus(Qt::TabFocusReason); });
    // In the edit kind, Enter in the telephone does nothing more. In the setup it re-emits
    // `submitted`, which the setup page treats like the save button.
    if (setup)
        connect(m_telefono, &OutlinedTextField::submitted, this, &PerfilForm::submitted);

    // Applies the default `m_genero` (`generoFemenino`) to both buttons without animation, so a
    // new form opens with "Maestra" chosen.
    chooseGenero(m_genero, false);
}

PerfilForm::~PerfilForm() = default;

// `value` is captured by the click lambda, so each button chooses its own value. Any value other
// than `generoFemenino` gets the `maestroChoice` object name.
GenderChoice* PerfilForm::buildGeneroButton(const QString& text, const QString& value) {
    GenderChoice::Look look;
    if (m_kind == Kind::setup) {
        look.radius = 12;
        look.chosenBorderWidth = 2.0;
        look.otherBorderWidth = 1.0;
        look.otherText = QColor(MaterialColors::grey700);
    } else {
        look.radius = 10;
        look.chosenBorderWidth = 1.5;
        look.otherBorderWidth = 1.0;
        look.otherText = QColor::fromRgba(MaterialColors::blackAt(54));
        look.otherBold = true;
    }
    auto* choice = new GenderChoice(text, value, look, this);
    choice->setObjectName(value == generoFemenino ? QStringLiteral("maestraChoice")
                                                  : QStringLiteral("maestroChoice"));
    // Clicks while locked are dropped, so the gender cannot change during a save.
    connect(choice, &GenderChoice::clicked, this, [this, value] {
        if (!m_locked)
            chooseGenero(value);
    });
    return choice;
}

// Only the look differs by kind; validators, object names and focus chaining are added by the
// constructor.
OutlinedTextField* PerfilForm::buildTextField(const QString& label, const QString& icon) {
    auto* field = new OutlinedTextField(label, this);
    field->setPrefixIcon(icon);
    if (m_kind == Kind::setup) {
        field->setRadius(12);
        field->setBorderColors(QColor(MaterialColors::grey400));
        field->setFocusedBorderWidth(1.5);
    } else {
        field->setRadius(10);
    }
    return field;
}

// The value is stored as given, and each button is marked chosen only on an exact match. An empty
// or unknown value leaves both unchosen, and `genero()` then returns it unchanged.
void PerfilForm::chooseGenero(const QString& value, bool animated) {
    m_genero = value;
    m_maestra->setChosen(value == generoFemenino, animated);
    m_maestro->setChosen(value == generoMasculino, animated);
}

QDate PerfilForm::fechaNacimiento() const {
    return m_fecha->date();
}

void PerfilForm::setFechaNacimiento(const QDate& date) {
    m_fecha->setDate(date);
}

// The paternal surname goes into `apellidos`. An invalid date becomes empty text rather than a
// formatted string.
MaestroProfile PerfilForm::values() const {
    MaestroProfile values;
    values.nombres = m_nombres->text().trimmed();
    values.apellidos = m_paterno->text().trimmed();
    values.genero = m_genero;
    values.apellidoMaterno = m_materno->text().trimmed();
    values.telefono = m_telefono->text().trimmed();
    values.fechaNacimiento = m_fecha->date().isValid() ? IsoDate::formatDate(m_fecha->date()) : QString();
    return values;
}

// Texts are set as given, untrimmed. The gender goes through `chooseGenero` so the buttons follow,
// and an empty or unparsable birth date clears the date box.
void PerfilForm::setValues(const MaestroProfile& values, bool animated) {
    m_nombres->setText(values.nombres);
    m_paterno->setText(values.apellidos);
    m_materno->setText(values.apellidoMaterno);
    m_telefono->setText(values.telefono);
    chooseGenero(values.genero, animated);
    m_fecha->setDate(dateFrom(values.fechaNacimiento));
}

// The birth date is not part of this check; the setup page tests it separately after `validate`
// passes.
bool PerfilForm::validate() {
    if (m_kind == Kind::setup)
        return OutlinedField::validateAll({m_nombres, m_paterno, m_telefono});
    return OutlinedField::validateAll({m_nombres, m_paterno});
}

void PerfilForm::seleccionarFecha() {
    // The setup asks afresh each time; the edit starts from the date shown.
    const QDate current = m_fecha->date();
    // Example: an edit holding 1985-06-15 opens the picker on that date. The setup, or an edit
    // with no date, opens on 1990-01-01.
    const QDate initial = m_kind == Kind::edit && current.isValid() ? current : kPickerDefault;
    SpanishDatePickerDialog::pick(this, initial, kPickerFirst, Platform::clock().today(), this,
                                  [this](const QDate& d) {
                                      // An invalid answer, or the date already shown, leaves the
                                      // field untouched; only a new valid date is stored.
                                      if (d.isValid() && d != m_fecha->date())
                                          setFechaNacimiento(d);
                                  });
}
