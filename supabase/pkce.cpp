/*
 * Creates PKCE code verifiers and their S256 challenges, both as unpadded base64url text.
 */
#include "supabase/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace plumaris::supabase::pkce {

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

QString generateVerifier() {
    QByteArray bytes(48, Qt::Uninitialized);
    // 48 octets are filled as 12 32-bit words; 48 is a multiple of 3, so they encode to exactly 64
    // characters with no padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return verifierFromOctets(bytes);
}

QString verifierFromOctets(const QByteArray& octets) {
    return QString::fromLatin1(octets.toBase64(kBase64Url));
}

QString challengeFor(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kBase64Url));
}

} // namespace plumaris::supabase::pkce
