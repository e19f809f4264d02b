/*
 * Crypto, encoding, clock and text helpers built on OpenSSL and the standard library. The base64
 * encoders always write the standard alphabet, and the URL form is derived from it. The decoder
 * accepts both alphabets, so base64UrlDecode only has to reject the characters that belong to the
 * standard form. Password hashes are self-describing strings: verifyPassword reads the iteration
 * count and salt back from the string that hashPassword wrote. Random values come from RAND_bytes,
 * and randomBytes throws when it fails.
 */
#include "util.h"

#include "temporal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace localcloud {

std::string sha256(std::string_view data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string hexEncode(std::string_view raw) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(raw.size() * 2);
  for (unsigned char c : raw) {
    // High nibble first, two lowercase characters per byte.
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(std::string_view raw) {
  std::string out;
  // Four output characters per started group of three bytes; for example, 4 bytes give 8
  // characters, the last two of them "==".
  out.reserve((raw.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Stops with 0, 1 or 2 bytes left; the tail branches pad 1 byte with "==" and 2 bytes with "=".
  for (; i + 2 < raw.size(); i += 3) {
    unsigned v = (unsigned char)raw[i] << 16 | (unsigned char)raw[i + 1] << 8 | (unsigned char)raw[i + 2];
    out += kB64[v >> 18 & 63];
    out += kB64[v >> 12 & 63];
    out += kB64[v >> 6 & 63];
    out += kB64[v & 63];
  }
  if (i + 1 == raw.size()) {
    unsigned v = (unsigned char)raw[i] << 16;
    out += kB64[v >> 18 & 63];
    out += kB64[v >> 12 & 63];
    out += "==";
  } else if (i + 2 == raw.size()) {
    unsigned v = (unsigned char)raw[i] << 16 | (unsigned char)raw[i + 1] << 8;
    out += kB64[v >> 18 & 63];
    out += kB64[v >> 12 & 63];
    out += kB64[v >> 6 & 63];
    out += '=';
  }
  return out;
}

static int b64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  // Maps both the standard and the URL-safe characters for 62 and 63, so base64Decode reads either
  // form.
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Gathers 6 bits per character and emits a byte whenever 8 or more are pending. Bits left over at
// the end are dropped, so two characters give one byte. Older bits shift out of the unsigned
// buffer harmlessly, because only the low byte above bits is read.
bool base64Decode(std::string_view text, std::string& out) {
  out.clear();
  unsigned buffer = 0;
  int bits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    const int v = b64Value(text[i]);
    if (v < 0) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // After the first '=', only more '=' may follow.
  for (; i < text.size(); ++i)
    if (text[i] != '=') return false;
  return true;
}

std::string base64UrlEncode(std::string_view raw) {
  std::string s = base64Encode(raw);
  while (!s.empty() && s.back() == '=') s.pop_back();
  for (char& c : s) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return s;
}

bool base64UrlDecode(std::string_view text, std::string& out) {
  for (char c : text)
    if (c == '+' || c == '/' || c == '=') return false;
  return base64Decode(text, out);
}

std::string randomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("no random bytes available");
  return out;
}

std::string randomToken(std::size_t chars) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  out.reserve(chars);
  while (out.size() < chars) {
    for (unsigned char c : randomBytes(chars)) {
      // 248 is the largest multiple of 62 that fits in a byte. Bytes 248..255 are skipped, so c %
      // 62 hits each index exactly 4 times. Another round of random bytes is drawn if too many
      // were skipped.
      if (c >= 62 * 4) continue;  // keeps every letter equally likely
      out.push_back(alphabet[c % 62]);
      if (out.size() == chars) break;
    }
  }
  return out;
}

std::string uuid4() {
  std::string b = randomBytes(16);
  // Sets the version nibble to 4.
  b[6] = static_cast<char>((b[6] & 0x0F) | 0x40);
  // Sets the top two bits to 10, the RFC 4122 variant.
  b[8] = static_cast<char>((b[8] & 0x3F) | 0x80);
  const std::string h = hexEncode(b);
  return h.substr(0, 8) + '-' + h.substr(8, 4) + '-' + h.substr(12, 4) + '-' + h.substr(16, 4) + '-' +
         h.substr(20);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // CRYPTO_memcmp takes the same time wherever the bytes differ; only the length check returns
  // early.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

static constexpr int kPasswordIterations = 20000;

static std::string pbkdf2(std::string_view password, std::string_view salt, int iterations) {
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                    iterations, EVP_sha256(), sizeof out, out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string hashPassword(std::string_view password) {
  const std::string salt = randomBytes(16);
  // Salt and iteration count are stored with the hash so that verifyPassword can redo it. The
  // 16-byte salt gives 24 base64 characters and the 32-byte hash gives 44.
  return "pbkdf2-sha256$" + std::to_string(kPasswordIterations) + '$' + base64Encode(salt) + '$' +
         base64Encode(pbkdf2(password, salt, kPasswordIterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Splits on every '$'; reaching i == size flushes the last part, and "$$" yields an empty part.
  for (std::size_t i = 0; i <= stored.size(); ++i) {
    if (i == stored.size() || stored[i] == '$') {
      parts.emplace_back(stored.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  int iterations = 0;
  try {
    iterations = std::stoi(parts[1]);
  } catch (...) {
    return false;
  }
  std::string salt, hash;
  // Takes the count from the stored string, so a hash made with a different kPasswordIterations
  // still verifies.
  if (iterations <= 0 || !base64Decode(parts[2], salt) || !base64Decode(parts[3], hash)) return false;
  return constantTimeEquals(pbkdf2(password, salt, iterations), hash);
}

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Integer division truncates toward zero.
std::int64_t nowSeconds() { return nowMicros() / 1000000; }

std::string formatUtcMicros(std::int64_t micros) {
  std::string s = formatTimestampFixed(micros);
  return s + 'Z';
}

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Keeps only the RFC 3986 unreserved characters. Every other byte, including each byte of a
// multibyte UTF-8 character, becomes %XX in uppercase hex; a space becomes "%20".
std::string urlEncode(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

// ASCII letters only; other bytes are copied unchanged.
std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\n' || text[a] == '\r')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\n' || text[b - 1] == '\r'))
    --b;
  return std::string(text.substr(a, b - a));
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  // Checks the bounds itself, so a sequence cut off at the end fails instead of reading past it.
  auto continuation = [&](std::size_t at) { return at < n && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Only the second byte has a narrowed range for some lead bytes; for example, after 0xE0 it
    // must be 0xA0..0xBF. The remaining bytes just need the 10xxxxxx pattern.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;        // shorter forms exist
      else if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      else if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // A lead byte at the very end has no second byte, so the sequence is incomplete.
    if (i + 1 >= n) return false;
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k)
      if (!continuation(i + k)) return false;
    i += length;
  }
  return true;
}

}  // namespace localcloud
