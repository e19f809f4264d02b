// Small helpers of the local cloud: crypto, encodings, time and text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace localcloud {

std::string sha256(std::string_view data);                      // raw 32 bytes
std::string hmacSha256(std::string_view key, std::string_view data);  // raw 32 bytes
std::string hexEncode(std::string_view raw);
std::string base64Encode(std::string_view raw);
bool base64Decode(std::string_view text, std::string& out);
std::string base64UrlEncode(std::string_view raw);  // no padding
bool base64UrlDecode(std::string_view text, std::string& out);
std::string randomBytes(std::size_t count);
std::string randomToken(std::size_t chars);  // letters and digits
std::string uuid4();
bool constantTimeEquals(std::string_view a, std::string_view b);

// Salted PBKDF2-SHA256 in the form "pbkdf2-sha256$iterations$salt$hash" (salt and hash base64).
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view password, std::string_view stored);

std::int64_t nowMicros();  // UTC, since the epoch
std::int64_t nowSeconds();
// 2025-01-31T08:15:30.123456Z
std::string formatUtcMicros(std::int64_t micros);

std::string htmlEscape(std::string_view text);
std::string urlEncode(std::string_view text);
std::string toLower(std::string_view text);
std::string trim(std::string_view text);
// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past U+10FFFF. Kept text must be:
// the data file is JSON, which would write any other byte as U+FFFD, and two names would become one.
bool validUtf8(std::string_view text);

}  // namespace localcloud
