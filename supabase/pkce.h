#pragma once

#include <QByteArray>
#include <QString>

namespace plumaris::supabase::pkce {

// A new random code verifier: 64 characters of the URL-safe alphabet,
// drawn from the system's random source.
QString generateVerifier();
// The verifier form of random octets: base64url without padding.
QString verifierFromOctets(const QByteArray& octets);
// The S256 challenge of a verifier: base64url(SHA-256(verifier)), no padding.
QString challengeFor(const QString& verifier);

} // namespace plumaris::supabase::pkce
