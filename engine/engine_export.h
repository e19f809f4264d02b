/*
 * Exports the engine's symbols when building it, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PLUMARIS_ENGINE_LIBRARY)
#define PLUMARIS_ENGINE_EXPORT Q_DECL_EXPORT
#else
#define PLUMARIS_ENGINE_EXPORT Q_DECL_IMPORT
#endif
