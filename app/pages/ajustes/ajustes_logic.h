#pragma once

#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The settings screen's rules, without any widget.
namespace AjustesLogic {

// The 32 states of the drop-down, in its order.
const QStringList& estados();
// The drop-down's item for `estado`, -1 when the stored value is none of
// them (the drop-down then keeps the value and shows no selection).
int estadoIndex(const QString& estado);

// The colours of the floating bars' text.
namespace BarColor {
inline const QColor white = QColor(0xFFFFFFFF);
inline const QColor green = QColor(0xFF4CAF50);
inline const QColor red = QColor(0xFFF44336);
inline const QColor orange = QColor(0xFFFF9800);
inline const QColor teal = QColor(0xFF009688);
} // namespace BarColor

// Texts of the screen and its dialogs.
namespace Texts {
inline const QString uploading = QStringLiteral("Respaldando datos en la nube...");
inline const QString uploaded = QStringLiteral("Sincronización completada ✅");
inline const QString uploadFailed = QStringLiteral("Error al sincronizar. Revisa tu conexión a internet ❌");
inline const QString downloadTitle = QStringLiteral("Descargar desde la Nube");
inline const QString downloadQuestion = QStringLiteral(
    "Esta acción sobrescribirá todos tus datos locales con la última copia almacenada en tu nube. "
    "¿Deseas continuar?");
inline const QString downloading = QStringLiteral("Descargando historial...");
inline const QString downloaded = QStringLiteral("Descarga exitosa. Reiniciando la aplicación...");
inline const QString downloadFailed = QStringLiteral("Error al descargar. Intenta nuevamente.");
inline const QString autoSyncOn = QStringLiteral("Autoguardado activado");
inline const QString autoSyncOff = QStringLiteral("Autoguardado desactivado");
inline const QString estadoUpdated = QStringLiteral("Estado actualizado: ");
inline const QString seeding = QStringLiteral("Cargando escuela de demostración...");
inline const QString seeded = QStringLiteral("¡Escuela demo cargada con éxito! 🎉");
inline const QString seedRefused = QStringLiteral("No se pudo cargar la escuela demo o ya existe.");
inline const QString seedFailed = QStringLiteral("Error al cargar datos demo: ");
inline const QString removingDemo = QStringLiteral("Removiendo escuela de demostración...");
inline const QString demoRemoved = QStringLiteral("Escuela demo removida con éxito. ✅");
inline const QString removeDemoFailed = QStringLiteral("Error al remover escuela demo: ");
inline const QString linkFailed = QStringLiteral("Error al vincular cuenta: ");
inline const QString reporting = QStringLiteral("Preparando reporte de errores...");
inline const QString reported = QStringLiteral("Reporte enviado con éxito. Gracias por tu ayuda ✅");
inline const QString reportFailed = QStringLiteral("No se pudo enviar el reporte. Revisa tu conexión ❌");
inline const QString reportLogged = QStringLiteral("Usuario envió reporte de error manualmente.");
inline const QString linked = QStringLiteral("Vinculada correctamente");
inline const QString notLinked = QStringLiteral("No vinculada");
inline const QString syncing = QStringLiteral("Sincronizando con la nube...");

inline const QString noSchool = QStringLiteral("Debe registrar al menos un centro de trabajo primero.");
// Saving writes the calendar here only; the next upload takes it to the cloud.
inline const QString datesSaved =
    QStringLiteral("Fechas actualizadas. Se subirán a la nube con el próximo respaldo.");
inline const QString datesFailed = QStringLiteral("Error al guardar fechas: ");

inline const QString cleaned = QStringLiteral("Limpieza selectiva completada con éxito ✅");
inline const QString cleanFailed = QStringLiteral("Error al borrar la información.");
inline const QString cleanFailedLog = QStringLiteral("Error en limpieza selectiva: ");
inline const QString videoCacheLog = QStringLiteral("Caché de Videoteca borrada por el usuario");
inline const QString preferencesLog = QStringLiteral("Preferencias locales restablecidas por el usuario");
inline const QString localRecordLog =
    QStringLiteral("Bases de datos locales borradas por el usuario (Reset)");
} // namespace Texts

// The palette a reset of the settings returns to.
inline const QString defaultThemeId = QStringLiteral("guinda_nem");

// The trimester-dates dialog --------------------------------------------

struct RangoFechas {
    QDate inicio;
    QDate fin;
    friend bool operator==(const RangoFechas&, const RangoFechas&) = default;
};

// "28 Ago 2025".
QString fechaCorta(const QDate& date);
// "28 Ago 2025 - 30 Nov 2025".
QString textoRango(const RangoFechas& rango);

// The three ranges of a calendar, as days.
std::array<RangoFechas, 3> rangosDe(const CalendarioEscolar& calendario);

// The school the dates are for: the school the calendar store last loaded
// for, when it is one of the schools shown; else the school the base
// calendar belongs to, when it is one; else the first school. None when
// there is no school that is not deleted.
std::optional<CentroTrabajo> escuelaDestino(const QList<CentroTrabajo>& centros,
                                            const std::optional<QString>& escuelaCargada,
                                            const CalendarioEscolar& base);

// The school calendar to save: the base calendar's id only when it already
// is that school's, the school's id and no state, the base's cycle and
// special days as they are, the three ranges, active, made and updated now.
CalendarioEscolar calendarioEscuela(const CalendarioEscolar& base, const QString& centroTrabajoId,
                                    const std::array<RangoFechas, 3>& rangos, const QDateTime& now);

// The storage dialog -----------------------------------------------------

struct StorageChoice {
    bool videoCache = true;
    bool preferences = false;
    bool localRecord = false;

    bool any() const { return videoCache || preferences || localRecord; }
};

} // namespace AjustesLogic
