/*
 * Base of the outlined form fields: the constructor stacks a bordered row (a hidden prefix icon,
 * then the editor and suffixes a subclass adds) above a message label, and paintEvent strokes a
 * rounded border around that row. A subclass must call setEditor, which hooks the editor's focus
 * events and makes it the focus proxy, and must supply isEmpty and value. Focus changes and the
 * subclass's calls to refresh recompute whether the label floats, calling floatingChanged only
 * when that changes. validate runs the validators on value() and routes the first failure through
 * setErrorText, which also picks the border and label colour.
 */
#include "outlined_field.h"

#include "app_look.h"
#include "material_colors.h"
#include "material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kLabelSize = 12;
constexpr int kRowHeight = 48;
const QColor kErrorColor(MaterialColors::red700);
} // namespace

OutlinedField::OutlinedField(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_restColor(MaterialColors::grey400) {
    // Nothing is filled behind the widget; only the border and label drawn in paintEvent show.
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    // Room above the border for the label that sits on it.
    column->setContentsMargins(0, kLabelSize / 2 + 2, 0, 0);
    column->setSpacing(4);

    m_row = new QWidget(this);
    // The bordered row is at least 48 pixels tall even when the editor is shorter.
    m_row->setMinimumHeight(kRowHeight);
    m_row->setAttribute(Qt::WA_TranslucentBackground);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(12, 4, 8, 4);
    m_rowLayout->setSpacing(10);
    // Hidden until setPrefixIcon gets a non-empty name.
    m_prefix = new IconLabel(QString(), 22, QColor(MaterialColors::grey600), m_row);
    m_prefix->hide();
    m_rowLayout->addWidget(m_prefix);
    column->addWidget(m_row);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    m_message->setFont(AppFonts::font(12));
    m_message->setWordWrap(true);
    m_message->setContentsMargins(12, 0, 12, 0);
    m_message->hide();
    column->addWidget(m_message);
}

void OutlinedField::setLabel(const QString& label) {
    m_label = label;
    // Called directly, not through refresh, so a subclass can redo text that depends on the label
    // even when the floating state has not changed.
    floatingChanged(isFloating());
    update();
}

void OutlinedField::setPrefixIcon(const QString& materialIconName) {
    m_prefix->setIconName(materialIconName);
    m_prefix->setVisible(!materialIconName.isEmpty());
    // The label on the border starts where the text does.
    refresh();
}

void OutlinedField::setRadius(int radius) {
    m_radius = radius;
    update();
}

void OutlinedField::setBorderColors(const QColor& rest, const QColor& focused) {
    m_restColor = rest;
    m_focusColor = focused;
    update();
}

void OutlinedField::setFocusedBorderWidth(qreal width) {
    m_focusWidth = width;
    update();
}

void OutlinedField::setHelperText(const QString& text) {
    m_helper = text;
    // Re-applies the current error so the new helper shows right away when there is no error.
    setErrorText(m_error);
}

bool OutlinedField::validate() {
    // An empty failure string counts as a pass, which is what the next line tests.
    setErrorText(Validators::firstFailure(m_validators, value()));
    return m_error.isEmpty();
}

void OutlinedField::setErrorText(const QString& message) {
    m_error = message;
    // An error replaces the helper text; with both empty the message row is hidden.
    const QString shown = m_error.isEmpty() ? m_helper : m_error;
    m_message->setText(shown);
    m_message->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;")
            .arg((m_error.isEmpty() ? QColor(MaterialColors::grey600) : kErrorColor).name()));
    m_message->setVisible(!shown.isEmpty());
    update();
}

bool OutlinedField::validateAll(const QList<OutlinedField*>& fields) {
    bool ok = true;
    for (auto* f : fields)
        if (f)
            ok = f->validate() && ok;
    return ok;
}

void OutlinedField::setEditor(QWidget* editor) {
    m_editor = editor;
    // The filter sees the editor's FocusIn and FocusOut, and the focus proxy sends focus given to
    // the field on to the editor.
    editor->installEventFilter(this);
    m_rowLayout->addWidget(editor, 1);
    setFocusProxy(editor);
    refresh();
}

void OutlinedField::addSuffix(QWidget* widget) {
    m_rowLayout->addWidget(widget);
}

bool OutlinedField::hasEditorFocus() const {
    // m_editor is a QPointer, so this is false once the editor is destroyed.
    return m_editor && m_editor->hasFocus();
}

bool OutlinedField::isFloating() const {
    return hasEditorFocus() || !isEmpty();
}

void OutlinedField::refresh() {
    const bool floating = isFloating();
    // floatingChanged runs only on a change; m_wasFloating starts false, so an empty, unfocused
    // field never reports one.
    if (floating != m_wasFloating) {
        m_wasFloating = floating;
        floatingChanged(floating);
    }
    update();
}

bool OutlinedField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

void OutlinedField::mousePressEvent(QMouseEvent* e) {
    // A click on the border or label area focuses the editor.
    if (m_editor)
        m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

void OutlinedField::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

// Precedence: error, then disabled, then focus (an invalid focus colour falls back to the palette
// highlight), then rest.
QColor OutlinedField::borderColor() const {
    if (!m_error.isEmpty())
        return kErrorColor;
    if (!isEnabled())
        return QColor(MaterialColors::grey300);
    if (hasEditorFocus())
        return m_focusColor.isValid() ? m_focusColor : palette().color(QPalette::Highlight);
    return m_restColor;
}

void OutlinedField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasEditorFocus();
    // The focused width, 1.5 unless set, is used while focused or showing an error; otherwise the
    // line is 1 pixel.
    const qreal w = (focused || !m_error.isEmpty()) ? m_focusWidth : 1.0;
    // Insets by half the pen so the stroke stays inside the row; at width 1.5 each side moves in
    // 0.75.
    const QRectF box = QRectF(m_row->geometry()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const QColor color = borderColor();

    QPainterPath border;
    border.addRoundedRect(box, m_radius, m_radius);
    // An empty label never floats, so the border is drawn whole.
    const bool floating = isFloating() && !m_label.isEmpty();
    const QFont labelFont = AppFonts::font(kLabelSize);
    // The gap starts 8 pixels in from the border's left edge and the text 4 pixels after that, so
    // the gap is the label's advance plus 4 pixels of space on each side.
    const int labelX = int(box.left()) + 12 - 4;
    if (floating) {
        // Cut the border where the label sits on it.
        const QFontMetrics fm(labelFont);
        const QRectF gap(labelX, box.top() - fm.height() / 2.0, fm.horizontalAdvance(m_label) + 8,
                         fm.height());
        QPainterPath cut;
        cut.addRect(gap);
        QPainterPath all;
        all.addRect(QRectF(rect()));
        // The border is clipped to the whole widget minus the gap, so it breaks where the label
        // sits.
        p.setClipPath(all.subtracted(cut));
    }
    p.setPen(QPen(color, w));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
    // Clipping is turned off so the label can be drawn inside the gap.
    p.setClipping(false);

    if (floating) {
        const QFontMetrics fm(labelFont);
        QColor labelColor = !m_error.isEmpty() ? kErrorColor
                            : focused          ? color
                                               : QColor(MaterialColors::grey700);
        // A disabled field greys the label whatever the error or focus state.
        if (!isEnabled())
            labelColor = QColor(MaterialColors::grey500);
        p.setFont(labelFont);
        p.setPen(labelColor);
        p.drawText(
            QRectF(labelX + 4, box.top() - fm.height() / 2.0, fm.horizontalAdvance(m_label) + 2, fm.height()),
            Qt::AlignCenter, m_label);
    }
}
