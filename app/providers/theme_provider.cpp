#include "theme_provider.h"

#include "plugins/preference_store/preference_store_client.h"
#include "services/platform.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {
const QString kFirstThemeId = QStringLiteral("guinda_nem");

bool isKnownTheme(const QString& id) {
    const auto& themes = appThemes();
    return std::any_of(themes.begin(), themes.end(), [&](const AppThemeData& t) { return t.id == id; });
}
} // namespace

ThemeProvider::ThemeProvider(QObject* parent)
    : QObject(parent)
    , m_selectedThemeId(kFirstThemeId) {
    QTimer::singleShot(0, this, &ThemeProvider::loadTheme);
}

const AppThemeData& ThemeProvider::currentTheme() const {
    const auto& themes = appThemes();
    const auto it = std::find_if(themes.begin(), themes.end(),
                                 [&](const AppThemeData& t) { return t.id == m_selectedThemeId; });
    return it != themes.end() ? *it : themes.front();
}

void ThemeProvider::loadTheme() {
    if (m_loaded)
        return;
    m_loaded = true;
    std::optional<QString> stored;
    try {
        stored = Platform::preferences().getString(preferenceKey);
    } catch (const std::exception& e) {
        // The first palette stays in force; the app must still start.
        qWarning().noquote() << "ThemeProvider: could not read the chosen palette:" << e.what();
        return;
    }
    // An id we do not know is left in the store untouched.
    if (!stored || !isKnownTheme(*stored))
        return;
    m_selectedThemeId = *stored;
    emit changed();
}

void ThemeProvider::setTheme(const QString& id) {
    if (id == m_selectedThemeId)
        return;
    // A choice made before the stored one was read wins over it.
    m_loaded = true;
    m_selectedThemeId = id;
    emit changed();
    Platform::preferences().setString(preferenceKey, id);
}
