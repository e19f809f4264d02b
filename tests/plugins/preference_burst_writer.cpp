// Writes preferences as fast as it can through the real client and host and
// reports each write on stdout only once the client call has returned (the
// write is acknowledged). The preference-store test kills it mid-burst.
//   preference_burst_writer <folder> <count>

#include "engine/messenger.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

using namespace plumaris;

QString burstValue(int i) {
    return QStringLiteral("valor-%1-ñ-").arg(i, 5, 10, QLatin1Char('0')).repeated(150);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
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
