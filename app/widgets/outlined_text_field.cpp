/*
 * One-line outlined field built on a QLineEdit placed through setEditor. Every text change
 * refreshes the floating label and is re-emitted, and Enter emits submitted. The placeholder shows
 * the label until the label floats, then the hint. setObscured switches the echo mode and can add
 * an eye button after the editor that flips it.
 */
#include "outlined_text_field.h"

#include "app_look.h"
#include "material_colors.h"
#include "material_icons.h"

#include <QLineEdit>
#include <QToolButton>

OutlinedTextField::OutlinedTextField(const QString& label, QWidget* parent)
    : OutlinedField(label, parent) {
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("outlinedEditor"));
    m_edit->setFrame(false);
    m_edit->setFont(AppFonts::font(15));
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    m_edit->setMinimumHeight(32);
    setEditor(m_edit);
    // textChanged fires for setText too, so the label floats as soon as text is set in code.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& t) {
        refresh();
        emit textChanged(t);
    });
    // textEdited fires only for user edits, so text put in with setText leaves wasEdited false.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_edit, &QLineEdit::returnPressed, this, &OutlinedTextField::submitted);
    updatePlaceholder();
}

QString OutlinedTextField::text() const {
    return m_edit->text();
}

void OutlinedTextField::setText(const QString& text) {
    m_edit->setText(text);
}

void OutlinedTextField::setHint(const QString& hint) {
    m_hint = hint;
    updatePlaceholder();
}

void OutlinedTextField::setObscured(bool obscured, bool toggle) {
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // The button is made once; later calls only update it, and passing false for toggle does not
    // remove it.
    if (toggle && !m_eye) {
        m_eye = new QToolButton(this);
        m_eye->setObjectName(QStringLiteral("obscureToggle"));
        m_eye->setCursor(Qt::PointingHandCursor);
        m_eye->setAutoRaise(true);
        // Without focus the button is skipped by Tab.
        m_eye->setFocusPolicy(Qt::NoFocus);
        m_eye->setIconSize(QSize(22, 22));
        m_eye->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
        // Passing true again just flips the mode, since m_eye is already set.
        connect(m_eye, &QToolButton::clicked, this, [this] { setObscured(!isObscured(), true); });
        addSuffix(m_eye);
    }
    updateEye();
}

bool OutlinedTextField::isObscured() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

void OutlinedTextField::setReadOnly(bool readOnly) {
    m_edit->setReadOnly(readOnly);
}

QVariant OutlinedTextField::value() const {
    return m_edit->text();
}

bool OutlinedTextField::isEmpty() const {
    return m_edit->text().isEmpty();
}

void OutlinedTextField::floatingChanged(bool) {
    updatePlaceholder();
}

void OutlinedTextField::updatePlaceholder() {
    // Until the label moves onto the border, it stands where the text goes.
    m_edit->setPlaceholderText(isFloating() ? m_hint : label());
}

void OutlinedTextField::updateEye() {
    // Returns when the eye button was never created.
    if (!m_eye)
        return;
    const QString name = isObscured() ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
    m_eye->setIcon(MaterialIcons::icon(name, 22, QColor(MaterialColors::grey600)));
    m_eye->setToolTip(isObscured() ? QStringLiteral("Mostrar contraseña")
                                   : QStringLiteral("Ocultar contraseña"));
    // Keeps the current icon name on the button as a dynamic property.
    m_eye->setProperty("iconName", name);
}
