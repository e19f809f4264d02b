/*
 * Serves the folder-picker channel with one non-blocking QFileDialog at a time. The handler checks
 * the call, fills in a start folder and title, opens the dialog and returns; the dialog's signals
 * later answer the stored reply. m_dialog, a guarded pointer, is what marks a dialog as open, and
 * it clears itself once the dialog deletes itself on close.
 */
#include "folder_picker_host.h"

#include "engine/host_view.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"
#include "folder_picker_channel.h"

#include <QCborMap>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

namespace plumaris::plugins {

FolderPickerHost::FolderPickerHost(engine::BinaryMessenger* messenger, QWidget* anchor, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
    , m_anchor(anchor) {
    engine::MethodChannel(m_messenger, folder_picker::kChannel)
        .setMethodCallHandler([this](const engine::MethodCall& call, const engine::MethodReply& reply) {
            if (call.method != QLatin1String("getDirectoryPath")) {
                reply.notImplemented();
                return;
            }
            // A second call while a dialog is open gets "busy" instead of a second dialog.
            if (m_dialog) {
                reply.error(QStringLiteral("busy"), QStringLiteral("A folder dialog is already open"));
                return;
            }
            const QCborMap args = call.arguments.toMap();
            QString start = args.value(QStringLiteral("initialDirectory")).toString();
            // An empty or nonexistent initialDirectory falls back to the home folder;
            // "/no/such/dir" opens at home.
            if (start.isEmpty() || !QDir(start).exists())
                start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
            QString title = args.value(QStringLiteral("title")).toString();
            if (title.isEmpty())
                title = QStringLiteral("Seleccionar carpeta");

            // With no anchor, or one already destroyed, the dialog has no parent window.
            QWidget* parentWindow = m_anchor ? m_anchor->window() : nullptr;
            auto* dialog = new QFileDialog(parentWindow, title, start);
            // Deleting on close also nulls m_dialog, which lets the next call through.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            m_dialog = dialog;

            // Exactly one answer, whichever way the dialog goes. A dialog
            // destroyed with its window never finishes; dropping the reply
            // then still answers the caller (with an error).
            auto answered = std::make_shared<bool>(false);
            // On accept, fileSelected comes before finished, and the shared flag turns the later
            // finished into a no-op; a rejection reaches only finished and answers null.
            connect(dialog, &QFileDialog::fileSelected, this, [reply, answered](const QString& path) {
                if (std::exchange(*answered, true))
                    return;
                // The answer is absolute and cleaned: "/home/a/../b/" becomes "/home/b".
                reply.success(QDir::cleanPath(QDir(path).absolutePath()));
            });
            connect(dialog, &QDialog::finished, this, [reply, answered](int) {
                if (!std::exchange(*answered, true))
                    reply.success(QCborValue(QCborValue::Null));
            });
            // open() returns at once, so the handler ends before a folder is chosen.
            dialog->open();
        });
}

FolderPickerHost::~FolderPickerHost() {
    // The handler goes first, so no new call can open a dialog while this one closes.
    engine::MethodChannel(m_messenger, folder_picker::kChannel).setMethodCallHandler({});
    if (m_dialog)
        m_dialog->close();
}

void FolderPickerHost::registerWith(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<FolderPickerHost>(registrar->messenger(), registrar->view()));
}

} // namespace plumaris::plugins
