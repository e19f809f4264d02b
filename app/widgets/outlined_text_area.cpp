#include "outlined_text_area.h"

#include "app_look.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

OutlinedTextArea::OutlinedTextArea(const QString& label, int visibleLines, QWidget* parent)
    : OutlinedField(label, parent)
    , m_visibleLines(std::max(1, visibleLines)) {
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("outlinedEditor"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(AppFonts::font(15));
    // A slim bar: the field is two lines tall, arrows would fill it.
    m_edit->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: transparent; border: none; padding: 0px; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0px; }"
        "QScrollBar::handle:vertical { background: #BDBDBD; border-radius: 3px; min-height: 14px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setTabChangesFocus(true);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor's own "as needed" counts lines before it is first shown
    // and then keeps a bar over two lines; the field decides instead.
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->installEventFilter(this);
    // Exactly that many lines, as the editor lays them out (a line is
    // taller than the font's own spacing), and no slice of the next one.
    QTextLayout sample(QStringLiteral("X"), m_edit->font());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    const qreal margin = m_edit->document()->documentMargin();
    m_edit->setFixedHeight(int(std::ceil(std::max(1, visibleLines) * line.height() + 2 * margin)) +
                           2 * m_edit->frameWidth());
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEditor(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_edited = true;
        refresh();
        updateScrollBar();
        emit textChanged(m_edit->toPlainText());
    });
    updatePlaceholder();
}

bool OutlinedTextArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                              event->type() == QEvent::FontChange))
        updateScrollBar();
    return OutlinedField::eventFilter(watched, event);
}

// The lines the text takes at that width, wrapped as the editor wraps it.
int OutlinedTextArea::wrappedLines(int width) const {
    const QTextDocument* doc = m_edit->document();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(m_edit->wordWrapMode());
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), m_edit->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

// The bar shows only while the text is longer than the box. The lines are
// counted at the width the text has without the bar, so showing it never
// decides whether it is needed.
void OutlinedTextArea::updateScrollBar() {
    const int width = m_edit->contentsRect().width() - int(2 * m_edit->document()->documentMargin());
    const bool longer = width > 0 && wrappedLines(width) > m_visibleLines;
    const Qt::ScrollBarPolicy policy = longer ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (m_edit->verticalScrollBarPolicy() != policy)
        m_edit->setVerticalScrollBarPolicy(policy);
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
