#pragma once
// Runs the application's events until a condition holds or the time is up.
//
// The deadline is only a safety net for a test that went wrong: on a busy
// machine (sanitizers, two test runs side by side) an event can take seconds
// to come, so no test asserts how soon it comes. A test that must see time
// pass waits on the scripted clock (FakeClock, SimulatorClock) instead.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Long enough for any event on a loaded machine (a sanitized chart drawing
// fifty points took over a minute with the processors shared five ways);
// short enough that a test which waits for something that never comes still
// ends within its CTest time-out.
constexpr int kSafetyNetMs = 300000;

inline bool WaitUntil(const std::function<bool()>& cond, int ms = kSafetyNetMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms) return false;
        // As the application object's ProcessMessages, with Qt Core alone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return true;
}
