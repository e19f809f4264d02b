#pragma once

#include <QString>

// Contract of the application-information channel.
//   get -> {appName: text, version: text (e.g. "1.0.0"), buildNumber: text (e.g. "1")}
// Version and build number are set once, in the build.
namespace plumaris::plugins::application_info {
inline const QString kChannel = QStringLiteral("plumaris/application_info");
inline const QString kRegistrarName = QStringLiteral("ApplicationInfoPlugin");
} // namespace plumaris::plugins::application_info
