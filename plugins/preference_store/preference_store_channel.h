#pragma once

#include <QString>

// Contract of the preference-store channel.
//   getAll            -> map key -> text | bool   (whole store, keys sorted)
//   setString {key, value: text | UTF-8 bytes} -> null   (on disk before the answer)
//   setBool   {key, value: bool} -> null
//   remove    {key}              -> bool (whether it existed)
//   clear                        -> null
// Errors: "bad-args", "io-error".
namespace plumaris::plugins::preference_store {
inline const QString kChannel = QStringLiteral("plumaris/preference_store");
inline const QString kRegistrarName = QStringLiteral("PreferenceStorePlugin");
} // namespace plumaris::plugins::preference_store
