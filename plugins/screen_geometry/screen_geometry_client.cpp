/*
 * Asks the host over the screen-geometry channel for the primary display's size, checks the answer
 * and returns it as a QSizeF.
 */
#include "screen_geometry_client.h"

#include "engine/method_channel.h"
#include "screen_geometry_channel.h"

#include <QCborMap>

namespace plumaris::plugins {

namespace {
// This is a free function that takes the messenger by value, so the suspended coroutine does not
// hold the client object.
QCoro::Task<QSizeF> fetch(engine::BinaryMessenger* messenger) {
    const engine::MethodResult result = co_await engine::MethodChannel(messenger, screen_geometry::kChannel)
                                            .call(QStringLiteral("primaryDisplaySize"));
    if (!result.ok())
        throw ScreenGeometryError(result.code,
                                  QStringLiteral("Screen geometry failed: ") + result.describe());
    const QCborMap map = result.value.toMap();
    // A missing or non-numeric field becomes -1 and fails the check below. So does NaN, because
    // the test is written as a negation.
    const QSizeF size(map.value(QStringLiteral("width")).toDouble(-1),
                      map.value(QStringLiteral("height")).toDouble(-1));
    if (!(size.width() > 0 && size.height() > 0))
        throw ScreenGeometryError(QStringLiteral("bad-answer"),
                                  QStringLiteral("Screen geometry gave no usable size"));
    co_return size;
}
} // namespace

QCoro::Task<QSizeF> ScreenGeometryClient::primaryDisplaySize() const {
    return fetch(m_messenger);
}

} // namespace plumaris::plugins
