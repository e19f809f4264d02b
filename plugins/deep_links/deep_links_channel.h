#pragma once

#include <QString>

// Contract of the deep-link channel (an event channel).
//   listen (no arguments) -> accepted; then a stream of text events, each one
//                            link of the app's URL scheme, e.g.
//                            "vaderorovuz://login-callback/?code=...".
//   cancel                -> stops the stream.
// Links that arrive while nobody listens are kept (at most kMaxPending, the
// oldest dropped first) and go to the next listener, oldest first, once its
// listen call has been answered. Links of other schemes never reach the app.
//
// Single-instance hand-over (Linux): a second start of the program with
// links as arguments connects to the running instance's local socket and
// writes each link as one UTF-8 line, then an empty line; the instance
// answers "ok\n" and the second start exits.
namespace plumaris::plugins::deep_links {
inline const QString kChannel = QStringLiteral("plumaris/deep_links");
inline const QString kRegistrarName = QStringLiteral("DeepLinksPlugin");
inline constexpr int kMaxPending = 32;
// A link longer than this is not a return link of ours.
inline constexpr int kMaxLinkBytes = 16 * 1024;
} // namespace plumaris::plugins::deep_links
