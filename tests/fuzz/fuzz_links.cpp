// The app's links over any text, as a program argument and as lines of the
// hand-over from a second start, and the parameters read off a return link.
// None may crash, and a link one start accepts must reach the running one:
// its hand-over line reads back as the same link.
#include "plugins/deep_links/app_links_host.h"
#include "supabase/return_link.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

void readParameters(const QUrl& link) {
    using namespace plumaris::supabase;
    for (const char* name : {"code", "error", "error_description"})
        (void)return_link::parameter(link, QString::fromLatin1(name));
    (void)return_link::returnsTo(link, QStringLiteral("vaderorovuz://login-callback/"));
    (void)return_link::returnsTo(link, QStringLiteral("vaderorovuz://reset-callback/"));
}

void handedOver(const QUrl& link) {
    using namespace plumaris::plugins;
    const QByteArray line = app_links::lineFor(link);
    const auto back = app_links::linkFromLine(line);
    if (!back || *back != link) {
        std::fprintf(stderr, "a link did not survive the hand-over: %s\n", line.constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plumaris::plugins;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    for (const QUrl& link : app_links::linksIn({QStringLiteral("plumaris"), text})) {
        handedOver(link);
        readParameters(link);
    }
    for (const QByteArray& line : bytes.split('\n')) {
        if (const auto link = app_links::linkFromLine(line)) {
            handedOver(*link);
            readParameters(*link);
        }
    }
    // Parameters are read only off accepted links, but the readers must
    // not rely on that.
    readParameters(QUrl(text));
    return 0;
}
