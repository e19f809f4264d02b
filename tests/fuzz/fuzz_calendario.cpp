// A calendar read from JSON and every day of its school year classified.
#include "fuzz_property.h"

#include "models/calendario_escolar.h"
#include "utils/calendario_sep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<fuzz::Json> json = fuzz::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!json)
        return 0;
    CalendarioEscolar calendario;
    try {
        calendario = CalendarioEscolar::fromJson(*json);
    } catch (const RecordFormatError&) {
        return 0;
    }
    const CalendarioSEP sep(calendario);
    // A bounded walk: the dates come from the input.
    QDate day = calendario.t1Inicio.date().addDays(-1);
    for (int i = 0; i < 400 && day.isValid(); ++i, day = day.addDays(1)) {
        (void)sep.getTipoDia(day);
        (void)sep.obtenerTooltipInhabil(day);
    }
    return 0;
}
