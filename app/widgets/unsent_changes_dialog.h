#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

class QWidget;

namespace UnsentChangesTexts {
inline const QString title = QStringLiteral("Cambios sin subir");
inline const QString text =
    QStringLiteral("Hay cambios que aún no se han subido a la nube. Si cierras sesión ahora, se perderán.");
inline const QString stay = QStringLiteral("Quedarme");
inline const QString signOutAnyway = QStringLiteral("Cerrar sesión de todos modos");
// Before linking another account, which may bring another teacher's session.
inline const QString linkText =
    QStringLiteral("Hay cambios que aún no se han subido a la nube. Si vinculas otra cuenta, se perderán.");
inline const QString linkAnyway = QStringLiteral("Vincular de todos modos");
} // namespace UnsentChangesTexts

// Asks over `context`'s window whether to sign out although some changes
// have not reached the cloud (object name "unsentChangesDialog", opened with
// open()); true to sign out, false to stay or when `context` goes away.
QCoro::Task<bool> askDiscardUnsentChanges(QWidget* context);

// The same question before linking a Google account, with its own text and
// "Vincular de todos modos"; true to link anyway.
QCoro::Task<bool> askLinkDespiteUnsentChanges(QWidget* context);
