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
// number). An address that is missing or not an http(s) link keeps the
// default below. There is no default phone: a deployment that forgets it
// must not send teachers' help chats to somebody else's number, so without
// a usable SUPPORT_PHONE there is no link, and the console says which key
// is missing.
namespace SupportContact {

inline const QString defaultChatAddress = QStringLiteral("https://wa.me/");
inline const QString helpText = QStringLiteral("Hola, necesito ayuda con Plumaris App.");

struct Settings {
    QString chatAddress = defaultChatAddress;
    QString phone; // empty: not set
};

// The settings of the environment file at `envFilePath` (the app's own
// when empty). Warns on the console, naming the key, when the phone is
// missing or unusable.
Settings load(const QString& envFilePath = {});

// The chat link with the help text filled in; empty without a phone.
QUrl chatUrl(const Settings& settings);

} // namespace SupportContact
