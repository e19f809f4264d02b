/*
 * Converts between calendar dates and day counts from 1970-01-01, reads ISO-style date and time
 * text into microsecond counts, and writes microsecond counts back out as text. parseTemporal
 * walks the trimmed text with a Cursor and checks the syntax first. It checks field ranges only
 * after the whole text has matched, then builds the count with daysFromCivil. The formatters split
 * a count with floor division and turn the day part back into a date with civilFromDays. Every day
 * is taken as exactly 86400 seconds.
 */
#include "temporal.h"

#include <cstdio>

namespace localcloud {

// Counts years from March so that the leap day falls last in the year. The result is in 400-year
// eras of 146097 days, shifted so that 1970-01-01 is 0. Example for 1970-01-01: y becomes 1969,
// era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil, using the same March-based eras. Example for z = 0: z becomes 719468,
// era 4, doe 135080, yoe 369, doy 306, mp 10, so d = 1 and m = 1, and y goes from 1969 to 1970.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

static bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

static unsigned daysInMonth(std::int64_t y, unsigned m) {
  static const unsigned table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must already be 1..12 or the table read goes out of bounds; parseTemporal checks the month
  // before calling this.
  return m == 2 && isLeap(y) ? 29 : table[m - 1];
}

namespace {
// Forward-only reader over the trimmed text. peek gives '\0' past the end, so a character test at
// the end simply fails.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  bool atEnd() const { return i >= s.size(); }
  char peek() const { return atEnd() ? '\0' : s[i]; }
  // Reads exactly count digits. On failure i may already have moved, so callers give up at once.
  bool digits(int count, int& out) {
    out = 0;
    for (int k = 0; k < count; ++k) {
      if (atEnd() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
      ++i;
    }
    return true;
  }
  bool eat(char c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
};
}  // namespace

TemporalValue parseTemporal(std::string_view text) {
  TemporalValue v;
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  Cursor c{text.substr(a, b - a)};
  int year, month, day;
  // Every early return leaves status at its default, Syntax.
  if (!c.digits(4, year) || !c.eat('-') || !c.digits(2, month) || !c.eat('-') || !c.digits(2, day)) return v;
  int hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;
  if (c.peek() == 'T' || c.peek() == 't' || c.peek() == ' ') {
    ++c.i;
    if (!c.digits(2, hour) || !c.eat(':') || !c.digits(2, minute)) return v;
    v.hasTime = true;
    if (c.eat(':')) {
      if (!c.digits(2, second)) return v;
      if (c.eat('.')) {
        int scale = 0;
        bool roundUp = false;
        if (c.atEnd() || c.peek() < '0' || c.peek() > '9') return v;
        while (!c.atEnd() && c.peek() >= '0' && c.peek() <= '9') {
          // Only the first six digits are kept, and the seventh rounds the last one. Example
          // ".1234567" gives 123456, then '7' rounds it to 123457. ".5" is padded below to 500000.
          if (scale < 6) {
            fraction = fraction * 10 + (c.peek() - '0');
            ++scale;
          } else if (scale == 6) {
            roundUp = c.peek() >= '5';  // the database keeps microseconds and rounds the rest
            ++scale;
          }
          ++c.i;
        }
        while (scale < 6) {
          fraction *= 10;
          ++scale;
        }
        if (roundUp) ++fraction;
      }
    }
  }
  int offsetSeconds = 0;
  // One space may come between the time and the zone.
  if (c.peek() == ' ') ++c.i;
  if (c.peek() == 'Z' || c.peek() == 'z') {
    ++c.i;
    v.hasZone = true;
  } else if (c.peek() == '+' || c.peek() == '-') {
    const int sign = c.peek() == '-' ? -1 : 1;
    ++c.i;
    int oh = 0, om = 0;
    if (!c.digits(2, oh)) return v;
    if (c.eat(':')) {
      if (!c.digits(2, om)) return v;
    } else if (!c.atEnd()) {
      if (!c.digits(2, om)) return v;
    }
    // Example "+05:30" gives 19800 seconds, which are subtracted below so that micros is the UTC
    // instant.
    offsetSeconds = sign * (oh * 3600 + om * 60);
    v.hasZone = true;
  }
  if (!c.atEnd()) return v;
  // Checks the month before calling daysInMonth, which indexes its table with it. Only a text that
  // is fully well formed can get OutOfRange rather than Syntax.
  if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    v.status = TemporalValue::Status::OutOfRange;
    return v;
  }
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // Without a time or a zone, hour, minute, second, fraction and offset all stay zero, so micros
  // equals wallMicros at midnight.
  v.wallMicros = ((days * 86400 + hour * 3600 + minute * 60 + second) * 1000000) + fraction;
  v.micros = v.wallMicros - static_cast<std::int64_t>(offsetSeconds) * 1000000;
  v.status = TemporalValue::Status::Ok;
  return v;
}

// Floors both divisions so that times before 1970 land on the right day. Example micros = -1 gives
// frac 999999, days -1, secOfDay 86399, which is 1969-12-31T23:59:59.999999.
static void split(std::int64_t micros, std::int64_t& days, std::int64_t& secOfDay, std::int64_t& frac) {
  std::int64_t secs = micros / 1000000;
  frac = micros % 1000000;
  if (frac < 0) {
    frac += 1000000;
    --secs;
  }
  days = secs / 86400;
  secOfDay = secs % 86400;
  if (secOfDay < 0) {
    secOfDay += 86400;
    --days;
  }
}

std::string formatDate(std::int64_t micros) {
  std::int64_t days, sod, frac, y;
  unsigned m, d;
  split(micros, days, sod, frac);
  civilFromDays(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return buf;
}

std::string formatTimestampFixed(std::int64_t micros) {
  std::int64_t days, sod, frac, y;
  unsigned m, d;
  split(micros, days, sod, frac);
  civilFromDays(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%06lld", static_cast<long long>(y), m, d,
                static_cast<long long>(sod / 3600), static_cast<long long>(sod / 60 % 60),
                static_cast<long long>(sod % 60), static_cast<long long>(frac));
  return buf;
}

std::string formatTimestampPg(std::int64_t micros) {
  std::string s = formatTimestampFixed(micros);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace localcloud
