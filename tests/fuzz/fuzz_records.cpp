// Every record reader over one JSON text.
#include "fuzz_property.h"

#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/calendario_escolar.h"
#include "models/calificacion.h"
#include "models/centro_trabajo.h"
#include "models/evidencia.h"
#include "models/grupo.h"
#include "models/rasgo_evaluacion.h"

// Parses the input as JSON and runs the fixed-point check for eight record types on the same
// value, so every type's reader sees every input. Text that is not JSON is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<fuzz::Json> json = fuzz::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!json)
        return 0;
    // A stored list holds objects; a single object is one record.
    const auto each = [](const fuzz::Json& value) {
        fuzz::checkFixedPoint<CentroTrabajo>(value);
        fuzz::checkFixedPoint<Grupo>(value);
        fuzz::checkFixedPoint<Alumno>(value);
        fuzz::checkFixedPoint<Asistencia>(value);
        fuzz::checkFixedPoint<RasgoEvaluacion>(value);
        fuzz::checkFixedPoint<Evidencia>(value);
        fuzz::checkFixedPoint<Calificacion>(value);
        fuzz::checkFixedPoint<CalendarioEscolar>(value);
    };
    // Each element is checked on its own, and the array itself is never read as a record.
    if (json->is_array()) {
        for (const fuzz::Json& element : *json)
            each(element);
    } else {
        each(*json);
    }
    return 0;
}
