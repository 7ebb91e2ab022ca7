#pragma once
// Things that are not regular files, made where a test offers them as a file
// to write: a FIFO, a device, a socket, a folder. Each comes with the words a
// refusal uses for it, and a node's identity tells whether it was replaced.
#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <cstring>
#include <functional>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

struct SpecialFileKind {
    const char* name;
    // Makes it at path; false when this user cannot.
    std::function<bool(const QString& path)> make;
    const char* what;  // as the refusal says it ("un tube nommé")
};

inline void PrintTo(const SpecialFileKind& k, std::ostream* os) { *os << k.name; }

inline const std::array<SpecialFileKind, 4>& SpecialFileKinds()
{
    static const std::array<SpecialFileKind, 4> kinds = {{
        {"Fifo", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0; },
         "un tube nommé"},
        {"Device",
         [](const QString& path) {
             // Root makes a node of its own, like the null device's; anyone
             // else points at the null device, which only root could replace.
             if (::geteuid() == 0)
                 return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
             return ::symlink("/dev/null", QFile::encodeName(path).constData()) == 0;
         },
         "un périphérique"},
        {"Socket",
         [](const QString& path) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             const QByteArray native = QFile::encodeName(path);
             if (fd < 0 || native.size() >= qsizetype(sizeof addr.sun_path)) return false;
             std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));
             const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             ::close(fd);
             return made;
         },
         "une socket"},
        {"Folder", [](const QString& path) { return QDir().mkdir(path); }, "un dossier"},
    }};
    return kinds;
}

// The refusal of a write onto such a thing.
inline QString NotRegularFileRefusal(const QString& path, const SpecialFileKind& kind)
{
    return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : ") + QString::fromUtf8(kind.what) +
           QStringLiteral(" porte ce nom.");
}

// What a node is, its link not followed: equal before and after, it was not replaced.
struct NodeIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    dev_t rdev = 0;
    bool operator==(const NodeIdentity& o) const { return dev == o.dev && ino == o.ino && mode == o.mode && rdev == o.rdev; }
};

inline NodeIdentity NodeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_mode, st.st_rdev};
}
