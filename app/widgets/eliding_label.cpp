/*
 * Keeps the whole text in m_full and puts into the QLabel only the part that fits. Each change of
 * text, size, font or style runs updateText, which measures the contents width and cuts the text
 * through the shared static helpers. sizeHint asks for the whole line's width, while
 * minimumSizeHint asks only for one letter and the ellipsis, so a layout may squeeze the label
 * down to that.
 */
#include "eliding_label.h"

#include "app_look.h"

#include <QEvent>

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    // Plain text keeps markup inside a stored name from being rendered, and with no wrapping the
    // cut always stays on one line.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

ElidingLabel::ElidingLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                           QWidget* parent)
    : ElidingLabel(QString(), parent) {
    // Font and colour are set before the text, so the first cut is measured in the app font and
    // not in the default font.
    setFont(AppFonts::font(pixelSize, weight));
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
    setFullText(text);
}

void ElidingLabel::setFullText(const QString& text) {
    m_full = text;
    updateGeometry();
    updateText();
}

QString ElidingLabel::oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

QString ElidingLabel::elided(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.elidedText(oneLine(text), Qt::ElideRight, qMax(0, width));
}

QSize ElidingLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // The width of the whole text flattened to one line, so a layout with spare room gives the
    // label enough to show it uncut.
    return {fontMetrics().horizontalAdvance(oneLine(m_full)) + m.left() + m.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidingLabel::minimumSizeHint() const {
    // Room for a letter and the ellipsis.
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right() + 2 * margin(),
            QLabel::minimumSizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    updateText();
}

void ElidingLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        updateText();
}

void ElidingLabel::updateText() {
    // room can be negative on a very small label, and elided clamps it to zero.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = elided(fontMetrics(), m_full, room);
    if (shown != text())
        setText(shown);
    // The comparison is against the one-line form, so a text whose only difference is a line break
    // or tab that became a space does not count as cut and gets no tooltip.
    setToolTip(shown != oneLine(m_full) ? AppLabels::plainToolTip(m_full) : QString());
}
