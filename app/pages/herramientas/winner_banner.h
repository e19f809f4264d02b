#pragma once

// The name wheel's winner banner: "¡name!" with a trophy in a tinted box,
// or an empty space of the same height. A change of name cross-fades: the
// old box fades out while the new one fades in.

#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

class WinnerBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr int kFadeMs = 300;

    explicit WinnerBanner(QWidget* parent = nullptr);

    void setName(const std::optional<QString>& name);
    // "¡name!", empty without a winner.
    QString text() const { return m_text; }
    QVariantAnimation* fadeAnimation() const { return m_fade; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void updateToolTip();
    void paintBox(QPainter& p, const QString& text, qreal opacity) const;

    QString m_text;
    QString m_previous;
    qreal m_progress = 1.0;
    QVariantAnimation* m_fade;
};
