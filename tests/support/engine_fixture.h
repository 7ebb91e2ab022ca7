#pragma once
// The link without a window: its own state, the link manager as the program
// builds it, with an in-process interface behind the transport seam for
// ComPort1 (and another for the alternative port), and the engine's callbacks
// recorded (trace lines, timers, online switches, and what the stream hands
// the window). The clock stands still unless a test moves it, so data trace
// lines start with "0,5".
#include <gtest/gtest.h>

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <memory>

#include "link/framing.h"
#include "link/link_engine.h"
#include "link/link_manager.h"
#include "support/fake_transport.h"
#include "support/scripted_services.h"
#include "support/trace_text.h"

class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        altPort.StaysOpenOnDisconnect = true;
        Plug(FakeTransport::Device(), true);
        WireStream();
    }

    // The interface behind ComPort1, and the family "Connecter" would record
    // (with the settings it makes on the ports).
    void Plug(FakeTransport::Device device, bool elm)
    {
        port->Plug(std::move(device));
        choice.Elm = elm;
        manager.Choose(choice);
        engine.On.StatusLine = [this](const QString& l) { status << l; };
        engine.On.DataLine = [this](const QString& l) { trace << l; };
        engine.On.Timer = [this](LinkTimer t, bool on) { timers[t] = on; };
        engine.On.OnlineChanged = [this](bool on) { online << on; };
        engine.On.PortName = [] { return QStringLiteral("/dev/ttyUSB0"); };
    }
    void UseElm() { d->InterfaceIsElm = true; }
    void UseMoby() { d->InterfaceIsElm = false; }
    // "Connecter", with nothing to show.
    void Connect() { manager.Connect(choice); }

    // What the window's controls hand the stream, as values: as the window
    // starts, the live view and "Forcer la connection" ticked, thresholds 0.
    struct StreamControls {
        bool useRoadSpeed = false;       // "Utiliser la vitesse"
        bool forceConnection = true;     // "Forcer la connection"
        bool liveView = true;            // "Visualiser en temps réel"
        bool replyClock = false;         // "test horloge resyncro"
        vcl::Extended startRpm = 0;      // edRstart
        vcl::Extended stopRpm = 0;       // edRstop
    };

    // The stream's callbacks read the controls above and record what they
    // are handed into `calls`, in order: "show 1726" (gauge and label),
    // "stop" ("Stopper"), "draw 2" (the run drawn while it holds 2 samples),
    // "pressure 1010" (mbar), "capture 410d32" (a gear capture reading).
    // `trims` counts the passes that would keep the trace memos short.
    void WireStream()
    {
        engine.On.UseRoadSpeed = [this] { return controls.useRoadSpeed; };
        engine.On.ForceConnection = [this] { return controls.forceConnection; };
        engine.On.LiveView = [this] { return controls.liveView; };
        engine.On.ReplyClock = [this] { return controls.replyClock; };
        engine.On.StartThreshold = [this] { return controls.startRpm; };
        engine.On.StopThreshold = [this] { return controls.stopRpm; };
        engine.On.ShowEngineSpeed = [this](int rpm) { calls << QStringLiteral("show %1").arg(rpm); };
        engine.On.AcquisitionStopped = [this] { calls << QStringLiteral("stop"); };
        engine.On.DrawRun = [this] { calls << QStringLiteral("draw %1").arg(d->RunSampleCount); };
        engine.On.AtmosphericPressure = [this](int mbar) { calls << QStringLiteral("pressure %1").arg(mbar); };
        engine.On.GearCaptureReading = [this](const QByteArray& data) {
            calls << QStringLiteral("capture ") + QString::fromLatin1(data);
        };
        engine.On.TrimTraces = [this] { ++trims; };
    }

    // Online, not connecting, the view on and the dashboard not polling:
    // every reply is a streaming pass.
    void Stream()
    {
        d->ObdOnline = true;
        d->Connecting = false;
        d->RpmViewOn = true;
        d->DiagPollingOn = false;
    }

    // The state as at program start, the traces, timers and recorded calls
    // cleared: for tables of cases. The callbacks and the controls stay.
    void FreshState()
    {
        const bool elm = d->InterfaceIsElm;
        d->Reset();
        d->InterfaceIsElm = elm;
        status.clear();
        trace.clear();
        timers.clear();
        online.clear();
        calls.clear();
        trims = 0;
        port->Writes.clear();
        port->Drops = 0;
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
    QStringList Sent() const { return Traced(QStringLiteral(">>")); }
    // Raw replies traced at completion, and engine speeds traced by the
    // stream, in order.
    QStringList Received() const { return Traced(QStringLiteral("<<")); }

    FakeClock clock{46000.5};
    std::unique_ptr<LinkData> d = std::make_unique<LinkData>();
    FakeTransport comPort, altPort;
    LinkManager manager{*d, comPort, altPort};
    LinkEngine& engine = manager.Engine;
    // The port in use: ComPort1 unless a test chooses otherwise.
    FakeTransport* const port = &comPort;
    ConnectionChoice choice{false, true, 9600, QStringLiteral("/dev/ttyUSB0")};
    QStringList status, trace;
    std::map<LinkTimer, bool> timers;
    QList<bool> online;
    StreamControls controls;
    QStringList calls;
    int trims = 0;

private:
    // Data trace lines of a time stamp followed by the arrow, without both.
    QStringList Traced(const QString& arrow) const
    {
        static const QRegularExpression stamp(QStringLiteral("^[0-9][0-9,.E-]*$"));
        QStringList out;
        for (const QString& l : trace) {
            const qsizetype at = l.indexOf(arrow);
            if (at > 0 && stamp.match(l.left(at)).hasMatch()) out << l.mid(at + arrow.size());
        }
        return out;
    }
};
