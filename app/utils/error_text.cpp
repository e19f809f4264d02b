/*
 * Turns a captured exception back into text by rethrowing it and catching it by kind.
 */
#include "utils/error_text.h"

namespace ErrorText {

QString describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("error desconocido");
    }
}

} // namespace ErrorText
