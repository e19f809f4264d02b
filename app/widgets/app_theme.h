#pragma once

#include "providers/app_theme_data.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class ThemeProvider;

// Puts a theme on the whole application (palette, style sheet, font) and
// blends from one palette to the next when the choice changes. Widgets that
// paint with the primary colour read it from their palette
// (QPalette::Highlight), so they follow every step of the blend.
class AppTheme : public QObject {
    Q_OBJECT
public:
    static constexpr int changeDurationMs = 200;

    static AppTheme* instance();

    // Applies the store's palette at once, then blends to every new one.
    void follow(ThemeProvider* provider);
    void apply(const AppThemeData& theme, bool animated = true);
    void applyColor(const QColor& seed, bool animated = true);

    // The primary colour on screen now (between two palettes mid-blend).
    QColor primary() const { return m_current; }
    // The palette the blend is heading to.
    QColor targetPrimary() const { return m_target; }
    bool isAnimating() const;

signals:
    // Each step of a blend, and the final colour.
    void primaryChanged(const QColor& color);

private:
    explicit AppTheme(QObject* parent = nullptr);
    void put(const QColor& color);

    QColor m_current;
    QColor m_target;
    QPointer<ThemeProvider> m_provider;
    QVariantAnimation* m_animation = nullptr;
    qint64 m_lastStepMs = 0;
};
