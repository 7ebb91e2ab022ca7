#include "platform/save_lock.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "platform/sysutils.h"
#include "platform/whole_file.h"

namespace vcl {

namespace {

constexpr int kPollMs = 20;
// Between the two looks at a lock left behind.
constexpr int kConfirmMs = 100;
// What a lock file can hold: a process number and three names.
constexpr int kLockBytes = 4096;

enum class Verdict {
    Absent,        // no lock: try to make one
    Held,          // a copy on this machine holds it
    HeldElsewhere, // another machine's recent lock
    LeftBehind,    // nothing holds it
    Changed,       // it changed while being read: look again
    Folder,        // a folder of that name
    Special,       // a FIFO, socket, device or link of that name
    Failed,        // it cannot even be looked at (err)
};

struct Look {
    Verdict verdict = Verdict::Absent;
    struct stat st {};
    QString machine;  // HeldElsewhere
    int err = 0;      // Failed
};

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

struct LockInfo {
    qint64 pid = 0;
    QByteArray app, host, hostId, bootId;
};

// The lines QLockFile writes: process number, program, host name, machine id, boot id.
bool ParseLock(const QByteArray& bytes, LockInfo& info)
{
    const QByteArrayList lines = bytes.split('\n');
    bool ok = false;
    info.pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || info.pid <= 0 || info.pid > INT_MAX) return false;
    info.app = lines.value(1);
    info.host = lines.value(2);
    info.hostId = lines.value(3);
    info.bootId = lines.value(4);
    return true;
}

bool MadeElsewhere(const LockInfo& info)
{
    const QByteArray ours = QSysInfo::machineUniqueId();
    if (!info.hostId.isEmpty() && !ours.isEmpty()) return info.hostId != ours;
    return !info.host.isEmpty() && QString::fromUtf8(info.host) != QSysInfo::machineHostName();
}

// The file-system user id of a process, or -1 when it cannot be read.
long long ProcessFileUid(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:")) continue;
        const QByteArrayList ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        const long long uid = ids.value(3).toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

// Whether the process the lock names has that very file open, as the copy
// that made it does until it gives it back.
bool ProcessHolds(const LockInfo& info, const struct stat& lock)
{
    const pid_t pid = static_cast<pid_t>(info.pid);
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    // The lock belongs to the user who made it: another user's process did not.
    const long long uid = ProcessFileUid(pid);
    if (uid >= 0 && uid != static_cast<long long>(lock.st_uid)) return false;
    const QByteArray fdDir = "/proc/" + QByteArray::number(info.pid) + "/fd";
    DIR* dir = ::opendir(fdDir.constData());
    if (!dir) {
        if (errno == ENOENT) return false;
        // Its open files cannot be seen: a program of another name does not hold it.
        char exe[PATH_MAX];
        const QByteArray link = "/proc/" + QByteArray::number(info.pid) + "/exe";
        const ssize_t n = ::readlink(link.constData(), exe, sizeof exe - 1);
        if (n > 0 && !info.app.isEmpty()) {
            QByteArray path(exe, static_cast<qsizetype>(n));
            if (path.endsWith(" (deleted)")) path.chop(10);
            return path.mid(path.lastIndexOf('/') + 1) == info.app;
        }
        return true;
    }
    bool holds = false;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        if (::stat((fdDir + '/' + e->d_name).constData(), &st) == 0 && st.st_dev == lock.st_dev &&
            st.st_ino == lock.st_ino) {
            holds = true;
            break;
        }
    }
    ::closedir(dir);
    return holds;
}

Look Inspect(const QByteArray& native)
{
    Look look;
    const auto seen = [&look](Verdict verdict) {
        look.verdict = verdict;
        return look;
    };
    if (::lstat(native.constData(), &look.st) != 0) {
        look.verdict = errno == ENOENT ? Verdict::Absent : Verdict::Failed;
        look.err = errno;
        return look;
    }
    if (S_ISDIR(look.st.st_mode)) return seen(Verdict::Folder);
    if (!S_ISREG(look.st.st_mode)) return seen(Verdict::Special);

    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP) return seen(Verdict::Changed);
        // Unreadable: nothing tells who made it.
        return seen(Verdict::LeftBehind);
    }
    struct stat opened {};
    QByteArray bytes(kLockBytes, Qt::Uninitialized);
    ssize_t n = -1;
    if (::fstat(fd, &opened) == 0 && SameFile(opened, look.st)) {
        do n = ::read(fd, bytes.data(), static_cast<size_t>(bytes.size()));
        while (n < 0 && errno == EINTR);
    }
    ::close(fd);
    if (n < 0) return seen(Verdict::Changed);
    bytes.truncate(n);

    LockInfo info;
    if (!ParseLock(bytes, info)) return seen(Verdict::LeftBehind);
    if (MadeElsewhere(info)) {
        const qint64 madeMs = qint64(look.st.st_mtim.tv_sec) * 1000 + look.st.st_mtim.tv_nsec / 1000000;
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - madeMs;
        if (std::llabs(age) > ForeignLockStaleMs) return seen(Verdict::LeftBehind);
        look.machine = QString::fromUtf8(info.host);
        return seen(Verdict::HeldElsewhere);
    }
    // Made before this machine last started: nothing of that time runs.
    if (!info.bootId.isEmpty() && info.bootId != QSysInfo::bootUniqueId())
        return seen(Verdict::LeftBehind);
    look.verdict = ProcessHolds(info, look.st) ? Verdict::Held : Verdict::LeftBehind;
    return look;
}

QString CannotWrite(const QString& path) { return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : "); }

// The message for a lock that cannot be made or looked at, with the system's reason.
QString CannotMakeMessage(const QString& path, const QString& lockPath, int err)
{
    if (err == ENAMETOOLONG)
        return CannotWrite(path) + QStringLiteral("le nom de son verrou ") + lockPath + QStringLiteral(" est trop long.");
    return FolderNotWritableMessage(path, QFileInfo(lockPath).absolutePath(), err);
}

// Why QLockFile could not make the lock, which it does not say: the same steps
// again, on the same name, give the system's reason. 0 when they now succeed.
int CreateFailure(const QByteArray& native)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    const char bytes[64] = {};
    int err = 0;
    if (::write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) err = errno ? errno : ENOSPC;
    ::close(fd);
    ::unlink(native.constData());
    return err;
}

// Removes a lock seen left behind twice. False when it changed in between
// (another copy took it over first) or something has it locked; raises when
// it cannot be removed.
bool RemoveLeftBehind(const QByteArray& native, const Look& look, const QString& path, const QString& lockPath)
{
    // Two copies removing the same lock: the one holding it removes it; the
    // other then finds another file, or none, under the name.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct Closer {
        int fd;
        ~Closer() { if (fd >= 0) ::close(fd); }
    } closer{fd};
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct stat now {};
    if (::lstat(native.constData(), &now) != 0 || !SameFile(now, look.st)) return false;
    if (::unlink(native.constData()) == 0 || errno == ENOENT) return true;
    const int err = errno;
    throw EInOutError(CannotWrite(path) + QStringLiteral("son verrou ") + lockPath +
                      QStringLiteral(", qu'aucune copie de Varlim ne tient, ne peut pas être supprimé (") +
                      WriteErrorReason(err) +
                      QStringLiteral("). Supprimez-le, au besoin avec les droits de son propriétaire, puis réessayez."));
}

} // namespace

SaveLock::SaveLock(const QString& path, int waitMs) : lockPath_(SaveTargetPath(path) + QStringLiteral(".lock"))
{
    const QByteArray native = QFile::encodeName(lockPath_);
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // Our own looks decide what is left behind; QLockFile only makes and holds the lock.
    lock_->setStaleLockTime(0);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    Look pending;              // a lock seen left behind, waiting for its second look
    Clock::time_point pendingSince;
    bool hasPending = false;
    QString machine;           // the other machine of the lock last seen held
    int unexplained = 0;
    for (;;) {
        const Look look = Inspect(native);
        switch (look.verdict) {
        case Verdict::Absent:
            hasPending = false;
            if (lock_->tryLock(0)) return;
            if (lock_->error() != QLockFile::LockFailedError) {
                int err = CreateFailure(native);
                if (err == 0 && ++unexplained < 3) continue;
                if (err == 0) {
                    // Nothing fails twice in a row the same way: the disk may be too full for its bytes.
                    struct statvfs fs {};
                    err = ::statvfs(QFile::encodeName(QFileInfo(lockPath_).absolutePath()).constData(), &fs) == 0 &&
                                  fs.f_bavail == 0
                              ? ENOSPC
                              : EIO;
                }
                throw EInOutError(CannotMakeMessage(path, lockPath_, err));
            }
            break;
        case Verdict::Failed:
            throw EInOutError(CannotMakeMessage(path, lockPath_, look.err));
        case Verdict::Folder:
            throw EInOutError(CannotWrite(path) + QStringLiteral("un dossier porte le nom de son verrou ") + lockPath_ +
                              QStringLiteral(". Supprimez ce dossier, puis réessayez."));
        case Verdict::Special:
            throw EInOutError(CannotWrite(path) + QStringLiteral("son verrou ") + lockPath_ +
                              QStringLiteral(" n'est pas un fichier ordinaire. Supprimez-le, puis réessayez."));
        case Verdict::Changed:
            hasPending = false;
            break;
        case Verdict::Held:
            hasPending = false;
            machine.clear();
            break;
        case Verdict::HeldElsewhere:
            hasPending = false;
            machine = look.machine;
            break;
        case Verdict::LeftBehind:
            if (hasPending && SameFile(pending.st, look.st)) {
                if (Clock::now() - pendingSince >= std::chrono::milliseconds(kConfirmMs)) {
                    hasPending = false;
                    if (RemoveLeftBehind(native, look, path, lockPath_)) continue;
                    // Locked all the same (by a copy whose process cannot be
                    // seen from here), or taken over by another copy first:
                    // obeyed as a held lock, within the wait.
                    machine.clear();
                }
            } else {
                pending = look;
                pendingSince = Clock::now();
                hasPending = true;
            }
            break;
        }
        // A lock left behind is taken over whatever the wait; only a held one makes the save give up.
        // One that cannot be removed because something has it locked counts as held.
        if (!hasPending && Clock::now() >= deadline) {
            const QString who = machine.isEmpty() ? QStringLiteral("une autre copie de Varlim")
                                                  : QStringLiteral("une copie de Varlim sur la machine ") + machine;
            throw EInOutError(CannotWrite(path) + QStringLiteral("il est utilisé par ") + who + QStringLiteral(" (verrou ") +
                              lockPath_ + QStringLiteral("). Réessayez quand elle aura fini."));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

SaveLock::~SaveLock() = default;

} // namespace vcl
