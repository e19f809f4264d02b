// The backend client's readers of what the service answers and of the
// stored session: any text is read or refused, never a crash, and a session
// that reads is stored in a form that reads again.
#include "supabase/auth_types.h"
#include "supabase/json_util.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>

using namespace plumaris::supabase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto json = parseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!json)
        return 0;
    (void)User::fromJson(*json);
    const QDateTime received(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    for (const auto& session : {Session::fromStored(*json), Session::fromTokenResponse(*json, received)}) {
        if (!session)
            continue;
        const Json stored = session->toJson();
        const auto again = Session::fromStored(stored);
        if (!again || again->toJson().dump() != stored.dump()) {
            std::fprintf(stderr, "a session stored as %s does not read back\n", stored.dump().c_str());
            std::abort();
        }
    }
    return 0;
}
