#pragma once

#include <QLabel>

// One line of plain text that is cut with an ellipsis at the width it is
// given, never in the middle of a letter, and recut whenever that width
// changes. While the text is cut its whole is the label's tooltip, shown as
// written. It asks for the whole text's width but can be made as narrow as
// its layout needs.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);
    // In the app's font at that size and weight, in `color`.
    ElidingLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                 QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    // Whether what is shown is shorter than the whole text.
    bool isElided() const { return text() != m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void updateText();

    QString m_full;
};
