// The .env reader over any text: it answers or refuses, never crashes.
#include "utils/env_file.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)EnvFile::parse(text);
    } catch (const EnvFileError&) {
    }
    return 0;
}
