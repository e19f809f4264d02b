#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace plumaris::supabase {

// "k1=v1&k2=v2" with every character of keys and values percent-encoded
// except the unreserved ones and `keep`. A "+" in a value therefore reaches
// the service as "%2B", never as a blank, and no value can add a parameter.
QString encodeQuery(const QList<QPair<QString, QString>>& items, const QByteArray& keep = {});

} // namespace plumaris::supabase
