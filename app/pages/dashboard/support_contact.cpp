#include "pages/dashboard/support_contact.h"

#include "utils/env_file.h"

#include <QFile>
#include <QRegularExpression>

namespace SupportContact {

Settings load(const QString& envFilePath) {
    Settings settings;
    QFile file(envFilePath.isEmpty() ? EnvFile::defaultPath() : envFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const auto values = EnvFile::parse(QString::fromUtf8(file.readAll()));
    const QString address = values.value(QStringLiteral("SUPPORT_CHAT_ADDRESS")).trimmed();
    const QUrl parsed(address, QUrl::StrictMode);
    if (!address.isEmpty() && parsed.isValid() &&
        (parsed.scheme() == QStringLiteral("https") || parsed.scheme() == QStringLiteral("http")) &&
        !parsed.host().isEmpty())
        settings.chatAddress = address;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,15}$"));
    const QString phone = values.value(QStringLiteral("SUPPORT_PHONE")).trimmed();
    if (digits.match(phone).hasMatch())
        settings.phone = phone;
    return settings;
}

QUrl chatUrl(const Settings& settings) {
    QString address = settings.chatAddress;
    if (!address.endsWith(u'/'))
        address += u'/';
    return QUrl::fromEncoded(address.toUtf8() + settings.phone.toUtf8() + "?text=" + QUrl::toPercentEncoding(helpText),
                             QUrl::StrictMode);
}

} // namespace SupportContact
