/*
 * Saves a file whole by writing a QSaveFile temporary beside the target and renaming it over the
 * target, after checking the target and its folder. SaveTargetPath resolves symbolic links first,
 * so every later check, the temporary file and the rename work on the link's final target. Each
 * failure becomes an EInOutError whose French message is built from Start plus a reason, with
 * Reason turning an errno value into words. A test hook, held in one function-local static, can
 * inject an error code before the temporary file is created, before the write and before the
 * rename.
 */
#include "platform/whole_file.h"

#include <QFileInfo>
#include <algorithm>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sysutils.h"

namespace vcl {

namespace {

// The hook is a function-local static, so it exists on first use from any caller; an empty
// std::function means no injected faults.
SaveFaultHook& FaultHook()
{
    static SaveFaultHook hook;
    return hook;
}

// Gives 0 when no hook is set, so each call site reads 0 as "go on" and anything else as the errno
// value to fail with.
int Fault(SaveStep step, const QString& path)
{
    const SaveFaultHook& hook = FaultHook();
    return hook ? hook(step, path) : 0;
}

// Codes with the same cause share one text (ENOSPC and EDQUOT both read as a full disk); any other
// code is shown by its number.
QString Reason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("le disque est plein");
    case EFBIG: return QStringLiteral("la taille de fichier permise est dépassée");
    case EROFS: return QStringLiteral("le disque est en lecture seule");
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé");
    case EISDIR: return QStringLiteral("un dossier porte ce nom");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("le dossier n'existe pas");
    case ENAMETOOLONG: return QStringLiteral("le nom est trop long");
    case EIO: return QStringLiteral("erreur d'entrée-sortie sur le disque");
    default: return QStringLiteral("erreur système %1").arg(err);
    }
}

QString Start(const QString& path) { return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : "); }

QString ReadOnlyFileMessage(const QString& path) { return Start(path) + QStringLiteral("le fichier est en lecture seule."); }

// Loops because write may take fewer bytes than asked. Each call asks for at most 1 << 30 bytes,
// and EINTR is retried. Any other error returns false with errno still set, which SaveWholeFile
// then reports.
bool WriteAll(int fd, const char* p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(std::min<qint64>(left, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

QString SaveTargetPath(const QString& path)
{
    QFileInfo info(path);
    // At most 64 links are followed, so a cycle of links still ends; the result is the last path
    // reached, which need not exist.
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
    return info.filePath();
}

QString WriteErrorMessage(const QString& path, int err) { return Start(path) + Reason(err) + QLatin1Char('.'); }

QString WriteErrorReason(int err) { return Reason(err); }

QString NotRegularFileMessage(const QString& path, unsigned mode)
{
    QString what;
    if (S_ISDIR(mode)) what = QStringLiteral("un dossier");
    else if (S_ISFIFO(mode)) what = QStringLiteral("un tube nommé");
    else if (S_ISCHR(mode) || S_ISBLK(mode)) what = QStringLiteral("un périphérique");
    else if (S_ISSOCK(mode)) what = QStringLiteral("une socket");
    else what = QStringLiteral("un fichier spécial");
    return Start(path) + what + QStringLiteral(" porte ce nom.");
}

void RefuseSpecialFile(const QString& path)
{
    struct stat st {};
    // A failing stat, such as when nothing has that name, raises nothing; only an existing name
    // that is not a regular file is refused.
    if (::stat(QFile::encodeName(SaveTargetPath(path)).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EInOutError(NotRegularFileMessage(path, st.st_mode));
}

QString FolderNotWritableMessage(const QString& path, const QString& folder, int err)
{
    // Only EACCES and EPERM are worded as an unwritable folder; ENOSPC, for example, gets the
    // plain write-error message.
    if (err != EACCES && err != EPERM) return WriteErrorMessage(path, err);
    return Start(path) + QStringLiteral("le dossier ") + folder +
           QStringLiteral(" n'est pas accessible en écriture.");
}

void SetSaveFaultHook(SaveFaultHook hook) { FaultHook() = std::move(hook); }

void SaveWholeFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(SaveTargetPath(path));
    const QByteArray native = QFile::encodeName(target.filePath());
    const QString folder = target.absolutePath();
    struct stat st {};
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists) {
        // Replacing a FIFO, device or socket by a file would break what uses it.
        if (!S_ISREG(st.st_mode)) throw EInOutError(NotRegularFileMessage(path, st.st_mode));
        // No write bit at all is read-only, also for root, who writes through permissions.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(native.constData(), W_OK) != 0)
            throw EInOutError(ReadOnlyFileMessage(path));
    }
    // Creating the temporary file needs both write and search permission on the folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        throw EInOutError(FolderNotWritableMessage(path, folder, errno));

    QSaveFile file(target.filePath());
    // Without this fallback, QSaveFile could write into the target in place when no temporary file
    // can be made, and a failure would then leave a half-written file.
    file.setDirectWriteFallback(false);
    errno = 0;
    int err = Fault(SaveStep::CreateTemporary, path);
    // errno is cleared just before, so a stale value is not reported; a failed open that sets no
    // errno is reported as EIO.
    if (err == 0 && !file.open(QIODevice::WriteOnly)) err = errno ? errno : EIO;
    if (err != 0) throw EInOutError(FolderNotWritableMessage(path, folder, err));

    const int fd = file.handle();
    // The original owner and permission bits (07777 keeps the set-id and sticky bits) are copied
    // onto the temporary file; failures of either call are ignored.
    if (exists) {
        // Owner first: a change of owner clears the set-id bits the mode then gives back.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; another user's file becomes theirs.
        }
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            // The temporary file is ours: this cannot fail but on a file system without modes.
        }
    }
    err = Fault(SaveStep::Write, path);
    // fsync puts the content on disk before the rename, so the new name never points at data still
    // in memory; errno here comes from write or fsync.
    if (err == 0 && (!WriteAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0)) err = errno;
    if (err == 0) err = Fault(SaveStep::Rename, path);
    if (err != 0) {
        // Removes the temporary file, leaving the target untouched.
        file.cancelWriting();
        throw EInOutError(WriteErrorMessage(path, err));
    }
    errno = 0;
    // commit renames the temporary file over the target; a failure without errno is reported as
    // EIO.
    if (!file.commit()) throw EInOutError(WriteErrorMessage(path, errno ? errno : EIO));
}

} // namespace vcl
