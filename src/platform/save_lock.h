#pragma once
// The lock a save holds while it reads and rewrites a file: "<file>.lock"
// beside the file the save replaces, made and held by QLockFile, so that a
// second copy of the program waits for the first.
//
// A lock is obeyed only while something can really hold it. Before each try
// the lock file found there is looked at:
// - on this machine, it is held while the process it names is alive, made it
//   (same user) and has it open; a lock that is empty, unreadable, garbage,
//   from before the last start of the machine, or whose process is gone or
//   does not have it open (another program, or this very copy) is left behind
//   and is taken over;
// - made on another machine (a shared folder), the process cannot be seen:
//   it is taken over once it is older than ForeignLockStaleMs;
// - a folder or a special file of that name is never removed: the user is told.
// A lock seen as left behind is removed only when a second look, a moment
// later, finds the same file unchanged: a copy that has just made its lock
// has written its process number by then, and one that is giving its lock
// back has removed it. One that something still has locked (a copy whose
// process cannot be seen from here) is obeyed as a held lock, within the wait.
#include <QString>
#include <memory>

class QLockFile;

namespace vcl {

// A save holds the lock only while it reads and rewrites the file, never
// across a question to the user: well under a second for the largest files
// (bench/profile_bench), a few seconds at worst on a slow network share.
// Another machine's lock older than this was left by a copy that stopped.
constexpr int ForeignLockStaleMs = 10000;

class SaveLock {
public:
    // Takes the lock of a save of path, waiting at most waitMs for a copy that
    // really holds it. Raises EInOutError naming the file and the lock, with
    // the reason, when it cannot be had.
    SaveLock(const QString& path, int waitMs);
    ~SaveLock();  // gives it back
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    const QString& LockPath() const { return lockPath_; }

private:
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace vcl
