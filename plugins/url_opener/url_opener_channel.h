#pragma once

#include <QString>

// Contract of the URL-opener channel.
//   canOpen {url: text}                               -> bool
//   open    {url: text, mode?: "default" | "externalApplication"} -> bool
// canOpen says whether the text is an absolute URL with a valid scheme; open
// hands such a URL to the system and answers whether it took it (false for
// a URL canOpen refuses). On a desktop both modes mean the system's handler
// of the scheme (the browser for web links).
// Errors: "bad-args" (no url text, unknown mode).
namespace plumaris::plugins::url_opener {
inline const QString kChannel = QStringLiteral("plumaris/url_opener");
inline const QString kRegistrarName = QStringLiteral("UrlOpenerPlugin");
inline const QString kModeDefault = QStringLiteral("default");
inline const QString kModeExternalApplication = QStringLiteral("externalApplication");
} // namespace plumaris::plugins::url_opener
