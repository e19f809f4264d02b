#pragma once

#include "providers/app_theme_data.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// One palette: a filled circle in its colour over its name. The chosen
// one shows a white check mark, a thick border and a bold name in its
// colour; the others their emoji, a thin light-grey border and plain text.
class PaletteTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 250;

    PaletteTile(const AppThemeData& theme, QWidget* parent = nullptr);

    QString themeId() const { return m_theme.id; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated = true);

    QSize sizeHint() const override { return {96, 104}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void picked(const QString& id);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    AppThemeData m_theme;
    bool m_selected = false;
    qreal m_amount = 0; // 0 plain .. 1 chosen, animated between
    QVariantAnimation* m_animation;
};

// The palette list as tiles wrapped into rows, in the store's order.
class PaletteGrid : public QWidget {
    Q_OBJECT
public:
    PaletteGrid(const QList<AppThemeData>& themes, QWidget* parent = nullptr);

    void setSelectedId(const QString& id, bool animated = true);
    QList<PaletteTile*> tiles() const { return m_tiles; }
    PaletteTile* tile(const QString& id) const;

signals:
    void picked(const QString& id);

private:
    QList<PaletteTile*> m_tiles;
};
