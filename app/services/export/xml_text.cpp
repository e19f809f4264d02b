/*
 * Finds the UTF-16 units XML 1.0 cannot hold. isXmlUnsafe judges one unit and looks at its
 * neighbours only for surrogates. xmlSafe turns each such unit into a space and keeps the length,
 * while withoutControlCharacters drops those units and every other one below 0x20.
 */
#include "services/export/xml_text.h"

namespace exportacion {

namespace {

bool isLoneSurrogate(QStringView text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

} // namespace

bool isXmlUnsafe(QStringView text, qsizetype i) {
    const char16_t u = text.at(i).unicode();
    if (u < 0x20)
        return u != u'\t' && u != u'\n' && u != u'\r';
    if (u == 0xFFFE || u == 0xFFFF)
        return true;
    return isLoneSurrogate(text, i);
}

QString xmlSafe(const QString& text) {
    QString out = text;
    // The test reads the unchanged input, so each surrogate half is judged against its original
    // neighbours.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isXmlUnsafe(text, i))
            out[i] = QLatin1Char(' ');
    return out;
}

QString withoutControlCharacters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).unicode() >= 0x20 && !isXmlUnsafe(text, i))
            out += text.at(i);
    return out;
}

} // namespace exportacion
