/*
 * Reads the support chat's address and phone from the environment file and builds the chat link
 * from them. load keeps the default address unless the file gives an http or https link with a
 * host, and keeps the phone only when it is 6 to 15 digits and nothing else; chatUrl gives an
 * empty link whenever no phone was kept.
 */
#include "pages/dashboard/support_contact.h"

#include "utils/env_file.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>

namespace SupportContact {

Settings load(const QString& envFilePath) {
    Settings settings;
    const QString path = envFilePath.isEmpty() ? EnvFile::defaultPath() : envFilePath;
    const QHash<QString, QString> values = EnvFile::readValues(path);
    const QString address = values.value(QStringLiteral("SUPPORT_CHAT_ADDRESS")).trimmed();
    const QUrl parsed(address, QUrl::StrictMode);
    if (!address.isEmpty() && parsed.isValid() &&
        (parsed.scheme() == QStringLiteral("https") || parsed.scheme() == QStringLiteral("http")) &&
        !parsed.host().isEmpty())
        settings.chatAddress = address;
    // Anchored at both ends, so a phone written with a plus sign, spaces or dashes is refused and
    // warned about rather than kept.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,15}$"));
    const QString phone = values.value(QStringLiteral("SUPPORT_PHONE")).trimmed();
    if (digits.match(phone).hasMatch())
        settings.phone = phone;
    else if (phone.isEmpty())
        qWarning().noquote() << "The support chat has no number: SUPPORT_PHONE is not set in" << path;
    else
        qWarning().noquote() << "The support chat has no number: SUPPORT_PHONE in" << path
                             << "is not a phone number (digits only, country code first)";
    return settings;
}

QUrl chatUrl(const Settings& settings) {
    if (settings.phone.isEmpty())
        return {};
    QString address = settings.chatAddress;
    if (!address.endsWith(u'/'))
        address += u'/';
    // A missing trailing slash is added first, so an address with or without one gives the same
    // link; only the help text is percent-encoded, and the address and phone are taken as already
    // encoded.
    return QUrl::fromEncoded(address.toUtf8() + settings.phone.toUtf8() + "?text=" + QUrl::toPercentEncoding(helpText),
                             QUrl::StrictMode);
}

} // namespace SupportContact
