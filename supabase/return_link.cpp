/*
 * Compares a returned link with the redirect address and reads named parameters from the link's
 * query or fragment.
 */
#include "return_link.h"

#include <QUrlQuery>

namespace plumaris::supabase::return_link {

namespace {
QString normalisedPath(const QString& path) {
    QString p = path;
    // Every trailing slash is dropped, so "/cb//" and "/cb" compare equal, and "/" becomes "".
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}
} // namespace

bool returnsTo(const QUrl& link, const QString& redirect) {
    const QUrl r(redirect);
    return r.isValid() && link.scheme().compare(r.scheme(), Qt::CaseInsensitive) == 0 &&
           link.host().compare(r.host(), Qt::CaseInsensitive) == 0 &&
           normalisedPath(link.path()) == normalisedPath(r.path());
}

QString parameter(const QUrl& link, const QString& name) {
    const QUrlQuery query(link);
    if (query.hasQueryItem(name))
        return query.queryItemValue(name, QUrl::FullyDecoded);
    // The fragment is taken in encoded form and decoded once, by queryItemValue. A parameter found
    // in the query wins over one in the fragment.
    const QUrlQuery fragment(link.fragment(QUrl::FullyEncoded));
    if (fragment.hasQueryItem(name))
        return fragment.queryItemValue(name, QUrl::FullyDecoded);
    return {};
}

} // namespace plumaris::supabase::return_link
