// The date reader: what it accepts, it writes in both forms, and reads back.
#include "utils/iso_date.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Parses the fuzz bytes as a date. When the date is accepted, it writes it both as a full
// date-time and as a date only, parses each text back, and aborts with a message unless rewriting
// each reread value gives the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = IsoDate::parse(std::string_view(text));
    if (!value)
        return 0;
    const std::string full = IsoDate::formatUtf8(*value);
    const std::string day = IsoDate::formatDateUtf8(value->date());
    const auto fullAgain = IsoDate::parse(std::string_view(full));
    const auto dayAgain = IsoDate::parse(std::string_view(day));
    // The raw input is never compared, since it may be in any accepted form. Only the writer's
    // output must survive a second read and write.
    if (!fullAgain || IsoDate::formatUtf8(*fullAgain) != full || !dayAgain ||
        IsoDate::formatDateUtf8(dayAgain->date()) != day) {
        std::fprintf(stderr, "\"%s\" was written as \"%s\" / \"%s\", which do not read back\n", text.c_str(),
                     full.c_str(), day.c_str());
        std::abort();
    }
    return 0;
}
