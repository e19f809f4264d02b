#pragma once

#include "providers/app_theme_data.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;
class ThemeProvider;

// Puts a theme on the whole application (palette, style sheet, font) and
// blends from one palette to the next when the choice changes. Widgets that
// paint with the primary colour read it from their palette
// (QPalette::Highlight) or from primary() at paint time, so they follow
// every step of the blend. A widget that is given the colour when it is
// built (an icon's pixmap, a style sheet, a label's palette) takes it
// through followPrimary(); a screen that draws it into what it builds
// builds that again on primarySettled().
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

    // Calls `apply` with the primary colour on screen now, and again with
    // every one put on screen after it (each step of a blend and its end),
    // for as long as `context` lives.
    static void followPrimary(QObject* context, std::function<void(const QColor&)> apply);

signals:
    // Each step of a blend, and the final colour.
    void primaryChanged(const QColor& color);
    // A change is over: a palette put without a blend, or the end of a
    // blend, with isAnimating() already false. Screens that draw the
    // primary colour into what they build rebuild on this, not on every
    // step.
    void primarySettled(const QColor& color);

private:
    explicit AppTheme(QObject* parent = nullptr);
    // Puts `color` on the application when it is not there yet; true when
    // it did.
    bool put(const QColor& color);
    void settle();

    QColor m_current;
    QColor m_target;
    QPointer<ThemeProvider> m_provider;
    QVariantAnimation* m_animation = nullptr;
    // The blend's own time of the last step put on screen.
    int m_lastStepMs = -1;
};
