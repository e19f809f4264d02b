#include "app_links_host.h"

#include "deep_links_channel.h"

namespace plumaris::plugins::app_links {

bool isAppLink(const QUrl& url) {
    return url.isValid() && url.scheme().compare(QStringLiteral(PLUMARIS_URL_SCHEME), Qt::CaseInsensitive) == 0 &&
           url.toEncoded().size() <= deep_links::kMaxLinkBytes;
}

QList<QUrl> linksIn(const QStringList& arguments) {
    QList<QUrl> links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Read as a hand-over line would be, so that the running instance
        // gets the very link this start would have handled.
        const QUrl url(arguments.at(i), QUrl::StrictMode);
        if (!isAppLink(url))
            continue;
        if (const auto link = linkFromLine(url.toEncoded()))
            links.append(*link);
    }
    return links;
}

QByteArray lineFor(const QUrl& link) {
    return link.toEncoded() + '\n';
}

std::optional<QUrl> linkFromLine(const QByteArray& line) {
    const QUrl read = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
    if (!isAppLink(read))
        return std::nullopt;
    // A line may hold what a link keeps only as text (a second '#' in the
    // fragment), which its encoded form escapes; the link is that form read
    // back, so that handing it on gives the same link.
    const QUrl link = QUrl::fromEncoded(read.toEncoded(), QUrl::StrictMode);
    if (!isAppLink(link))
        return std::nullopt;
    return link;
}

} // namespace plumaris::plugins::app_links
