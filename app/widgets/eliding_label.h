#pragma once

#include <QLabel>

// One line of plain text that is cut with an ellipsis at the width it is
// given, never in the middle of a letter, and recut whenever that width
// changes. While the text is cut its whole is the label's tooltip, shown as
// written; a text shown whole has no tooltip, so a list of names does not
// pop one up on every row the pointer crosses. It asks for the whole text's
// width but can be made as narrow as its layout needs.
class ElidingLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString fullText READ fullText WRITE setFullText)
public:
    explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);
    // In the app's font at that size and weight, in `color`.
    ElidingLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                 QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    // Whether what is shown is shorter than the whole text.
    bool isElided() const { return text() != oneLine(m_full); }

    // `text` on one line: names and titles come from stored records and the
    // cloud, where a line break or a tab may have slipped in, and a row
    // laid out for one line must not grow a second.
    static QString oneLine(const QString& text);
    // What a line `width` pixels wide shows of `text` in `metrics`: the text
    // on one line, cut with an ellipsis when it does not fit. For text that
    // is painted rather than held by a label.
    static QString elided(const QFontMetrics& metrics, const QString& text, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void updateText();

    QString m_full;
};
