#pragma once

#include <QString>

// Reports what Qt reports: every message goes to the console as Qt prints
// it; critical and fatal ones also go to the day's log at error level,
// prefixed with errorPrefix. Installing again replaces nothing.
namespace ErrorHook {

inline const QString errorPrefix = QStringLiteral("Qt error: ");

void install();
bool isInstalled();

} // namespace ErrorHook
