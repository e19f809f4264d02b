#include "app_theme.h"

#include "providers/theme_provider.h"

#include <QApplication>
#include <QDateTime>
#include <QVariantAnimation>

namespace {
// Re-applying the style sheet re-polishes every widget, so the blend puts
// a step on screen at most this often.
constexpr qint64 kMinStepMs = 30;
} // namespace

AppTheme* AppTheme::instance() {
    static QPointer<AppTheme> theme;
    if (!theme)
        theme = new AppTheme(qApp);
    return theme;
}

AppTheme::AppTheme(QObject* parent)
    : QObject(parent) {
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(changeDurationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastStepMs < kMinStepMs)
            return;
        m_lastStepMs = now;
        put(value.value<QColor>());
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { put(m_target); });
}

void AppTheme::follow(ThemeProvider* provider) {
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (!provider)
        return;
    apply(provider->currentTheme(), false);
    connect(provider, &ThemeProvider::changed, this, [this] {
        if (m_provider)
            apply(m_provider->currentTheme(), true);
    });
}

void AppTheme::apply(const AppThemeData& theme, bool animated) {
    applyColor(QColor::fromRgba(theme.color), animated);
}

void AppTheme::applyColor(const QColor& seed, bool animated) {
    const QColor target = seed.toRgb();
    m_animation->stop();
    m_target = target;
    if (!animated || !m_current.isValid() || m_current == target) {
        put(target);
        return;
    }
    m_animation->setStartValue(m_current);
    m_animation->setEndValue(target);
    m_lastStepMs = 0;
    m_animation->start();
}

bool AppTheme::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void AppTheme::put(const QColor& color) {
    if (color == m_current && qApp->styleSheet().size() > 0)
        return;
    const ThemeData theme = AppThemeData::themeFor(color);
    if (QApplication::font() != theme.font)
        QApplication::setFont(theme.font);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    m_current = color;
    emit primaryChanged(color);
}
