#include "app_theme.h"

#include "app_look.h"

#include "providers/theme_provider.h"

#include <QApplication>
#include <QVariantAnimation>

namespace {
// Re-applying the style sheet re-polishes every widget, so the blend puts
// a step on screen at most this often, in the blend's own time.
constexpr int kMinStepMs = 30;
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
        const int now = m_animation->currentTime();
        // The end value comes while the blend still runs; it is put by
        // settle(), once the blend has stopped, so that whoever waits for
        // the end hears of it.
        if (now >= m_animation->duration())
            return;
        if (m_lastStepMs >= 0 && now - m_lastStepMs < kMinStepMs)
            return;
        m_lastStepMs = now;
        if (put(value.value<QColor>()))
            emit primaryChanged(m_current);
    });
    connect(m_animation, &QVariantAnimation::finished, this, &AppTheme::settle);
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
    // Stopped half-way, a blend reports no end of its own.
    const bool cutShort = isAnimating();
    m_animation->stop();
    m_target = target;
    if (!animated || !m_current.isValid() || m_current == target) {
        const bool changed = put(target);
        if (changed)
            emit primaryChanged(m_current);
        if (changed || cutShort)
            emit primarySettled(m_current);
        return;
    }
    m_animation->setStartValue(m_current);
    m_animation->setEndValue(target);
    m_lastStepMs = -1;
    m_animation->start();
}

void AppTheme::followPrimary(QObject* context, std::function<void(const QColor&)> apply) {
    if (!context || !apply)
        return;
    apply(AppColors::primary());
    connect(instance(), &AppTheme::primaryChanged, context,
            [apply = std::move(apply)](const QColor& color) { apply(color); });
}

bool AppTheme::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void AppTheme::settle() {
    if (put(m_target))
        emit primaryChanged(m_current);
    emit primarySettled(m_current);
}

bool AppTheme::put(const QColor& color) {
    if (color == m_current && qApp->styleSheet().size() > 0)
        return false;
    const ThemeData theme = AppThemeData::themeFor(color);
    if (QApplication::font() != theme.font)
        QApplication::setFont(theme.font);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    m_current = color;
    return true;
}
