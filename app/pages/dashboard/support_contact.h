#pragma once

#include <QString>
#include <QUrl>

// Deployment settings of the support chat behind "Contactar Soporte".
//
// The chat opens at <address><phone>?text=<the help text, percent-encoded>.
// A deployment sets both in the environment file that ships with the app
// (the ".env" that also holds SUPABASE_URL):
//
//   SUPPORT_CHAT_ADDRESS=https://wa.me/
//   SUPPORT_PHONE=5219991234567
//
// The phone in international form, digits only (country code, then the
// number). A key that is missing or empty, an address that is not an
// http(s) link, or a phone with anything but digits keeps the default
// below.
namespace SupportContact {

inline const QString defaultChatAddress = QStringLiteral("https://wa.me/");
inline const QString defaultPhone = QStringLiteral("5219991234567");
inline const QString helpText = QStringLiteral("Hola, necesito ayuda con Plumaris App.");

struct Settings {
    QString chatAddress = defaultChatAddress;
    QString phone = defaultPhone;
};

// The settings of the environment file at `envFilePath` (the app's own
// when empty), each falling back to its default.
Settings load(const QString& envFilePath = {});

// The chat link with the help text filled in.
QUrl chatUrl(const Settings& settings);

} // namespace SupportContact
