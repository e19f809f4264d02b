// Writes preferences as fast as it can through the real client and host and
// reports each write on stdout only once the client call has returned (the
// write is acknowledged). The preference-store test kills it mid-burst.
//   preference_burst_writer <folder> <count>
// With --fsize-limit it instead writes one value of <size> bytes under a
// file-size limit (SIGXFSZ ignored, so the write fails as on a full disk)
// and prints "refused" or "stored":
//   preference_burst_writer --fsize-limit <bytes> <folder> <key> <size>

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

using namespace plumaris;

QString burstValue(int i) {
    return QStringLiteral("valor-%1-ñ-").arg(i, 5, 10, QLatin1Char('0')).repeated(150);
}

int writeUnderLimit(int argc, char* argv[]) {
    if (argc < 6)
        return 2;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = rlim_t(QString::fromLatin1(argv[2]).toLongLong());
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0)
        return 3;
    engine::Messenger messenger;
    plugins::PreferenceStoreHost host(messenger.host(), QString::fromLocal8Bit(argv[3]));
    plugins::PreferenceStoreClient client(messenger.app());
    try {
        client.setString(QString::fromLocal8Bit(argv[4]),
                         QString(QString::fromLatin1(argv[5]).toInt(), QLatin1Char('x')));
    } catch (const std::exception&) {
        std::printf("refused\n");
        return 0;
    }
    std::printf("stored\n");
    return 0;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--fsize-limit"))
        return writeUnderLimit(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLatin1(argv[2]).toInt();
    engine::Messenger messenger;
    plugins::PreferenceStoreHost host(messenger.host(), folder);
    plugins::PreferenceStoreClient client(messenger.app());
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("burst_%1").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 5 == 4)
            client.setBool(key, i % 2 == 0);
        else
            client.setString(key, burstValue(i));
        // One key rewritten over and over: it must always hold a whole value.
        client.setString(QStringLiteral("contador"), QString::number(i));
        std::printf("ack %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
