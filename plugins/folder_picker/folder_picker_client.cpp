/*
 * Asks the host for a folder over the method channel and turns the answer into a coroutine result:
 * text is the chosen path, any other successful value means cancelled, and a failed call throws
 * FolderPickerError with the host's code.
 */
#include "folder_picker_client.h"

#include "engine/method_channel.h"
#include "folder_picker_channel.h"

#include <QCborMap>

namespace plumaris::plugins {

namespace {
// Taken by value, so the coroutine frame keeps its own arguments while the call is awaited.
QCoro::Task<std::optional<QString>> pick(engine::BinaryMessenger* messenger, QCborMap args) {
    const engine::MethodResult result = co_await engine::MethodChannel(messenger, folder_picker::kChannel)
                                            .call(QStringLiteral("getDirectoryPath"), args);
    if (!result.ok())
        throw FolderPickerError(result.code, QStringLiteral("Folder picker failed: ") + result.describe());
    if (!result.value.isString())
        co_return std::nullopt;
    co_return result.value.toString();
}
} // namespace

QCoro::Task<std::optional<QString>> FolderPickerClient::getDirectoryPath(QString initialDirectory,
                                                                         QString title) const {
    // Empty strings are left out, and the host then uses its own defaults.
    QCborMap args;
    if (!initialDirectory.isEmpty())
        args.insert(QStringLiteral("initialDirectory"), initialDirectory);
    if (!title.isEmpty())
        args.insert(QStringLiteral("title"), title);
    return pick(m_messenger, args);
}

} // namespace plumaris::plugins
