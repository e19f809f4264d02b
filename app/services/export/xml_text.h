#pragma once

#include <QString>
#include <QStringView>

namespace exportacion {

// True when the UTF-16 unit at `index` is one XML 1.0 cannot carry: a C0
// control other than tab, line feed and carriage return, U+FFFE, U+FFFF, or
// half of a surrogate pair without its other half.
bool isXmlUnsafe(QStringView text, qsizetype index);

// The text with every unit XML 1.0 cannot hold turned into a space, so a
// stray character in a name or a remark costs one blank and never the file.
// Valid surrogate pairs, tabs and line breaks are kept.
QString xmlSafe(const QString& text);

// The text without any control character (tab and line breaks included),
// U+FFFE, U+FFFF or lone surrogate half: what a sheet name may hold.
QString withoutControlCharacters(const QString& text);

} // namespace exportacion
