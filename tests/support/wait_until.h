#pragma once
// Runs the application's events until a condition holds or the time is up.
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "platform/application.h"

inline bool WaitUntil(const std::function<bool()>& cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        vcl::TApplication::ProcessMessages();
        QThread::msleep(1);
    }
    return true;
}
