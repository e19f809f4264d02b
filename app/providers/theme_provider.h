#pragma once

#include "app_theme_data.h"

#include <QObject>
#include <QString>

// The chosen colour palette, remembered under "selected_theme_id". The
// stored choice is read right after construction (on the next turn of the
// event loop), so whoever connects to changed() after creating the store
// still hears about a stored palette.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    static inline const QString preferenceKey = QStringLiteral("selected_theme_id");

    explicit ThemeProvider(QObject* parent = nullptr);

    QString selectedThemeId() const { return m_selectedThemeId; }
    // The palette with the chosen id, else the first palette.
    const AppThemeData& currentTheme() const;
    // Whether the stored choice has been read (or found unreadable).
    bool isLoaded() const { return m_loaded; }

    // Any text is accepted. Observers hear of the change before it is
    // stored; a failing store throws PreferenceStoreError afterwards and the
    // new palette stays in force.
    void setTheme(const QString& id);

signals:
    void changed();

private:
    void loadTheme();

    QString m_selectedThemeId;
    bool m_loaded = false;
};
