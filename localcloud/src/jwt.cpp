/*
 * Builds and checks compact HS256 tokens. signJwt base64url-encodes a fixed header and the claims,
 * joins them with a dot, and appends the base64url HMAC-SHA256 of that text under the secret.
 * verifyJwt undoes those steps in order: split on exactly two dots, decode the three parts, parse
 * header and claims as JSON objects, require alg HS256, compare the signature, then read exp. The
 * caller's claims object is filled before the signature is checked, so it means something only
 * when Ok comes back.
 */
#include "jwt.h"

#include "util.h"

namespace localcloud {

std::string signJwt(const Json& claims, const std::string& secret) {
  const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const std::string signingInput = base64UrlEncode(header.dump()) + '.' + base64UrlEncode(claims.dump());
  return signingInput + '.' + base64UrlEncode(hmacSha256(secret, signingInput));
}

JwtCheck verifyJwt(const std::string& token, const std::string& secret, Json& claims) {
  const auto first = token.find('.');
  const auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
  // Exactly three parts are accepted: "a.b" has no second dot and "a.b.c.d" has a third, so both
  // are Malformed.
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return JwtCheck::Malformed;
  std::string headerText, payloadText, signature;
  if (!base64UrlDecode(token.substr(0, first), headerText) ||
      !base64UrlDecode(token.substr(first + 1, second - first - 1), payloadText) ||
      !base64UrlDecode(token.substr(second + 1), signature))
    return JwtCheck::Malformed;
  Json header;
  try {
    header = parseClientJson(headerText);
    claims = parseClientJson(payloadText);
  } catch (const std::exception&) {
    return JwtCheck::Malformed;
  }
  if (!header.is_object() || !claims.is_object()) return JwtCheck::Malformed;
  // Only the algorithm this server signs with; "none" and the others are refused outright.
  if (!header.contains("alg") || header["alg"] != "HS256") return JwtCheck::BadSignature;
  // The signed text is the header and payload exactly as sent, up to the second dot, not a
  // re-encoding of the parsed JSON.
  if (!constantTimeEquals(hmacSha256(secret, token.substr(0, second)), signature)) return JwtCheck::BadSignature;
  if (!claims.contains("exp") || !claims["exp"].is_number()) return JwtCheck::Malformed;
  // A token whose exp equals the current second already counts as Expired.
  if (claims["exp"].get<double>() <= static_cast<double>(nowSeconds())) return JwtCheck::Expired;
  return JwtCheck::Ok;
}

}  // namespace localcloud
