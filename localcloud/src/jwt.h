// HS256 access tokens.
#pragma once

#include "schema.h"

#include <string>

namespace localcloud {

// Returns header.payload.signature; the claims are signed as given, with no exp added here.
std::string signJwt(const Json& claims, const std::string& secret);

enum class JwtCheck { Ok, Malformed, BadSignature, Expired };
// Fills `claims` from the payload whenever it parses.
JwtCheck verifyJwt(const std::string& token, const std::string& secret, Json& claims);

}  // namespace localcloud
