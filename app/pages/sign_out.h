#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

class QWidget;

namespace SignOutTexts {
inline const QString unsentTitle = QStringLiteral("Cambios sin subir");
inline const QString unsentText =
    QStringLiteral("Hay cambios que aún no se han subido a la nube. Si cierras sesión ahora, se perderán.");
inline const QString stay = QStringLiteral("Quedarme");
inline const QString signOutAnyway = QStringLiteral("Cerrar sesión de todos modos");
} // namespace SignOutTexts

// Signs the teacher out from `context`'s window: waits for a transfer that
// is running, tries an upload when something has not reached the cloud,
// and asks before discarding what still has not; then wipes the local
// record, ends the session (locally even when offline) and restarts to the
// gate. Returns false when the teacher chose to stay or `context` went away
// before the record was wiped. A failing wipe throws (PreferenceStoreError)
// and nothing after it runs.
QCoro::Task<bool> signOutSafely(QWidget* context);
