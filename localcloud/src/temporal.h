// Dates and times in the text forms the database reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace localcloud {

struct TemporalValue {
  enum class Status { Ok, Syntax, OutOfRange } status = Status::Syntax;
  std::int64_t micros = 0;  // wall time as if UTC, the zone already applied when one was given
  std::int64_t wallMicros = 0;  // wall time as written, ignoring any zone
  bool hasTime = false;
  bool hasZone = false;
};

// YYYY-MM-DD, optionally followed by "T" or a space and HH:MM[:SS[.fraction]], optionally followed by
// "Z" or an offset (+HH, +HHMM, +HH:MM).
TemporalValue parseTemporal(std::string_view text);

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d);
void civilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d);

std::string formatDate(std::int64_t micros);            // YYYY-MM-DD
std::string formatTimestampPg(std::int64_t micros);     // YYYY-MM-DDTHH:MM:SS[.fraction without trailing zeros]
std::string formatTimestampFixed(std::int64_t micros);  // YYYY-MM-DDTHH:MM:SS.ffffff

}  // namespace localcloud
