#pragma once
// Files written whole (vehicules.ini, exports, logdiag.txt): the new content
// goes to a temporary file of its own in the target's folder, is flushed to
// disk and replaces the file in one rename, so the file is either the old one
// or the new one, whatever fails or however the program ends. Only a regular
// file is replaced: a folder, FIFO, device or socket of that name is refused.
// A symbolic link is followed and its target replaced; the target keeps its permissions and,
// where the process may, its owner. A file without any write permission is
// left alone, as read-only files are on Windows.
#include <QByteArray>
#include <QString>
#include <functional>

namespace vcl {

// Writes bytes as the whole new content of path. Raises EInOutError with a
// message naming the file and saying why; the file is then as it was and no
// temporary file is left.
void SaveWholeFile(const QString& path, const QByteArray& bytes);

// The file a save of path replaces: path, or the end of its chain of symbolic links.
QString SaveTargetPath(const QString& path);

// The message of a write refused with the system error code err (ENOSPC,
// EFBIG, ...): "Impossible d'écrire le fichier <path> : <why>."
QString WriteErrorMessage(const QString& path, int err);
// The <why> of that message alone ("le disque est plein", "accès refusé", ...).
QString WriteErrorReason(int err);
// The message for a name that holds something other than a regular file (the
// st_mode of stat): "Impossible d'écrire le fichier <path> : un tube nommé
// porte ce nom." (a folder, a device, a socket...).
QString NotRegularFileMessage(const QString& path, unsigned mode);
// Raises EInOutError with that message when path, its links followed, names
// something that exists and is not a regular file. Nothing is opened: a FIFO
// would block, and a device must never be replaced.
void RefuseSpecialFile(const QString& path);
// The message for a folder that cannot hold the temporary file (err EACCES or
// EPERM; another error gives the write error's message).
QString FolderNotWritableMessage(const QString& path, const QString& folder, int err);

// Where a save can fail, for tests: the hook returns the error code to fail
// with at that step, 0 to go on. A failure at Rename stands for the program
// ending before the new file took the old one's place.
enum class SaveStep { CreateTemporary, Write, Rename };
using SaveFaultHook = std::function<int(SaveStep step, const QString& path)>;
void SetSaveFaultHook(SaveFaultHook hook);

} // namespace vcl
