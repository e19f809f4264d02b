#include "outlined_text_area.h"

#include "app_look.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

OutlinedTextArea::OutlinedTextArea(const QString& label, int visibleLines, QWidget* parent)
    : OutlinedField(label, parent) {
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("outlinedEditor"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(AppFonts::font(15));
    m_edit->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0px; }"));
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setTabChangesFocus(true);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QFontMetrics fm(m_edit->font());
    const int margin = int(m_edit->document()->documentMargin());
    m_edit->setFixedHeight(std::max(1, visibleLines) * fm.lineSpacing() + 2 * margin + 2);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEditor(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_edited = true;
        refresh();
        emit textChanged(m_edit->toPlainText());
    });
    updatePlaceholder();
}

QString OutlinedTextArea::text() const {
    return m_edit->toPlainText();
}

void OutlinedTextArea::setText(const QString& text) {
    m_settingText = true;
    m_edit->setPlainText(text);
    m_settingText = false;
}

void OutlinedTextArea::setHint(const QString& hint) {
    m_hint = hint;
    updatePlaceholder();
}

QVariant OutlinedTextArea::value() const {
    return m_edit->toPlainText();
}

bool OutlinedTextArea::isEmpty() const {
    return m_edit->document()->isEmpty();
}

void OutlinedTextArea::floatingChanged(bool) {
    updatePlaceholder();
}

void OutlinedTextArea::updatePlaceholder() {
    // Until the label moves onto the border, it stands where the text goes.
    m_edit->setPlaceholderText(isFloating() ? m_hint : label());
}
