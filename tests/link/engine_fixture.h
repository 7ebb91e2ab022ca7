#pragma once
// The link engine alone: its own state, an in-process interface behind the
// transport seam, and the engine's callbacks recorded (trace lines, timers,
// online switches). No window; the clock stands still, so data trace lines
// start with "0,5".
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <map>
#include <memory>

#include "link/framing.h"
#include "link/link_engine.h"
#include "support/fake_transport.h"
#include "support/scripted_services.h"
#include "trace_text.h"

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { Plug(FakeTransport::Device(), true); }

    // The interface behind the port, and the family "Connecter" would record.
    void Plug(FakeTransport::Device device, bool elm)
    {
        port = std::make_unique<FakeTransport>(std::move(device));
        d->InterfaceIsElm = elm;
        port->EventCharEnabled = elm;
        port->OnRxChar = [this](int n) { engine.ReceiveBytes(port->Read(n)); };
        port->OnRxFlag = [this] { engine.CompleteReply(); };
        port->OnAfterOpen = [this] { engine.InterfaceReset(); };
        engine.On.Write = [this](const QByteArray& b) { port->Write(b); };
        engine.On.StatusLine = [this](const QString& l) { status << l; };
        engine.On.DataLine = [this](const QString& l) { trace << l; };
        engine.On.Timer = [this](LinkTimer t, bool on) { timers[t] = on; };
        engine.On.OnlineChanged = [this](bool on) { online << on; };
        engine.On.PortName = [] { return QStringLiteral("/dev/ttyUSB0"); };
    }
    void UseElm() { d->InterfaceIsElm = true; }
    void UseMoby() { d->InterfaceIsElm = false; }
    void Connect() { port->Connect(QStringLiteral("/dev/ttyUSB0"), [](bool) {}); }

    // The state as at program start, the traces and timers cleared: for
    // tables of cases. The callbacks stay.
    void FreshState()
    {
        const bool elm = d->InterfaceIsElm;
        d->Reset();
        d->InterfaceIsElm = elm;
        status.clear();
        trace.clear();
        timers.clear();
        online.clear();
        port->Writes.clear();
    }

    // A complete reply, as the framing hands it over.
    void Reply(const QByteArray& raw)
    {
        d->ReplyBuffer = raw;
        engine.CompleteReply();
    }

    // Runs the ELM sequence to online: the pauses elapse as soon as asked.
    void ElmOnline()
    {
        Plug(FakeElm327(), true);
        Connect();
        ASSERT_TRUE(timers[LinkTimer::Reset]);
        engine.ResetStep();
        port->PumpAll();
        ASSERT_TRUE(timers[LinkTimer::FirstRequest]);
        engine.FirstRequest();
        port->PumpAll();
        ASSERT_TRUE(d->ObdOnline);
    }

    // Commands traced by SendCommand, in order ("atz\r" shows as "atz␍").
    QStringList Sent() const
    {
        QStringList out;
        for (const QString& l : trace)
            if (l.startsWith(QStringLiteral("0,5>>"))) out << l.mid(5);
        return out;
    }
    // Raw replies traced at completion, in order.
    QStringList Received() const
    {
        QStringList out;
        for (const QString& l : trace)
            if (l.startsWith(QStringLiteral("0,5<<"))) out << l.mid(5);
        return out;
    }

    FakeClock clock{46000.5};
    std::unique_ptr<LinkData> d = std::make_unique<LinkData>();
    LinkEngine engine{*d};
    std::unique_ptr<FakeTransport> port;
    QStringList status, trace;
    std::map<LinkTimer, bool> timers;
    QList<bool> online;
};
