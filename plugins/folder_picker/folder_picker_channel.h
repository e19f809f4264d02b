#pragma once

#include <QString>

// Contract of the folder-picker channel.
//   getDirectoryPath {initialDirectory?: text, title?: text}
//        -> text (the chosen folder's absolute path) | null (cancelled)
// The answer comes when the teacher closes the dialog.
// Errors: "busy" (a folder dialog is already open).
namespace plumaris::plugins::folder_picker {
inline const QString kChannel = QStringLiteral("plumaris/folder_picker");
inline const QString kRegistrarName = QStringLiteral("FolderPickerPlugin");
} // namespace plumaris::plugins::folder_picker
