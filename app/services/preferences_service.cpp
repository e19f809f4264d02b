/*
 * Keeps the teacher profile, two settings and the sync log as single keys in the platform's
 * preference store, which is reached again on every call through store(). Getters fall back to
 * defaults through stringOr, and the name and greeting helpers are built on those getters. The
 * sync log is one JSON array text that is rewritten whole on each addition. The two wipes differ
 * only in the RecordKeys predicate that picks which stored keys are removed.
 */
#include "preferences_service.h"

#include "services/platform.h"

#include "plugins/preference_store/preference_store_client.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>

using plumaris::plugins::PreferenceStoreClient;

namespace {

PreferenceStoreClient& store() {
    return Platform::preferences();
}

// Only an absent key yields the fallback. A stored empty string comes back as it is, because
// value_or replaces a missing value only.
QString stringOr(const QString& key, const QString& fallback = {}) {
    return store().getString(key).value_or(fallback);
}

const QString kMaestroGenerico = QStringLiteral("Maestro(a)");

// Removes, from a snapshot of the keys, each key `removes` picks.
template <class Pred> void removeKeys(Pred removes) {
    // The loop walks a copy of the key list taken before any removal, so removing keys does not
    // change the list being walked.
    const QStringList snapshot = store().getKeys();
    for (const QString& key : snapshot)
        if (removes(key))
            store().remove(key);
}

} // namespace

QString toString(NameFormat format) {
    switch (format) {
    case NameFormat::mayusculas:
        return QStringLiteral("NameFormat.mayusculas");
    case NameFormat::tipoOracion:
        return QStringLiteral("NameFormat.tipoOracion");
    }
    // Reached only for a value outside the two enumerators, and gives an empty string.
    return {};
}

void PreferencesService::saveMaestroProfile(const MaestroProfile& profile) {
    store().setString(keyNombres, profile.nombres);
    store().setString(keyApellidos, profile.apellidos);
    store().setString(keyMaterno, profile.apellidoMaterno);
    store().setString(keyTelefono, profile.telefono);
    store().setString(keyGenero, profile.genero);
    if (!profile.fechaNacimiento.isEmpty())
        store().setString(keyFechaNacimiento, profile.fechaNacimiento);
}

QString PreferencesService::getMaestroFirstName() {
    return stringOr(keyNombres);
}
QString PreferencesService::getMaestroLastName() {
    return stringOr(keyApellidos);
}
QString PreferencesService::getMaestroMaterno() {
    return stringOr(keyMaterno);
}
QString PreferencesService::getMaestroPhone() {
    return stringOr(keyTelefono);
}
QString PreferencesService::getMaestroBirthDate() {
    return stringOr(keyFechaNacimiento);
}
QString PreferencesService::getMaestroGender() {
    return stringOr(keyGenero, defaultGenero);
}

QString PreferencesService::getMaestroName() {
    // Example: first name "Ana" with no last name becomes "Ana " and then "Ana" after trimming.
    // When both are empty the result is the generic title.
    const QString name = QString(getMaestroFirstName() + QLatin1Char(' ') + getMaestroLastName()).trimmed();
    return name.isEmpty() ? kMaestroGenerico : name;
}

QString PreferencesService::getMaestroShortName() {
    const QString nombres = getMaestroFirstName().trimmed();
    // section returns the text before the first space, so "Ana María" gives "Ana". Trimming first
    // keeps a leading space from giving an empty first name.
    const QString primerNombre = nombres.section(QLatin1Char(' '), 0, 0);
    const QString name = QString(primerNombre + QLatin1Char(' ') + getMaestroLastName()).trimmed();
    return name.isEmpty() ? kMaestroGenerico : name;
}

QString PreferencesService::getRandomGreeting() {
    static const std::array<QString, 5> masculino = {
        QStringLiteral("¡Buen día, Maestro "),           QStringLiteral("¡De vuelta al trabajo, Maestro "),
        QStringLiteral("¡Listo para enseñar, Maestro "), QStringLiteral("¡Hola de nuevo, Maestro "),
        QStringLiteral("¡Bienvenido, Maestro "),
    };
    static const std::array<QString, 5> femenino = {
        QStringLiteral("¡Buen día, Maestra "),           QStringLiteral("¡De vuelta al trabajo, Maestra "),
        QStringLiteral("¡Lista para enseñar, Maestra "), QStringLiteral("¡Hola de nuevo, Maestra "),
        QStringLiteral("¡Bienvenida, Maestra "),
    };
    static const std::array<QString, 5> otro = {
        QStringLiteral("¡Buen día, "),       QStringLiteral("¡De vuelta al trabajo, "),
        QStringLiteral("¡Listo para hoy, "), QStringLiteral("¡Hola de nuevo, "),
        QStringLiteral("¡Bienvenido(a), "),
    };
    const QString genero = getMaestroGender();
    // Only the exact lower-case words pick a gendered list. Anything else, including the default
    // "otro", gets the neutral openings.
    const std::array<QString, 5>& openings = genero == QLatin1String("masculino")  ? masculino
                                             : genero == QLatin1String("femenino") ? femenino
                                                                                   : otro;
    // Monday is 1 and Sunday 7, so Friday opens the list.
    const int position = Platform::clock().today().dayOfWeek() % 5;
    return openings[static_cast<size_t>(position)] + getMaestroShortName() + QLatin1Char('!');
}

QString PreferencesService::getEstadoMexico() {
    return stringOr(keyEstadoMexico, defaultEstado);
}

void PreferencesService::saveEstadoMexico(const QString& estado) {
    store().setString(keyEstadoMexico, estado);
}

bool PreferencesService::isAutoSyncEnabled() {
    // A missing key means auto-sync is on.
    return store().getBool(keyAutoSync).value_or(true);
}

void PreferencesService::setAutoSyncEnabled(bool enabled) {
    store().setBool(keyAutoSync, enabled);
}

void PreferencesService::addSyncLog(const QString& message) {
    // The log is a diagnostic nobody reads back; an unreadable stored text
    // (or a non-text entry in it) is dropped rather than failing the
    // upload that reports through here.
    // Replacing it is fine, but it is said once on the console, so a log
    // that keeps starting over does not go unnoticed.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    if (const auto stored = store().getString(keySyncLogs)) {
        // With exceptions turned off, bad text parses to a discarded value. That value is not an
        // array, so it counts as unreadable and the log starts empty.
        const auto parsed = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, false);
        size_t dropped = 0;
        if (parsed.is_array()) {
            for (const auto& entry : parsed) {
                if (entry.is_string())
                    entries.push_back(entry);
                else
                    ++dropped;
            }
        }
        QString replaced;
        if (!parsed.is_array())
            replaced = QStringLiteral("El registro de sincronización guardado no se pudo leer; se empieza uno nuevo.");
        else if (dropped > 0)
            replaced = QStringLiteral("El registro de sincronización tenía %1 entrada(s) ilegible(s); se descartan.")
                           .arg(dropped);
        if (!replaced.isEmpty()) {
            const QByteArray line = replaced.toUtf8() + '\n';
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            std::fflush(stderr);
        }
    }
    const QString entry = QLatin1Char('[') + Platform::clock().now().toString(QStringLiteral("HH:mm")) +
                          QStringLiteral("] ") + message;
    // The newest entry goes first. Example: with 50 stored entries the insert makes 51, and the
    // erase removes index 50, the oldest.
    entries.insert(entries.begin(), entry.toStdString());
    if (entries.size() > static_cast<size_t>(maxSyncLogEntries))
        entries.erase(entries.begin() + maxSyncLogEntries, entries.end());
    // The whole array is written back every time, so an unreadable stored text is replaced by a
    // one-entry array.
    store().setString(keySyncLogs, QString::fromStdString(entries.dump()));
}

void PreferencesService::clearAllUserData() {
    removeKeys([](const QString& key) { return RecordKeys::removedAtSignOut(key); });
}

void PreferencesService::clearLocalRecord() {
    removeKeys([](const QString& key) { return RecordKeys::removedByLocalReset(key); });
}
