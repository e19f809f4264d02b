#include "supabase/query_encoding.h"

#include <QUrl>

namespace plumaris::supabase {

// Joins the pairs in list order as key=value with "&", encoding keys and values separately so any
// "=" or "&" inside them stays escaped; no pairs give an empty string.
QString encodeQuery(const QList<QPair<QString, QString>>& items, const QByteArray& keep) {
    QByteArray out;
    for (const auto& [key, value] : items) {
        if (!out.isEmpty())
            out.append('&');
        out.append(QUrl::toPercentEncoding(key, keep));
        out.append('=');
        out.append(QUrl::toPercentEncoding(value, keep));
    }
    return QString::fromLatin1(out);
}

} // namespace plumaris::supabase
