#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// The text forms of the app's links, apart from the sockets and events
// that carry them: which URLs count as links of ours, how a program's
// arguments yield them, and the one-line form a second start hands a link
// over in. Outside text all of it: nothing here may fail on any input.
namespace plumaris::plugins::app_links {

// Whether `url` is a link of the app's scheme that we accept.
bool isAppLink(const QUrl& url);
// The app links among a program's arguments (the first, the program
// itself, is skipped).
QList<QUrl> linksIn(const QStringList& arguments);
// A link as one line of the hand-over, newline included.
QByteArray lineFor(const QUrl& link);
// The link one received line carries (its line end trimmed); none when the
// line holds no link of ours.
std::optional<QUrl> linkFromLine(const QByteArray& line);

} // namespace plumaris::plugins::app_links
