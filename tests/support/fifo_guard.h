#pragma once
// A safety net for a test that offers a FIFO where a file is expected: should
// the code under test block opening it, the guard opens it from the other
// side after a generous time, so the test ends and fails (Fired) instead of
// hanging. Opened for reading and writing at once, a FIFO never blocks its
// opener; the guard closes it again at once, so a reader then sees its end.
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "support/wait_until.h"

class FifoGuard {
public:
    explicit FifoGuard(const QString& fifo, int ms = kSafetyNetMs) : path_(QFile::encodeName(fifo))
    {
        thread_ = std::thread([this, ms] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) return;
            fired_ = true;
            const int fd = ::open(path_.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    }
    ~FifoGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // The code under test blocked on the FIFO until the guard opened it.
    bool Fired()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fired_;
    }

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};
