// The link engine alone: no window, an in-process interface behind the
// transport seam, the engine's own state.
#include "support/engine_fixture.h"

#include <optional>
#include <string>

#include "link/mode01.h"

namespace {

TEST_F(EngineTest, ElmSequenceReachesOnlineWithoutAWindow)
{
    ElmOnline();
    EXPECT_EQ(status, (QStringList{QString(), QStringLiteral("Ouverture du port /dev/ttyUSB0"),
                                   QStringLiteral("Réinitialisation de l'interface"),
                                   QStringLiteral("Interface ELM323 détectée."), QStringLiteral("atzelm327v15 : ATZ 2"),
                                   QStringLiteral("ate0ok : ATE0 3"), QStringLiteral("Connexion OBD établie."),
                                   QStringLiteral("410c1af8 : ANSW 3")}));
    EXPECT_EQ(port->Writes, (QList<QByteArray>{"atz\r", "ate0\r", "010c\r"}));
    EXPECT_EQ(online, (QList<bool>{false, true}));
    EXPECT_FALSE(d->Connecting);
    EXPECT_FALSE(timers[LinkTimer::Timeout]);   // the online reply stopped it
}

TEST_F(EngineTest, MobySequenceAndRequestCycle)
{
    Plug(FakeMoby(), false);
    Connect();
    // The protocol query goes out at once, untraced.
    EXPECT_EQ(port->Writes, QList<QByteArray>{QByteArray(1, '\x05')});
    EXPECT_TRUE(trace.isEmpty());
    port->PumpAll();
    EXPECT_TRUE(d->ObdOnline);
    EXPECT_TRUE(status.contains(QStringLiteral("Interface mOByDic, protocole détecté : KWP2000 fast init")));

    d->RpmViewOn = true;
    QList<int> shown;
    engine.On.ShowEngineSpeed = [&shown](int rpm) { shown << rpm; };
    engine.SendCommand("010c\r");
    // Each engine-speed answer brings the next request: a few rounds.
    for (int round = 0; round < 3; ++round) port->Pump(), port->Pump();
    EXPECT_EQ(shown, (QList<int>{1726, 1726, 1726}));
    const QList<QByteArray> cycle = {QByteArray(1, '\x02'), QByteArray(1, '\x01'), QByteArray(1, '\x0c')};
    EXPECT_EQ(port->Writes.mid(1, 6), cycle + cycle);
}

TEST_F(EngineTest, StreamRecordsARunFromItsOwnState)
{
    ElmOnline();
    QList<int> shown;
    int stops = 0;
    engine.On.ShowEngineSpeed = [&shown](int rpm) { shown << rpm; };
    engine.On.AcquisitionStopped = [&] { ++stops; };
    engine.On.StopThreshold = [] { return vcl::Extended(0); };
    d->RunSampleCount = 0;
    d->AcquisitionArmed = true;
    d->RpmViewOn = true;
    engine.SendCommand("010c\r");
    for (int i = 0; i < 5; ++i) {
        port->Pump();
        clock.now += 0.1 / 86400;
    }
    EXPECT_EQ(shown.size(), 5);
    EXPECT_EQ(d->RunSampleCount, 5);
    EXPECT_FLOAT_EQ(d->RunSamples[0].Rpm, 1726);
    EXPECT_FLOAT_EQ(d->RunSamples[4].Time, 0.4f);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(timers[LinkTimer::Timeout]);
    // The repeated request is a bare carriage return on an ELM interface.
    EXPECT_EQ(port->Writes.last(), QByteArray("\r"));
    EXPECT_EQ(Sent().last(), QStringLiteral("010c") + QChar(0x240D));
}

TEST_F(EngineTest, TwoEnginesShareNothing)
{
    ElmOnline();
    auto other = std::make_unique<LinkData>();
    LinkEngine second(*other);
    QStringList secondStatus;
    second.On.StatusLine = [&secondStatus](const QString& l) { secondStatus << l; };
    other->InterfaceIsElm = true;
    second.InterfaceReset();
    EXPECT_EQ(other->LinkState, LinkStep::ResetWait);
    EXPECT_TRUE(d->ObdOnline);
    EXPECT_EQ(d->LinkState, LinkStep::Probe);
    EXPECT_EQ(secondStatus.size(), 2);   // its own trace, not the first engine's
}

TEST_F(EngineTest, DashboardStepRunsOnlyWhilePollingAndAfterTheLinkStep)
{
    ElmOnline();
    QList<QPair<QByteArray, ReplyToken>> steps;
    engine.On.DashboardStep = [&steps](const QByteArray& data, ReplyToken token) { steps.append({data, token}); };
    port->Receive("41 05 7B \r\r>");
    EXPECT_TRUE(steps.isEmpty());
    d->DiagPollingOn = true;
    port->Receive("41 05 7B \r\r>");
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].first, QByteArray("41057b"));
    EXPECT_EQ(steps[0].second, ReplyToken::Answ);
    // While capturing, the dashboard sees the answer as the capture left it.
    d->GearCaptureOn = true;
    port->Receive("41 0D 32 \r\r>");
    EXPECT_EQ(steps.last().first, QByteArray("32"));
    // A reply the link step takes is not the dashboard's.
    port->Receive("BUS ERROR\r\r>");
    EXPECT_EQ(steps.size(), 2);
}

TEST_F(EngineTest, GearCaptureHandsOverWholeAnswersAndAlternatesRequests)
{
    ElmOnline();
    QList<QByteArray> readings;
    engine.On.GearCaptureReading = [&readings](const QByteArray& data) { readings << data; };
    d->GearCaptureOn = true;
    const int before = static_cast<int>(port->Writes.size());
    port->Receive("41 0D 32 \r\r>");
    port->Receive("41 0C 1A F8 \r\r>");
    EXPECT_EQ(readings, (QList<QByteArray>{"410d32", "410c1af8"}));
    EXPECT_EQ(Sent().mid(Sent().size() - 2),
              (QStringList{QStringLiteral("010c") + QChar(0x240D), QStringLiteral("010d") + QChar(0x240D)}));
    // The engine-speed request repeats the last command: a bare carriage return.
    EXPECT_EQ(port->Writes.mid(before), (QList<QByteArray>{"\r", "010d\r"}));
    EXPECT_FALSE(d->GearCaptureSawSpeed);
}

TEST_F(EngineTest, GearCaptureRunsOnAMobyAcknowledgementToo)
{
    Plug(FakeMoby(2000), false);
    Connect();
    port->PumpAll();
    ASSERT_TRUE(d->ObdOnline);
    QList<QByteArray> readings;
    engine.On.GearCaptureReading = [&readings](const QByteArray& data) { readings << data; };
    d->GearCaptureOn = true;
    engine.SendCommand("010d\r");
    port->Writes.clear();
    trace.clear();
    ASSERT_TRUE(port->Pump());   // the acknowledgement
    // The acknowledgement's pass sends the mode and PID, then the capture's
    // next request: a road speed again, nothing having been read yet.
    EXPECT_EQ(port->Writes,
              (QList<QByteArray>{QByteArray(1, '\x01'), QByteArray(1, '\x0d'), QByteArray(1, '\x02')}));
    EXPECT_EQ(readings, QList<QByteArray>{QByteArray(1, '\x06')});
    EXPECT_FALSE(d->GearCaptureSawSpeed);
    EXPECT_EQ(Received(), QStringList{QString(QChar(0x2406))});
    EXPECT_EQ(Sent(), QStringList{QStringLiteral("010d") + QChar(0x240D)});
    EXPECT_TRUE(d->MobyCommandPending && d->MobyAwaitingAck);
    EXPECT_TRUE(d->MobyAwaitingData);   // the frame of the first request is still awaited
    EXPECT_EQ(d->MobyPendingCommand, QByteArray("010d"));

    // Its data frame is read; the capture turns to the engine speed.
    ASSERT_TRUE(port->Pump());
    EXPECT_EQ(readings.last(), QByteArray("410d32"));
    EXPECT_TRUE(d->GearCaptureSawSpeed);
    EXPECT_EQ(Sent().last(), QStringLiteral("010c") + QChar(0x240D));
}

TEST_F(EngineTest, PressureReadingIsReportedOnce)
{
    ElmOnline();
    QList<int> mbar;
    engine.On.AtmosphericPressure = [&mbar](int v) { mbar << v; };
    d->PressureMode = PressureUse::Atmospheric;
    port->Receive("41 0B 65 \r\r>");
    port->Receive("41 0B 66 \r\r>");
    EXPECT_EQ(mbar, QList<int>{1010});
    EXPECT_EQ(d->PressureMode, PressureUse::Nothing);
}

TEST_F(EngineTest, UnsetCallbacksAreQuiet)
{
    // A bare engine still runs its sequence on its state.
    engine.On = LinkCallbacks{};
    d->InterfaceIsElm = true;
    engine.InterfaceReset();
    engine.ResetStep();
    engine.CompleteReply();
    EXPECT_EQ(d->LinkState, LinkStep::EchoOff);
    d->Connecting = false;
    d->ObdOnline = true;
    d->RpmViewOn = true;
    d->ReplyBuffer = "41 0C 1A F8 \r\r>";
    engine.CompleteReply();
    EXPECT_EQ(d->LastCommand, QByteArray("010c\r"));
}

// --- The link's own steps, as the window's handlers call them ----------------------

TEST_F(EngineTest, ConnecterStartsTheSequenceAfreshForTheChosenFamily)
{
    for (const bool elm : {true, false}) {
        FreshState();
        d->ReplyBuffer = "half a reply";
        d->Drop = ReplyDrop::Dropping;
        d->Connecting = false;
        d->ObdOnline = true;
        d->LinkState = LinkStep::Probe;
        // First the buffer and the family: the sequence is not touched yet.
        engine.SelectInterface(elm);
        EXPECT_TRUE(d->ReplyBuffer.isEmpty());
        EXPECT_EQ(d->Drop, ReplyDrop::None);
        EXPECT_EQ(d->InterfaceIsElm, elm);
        EXPECT_FALSE(d->Connecting);
        EXPECT_EQ(d->LinkState, LinkStep::Probe);
        engine.BeginConnection();
        EXPECT_TRUE(d->Connecting);
        EXPECT_EQ(d->LinkState, LinkStep::Idle);
        // Nothing is written before the port opens.
        EXPECT_TRUE(port->Writes.isEmpty());
    }
}

TEST_F(EngineTest, ViewArmAndStopAreEngineSteps)
{
    // Offline: the view is wanted, nothing is asked, the gear speed is kept.
    d->RunGearSpeedPer1000 = 12.5f;
    engine.StartEngineSpeedView(std::nullopt);
    EXPECT_TRUE(d->RpmViewOn);
    EXPECT_EQ(d->LinkState, LinkStep::ResetWait);
    EXPECT_FLOAT_EQ(d->RunGearSpeedPer1000, 12.5f);
    EXPECT_TRUE(port->Writes.isEmpty());
    EXPECT_TRUE(timers[LinkTimer::Timeout]);

    // Online: the first request goes out, with the gear's speed taken.
    ElmOnline();
    FreshState();
    d->ObdOnline = true;
    d->Connecting = false;
    engine.StartEngineSpeedView(25.5f);
    EXPECT_FLOAT_EQ(d->RunGearSpeedPer1000, 25.5f);
    EXPECT_EQ(port->Writes, QList<QByteArray>{"010c\r"});
    EXPECT_EQ(status, QStringList{QStringLiteral("Visualisation régime")});

    d->RunSampleCount = 5;
    engine.ArmAcquisition();
    EXPECT_EQ(d->RunSampleCount, 0);
    EXPECT_TRUE(d->AcquisitionArmed);
    EXPECT_EQ(status.last(), QStringLiteral("Acquisition en attente"));

    // "Stopper" while armed: nothing to draw.
    engine.StopAcquisition();
    EXPECT_FALSE(d->RpmViewOn || d->AcquisitionArmed || d->Acquiring);
    EXPECT_EQ(calls, QStringList{QStringLiteral("stop")});
    EXPECT_EQ(status.last(), QStringLiteral("Arrêt d'acquisition"));
    EXPECT_FALSE(timers[LinkTimer::Timeout]);

    // "Stopper" while recording draws the run first.
    calls.clear();
    d->RpmViewOn = d->Acquiring = true;
    d->RunSampleCount = 3;
    engine.StopAcquisition();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("draw 3"), QStringLiteral("stop")}));
    EXPECT_FALSE(d->Acquiring);
    EXPECT_EQ(d->RunSampleCount, 3);
}

TEST_F(EngineTest, PollingPressureCaptureAndDebugStartAreEngineSteps)
{
    ElmOnline();
    FreshState();
    engine.SetPolling(true);
    EXPECT_TRUE(d->DiagPollingOn);
    engine.RequestAtmosphericPressure();
    EXPECT_EQ(d->PressureMode, PressureUse::Atmospheric);
    EXPECT_EQ(port->Writes, QList<QByteArray>{"010b\r"});
    engine.StartBoostFeed();
    EXPECT_EQ(d->PressureMode, PressureUse::BoostGraph);
    // Polling off ends the boost feed too.
    engine.SetPolling(false);
    EXPECT_FALSE(d->DiagPollingOn);
    EXPECT_EQ(d->PressureMode, PressureUse::Nothing);

    engine.SetGearCapture(true);
    d->GearCaptureSawSpeed = true;
    engine.SetGearCapture(false);
    EXPECT_FALSE(d->GearCaptureOn);
    EXPECT_TRUE(d->GearCaptureSawSpeed);   // a toggle keeps where the capture was
    engine.ResetGearCapture();
    EXPECT_FALSE(d->GearCaptureSawSpeed);

    engine.DebugStart();
    EXPECT_TRUE(d->NoTransmit);
    EXPECT_TRUE(d->Connecting);
    EXPECT_EQ(d->LinkState, LinkStep::ResetWait);
    port->Writes.clear();
    engine.SendCommand("010d\r");
    EXPECT_TRUE(port->Writes.isEmpty());
}

// A closed port ("Déconnecter") and a lost one stop the same things, each as
// its own control does; only the loss tells the user.
struct PortGone {
    const char* name;
    bool lost;
};

class PortGoneTest : public EngineTest, public ::testing::WithParamInterface<PortGone> {};

TEST_P(PortGoneTest, StopsWhatRunsGoesOfflineAndLeavesNothingToFire)
{
    ElmOnline();
    QStringList order;
    engine.On.DrawRun = [&] { order << QStringLiteral("draw %1").arg(d->RunSampleCount); };
    engine.On.AcquisitionStopped = [&] { order << QStringLiteral("stop"); };
    engine.On.StopDiagnostics = [&] { order << QStringLiteral("diagnostics"); };
    engine.On.GearCaptureStopped = [&] { order << QStringLiteral("capture"); };
    engine.On.OnlineChanged = [&](bool on) { order << QStringLiteral("online %1").arg(on); };
    engine.On.InterfaceLost = [&](const QString& message) { order << message; };
    d->RpmViewOn = d->Acquiring = true;
    d->RunSampleCount = 7;
    d->DiagPollingOn = true;
    d->PressureMode = PressureUse::BoostGraph;
    d->GearCaptureOn = d->GearCaptureSawSpeed = true;
    timers[LinkTimer::Reset] = timers[LinkTimer::FirstRequest] = timers[LinkTimer::Timeout] = true;
    const QList<QByteArray> written = port->Writes;

    if (GetParam().lost) engine.InterfaceLost(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("la ligne a été coupée"));
    else engine.Disconnected();
    QStringList expected = {QStringLiteral("draw 7"), QStringLiteral("stop"), QStringLiteral("diagnostics"),
                            QStringLiteral("capture"), QStringLiteral("online 0")};
    if (GetParam().lost)
        expected << QStringLiteral("L'interface OBD du port /dev/ttyUSB0 est perdue ou débranchée (la ligne a été "
                                   "coupée). Rebranchez-la, puis cliquez sur \"Connecter\".");
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(d->RpmViewOn || d->AcquisitionArmed || d->Acquiring || d->DiagPollingOn || d->ObdOnline);
    EXPECT_FALSE(d->GearCaptureOn);
    EXPECT_TRUE(d->GearCaptureSawSpeed);   // as its own button leaves it
    EXPECT_EQ(d->PressureMode, PressureUse::Nothing);
    EXPECT_EQ(d->RunSampleCount, 7);   // the run is kept
    EXPECT_TRUE(d->Connecting);
    EXPECT_EQ(d->LinkState, LinkStep::Idle);
    for (const LinkTimer t : {LinkTimer::Reset, LinkTimer::FirstRequest, LinkTimer::Timeout}) EXPECT_FALSE(timers[t]);
    EXPECT_EQ(port->Writes, written);   // nothing goes to the closed port

    // Nothing running: nothing is stopped twice; the window's diagnostics
    // still get their say, and a loss is still told.
    order.clear();
    if (GetParam().lost) engine.InterfaceLost(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("x"));
    else engine.Disconnected();
    EXPECT_EQ(order.first(), QStringLiteral("diagnostics"));
    EXPECT_EQ(order.size(), GetParam().lost ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Table, PortGoneTest,
                         ::testing::Values(PortGone{"Disconnected", false}, PortGone{"Lost", true}),
                         [](const ::testing::TestParamInfo<PortGone>& info) { return std::string(info.param.name); });

// Whatever went out before, a reset writes "atz" in full: a new interface on
// the line knows nothing of the command before it.
TEST_F(EngineTest, EveryResetWritesAtzInFull)
{
    for (const char* before : {"atz\r", "010c\r"}) {
        ElmOnline();
        engine.SendCommand(before);
        port->Writes.clear();
        engine.InterfaceReset();
        engine.ResetStep();
        EXPECT_EQ(port->Writes, QList<QByteArray>{"atz\r"}) << before;
    }
}

// A reply whose pass raises leaves nothing behind in the buffer: the next
// reply is read alone.
TEST_F(EngineTest, AReplyThatRaisesIsNotGluedToTheNextOne)
{
    for (const bool elm : {true, false}) {
        if (elm) ElmOnline();
        else {
            Plug(FakeMoby(), false);
            Connect();
            port->PumpAll();
            ASSERT_TRUE(d->ObdOnline);
        }
        d->RpmViewOn = true;
        QList<int> shown;
        engine.On.ShowEngineSpeed = [&shown](int rpm) { shown << rpm; };
        // A truncated engine-speed answer raises the conversion error.
        if (elm) {
            EXPECT_THROW(port->Receive("41 0C\r\r>"), vcl::Exception);
        } else {
            d->MobyAwaitingData = true;
            EXPECT_THROW(port->Receive(QByteArray("\x02\x06\x48\x6b\x10\x41\x0c\x99", 8)), vcl::Exception);
        }
        EXPECT_TRUE(d->ReplyBuffer.isEmpty()) << elm;
        if (elm) {
            port->Receive("41 0C 1A F8 \r\r>");
        } else {
            d->MobyAwaitingData = true;
            port->Receive(QByteArray("\x02\x08\x48\x6b\x10\x41\x0c\x1a\xf8\x99", 10));
        }
        EXPECT_EQ(shown, QList<int>{1726}) << elm;
    }
}

// --- Mode 01 table ---------------------------------------------------------------

struct DecodeCase {
    const char* code;
    const char* reply;
    float value;
};

class Mode01Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Mode01Decode, RowDecodesItsAnswer)
{
    const DecodeCase c = GetParam();
    const Mode01Value* row = mode01::Find(c.code);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->Answers(c.reply));
    EXPECT_FLOAT_EQ(row->Decode(c.reply), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, Mode01Decode,
                         ::testing::Values(DecodeCase{"010C", "410c1af8", 1726}, DecodeCase{"010c", "410c0003", 0},
                                           DecodeCase{"010C", "410c1a", 6},   // one data byte: H is A
                                           DecodeCase{"010D", "410d32", 50}, DecodeCase{"010D", "410dff", 255},
                                           DecodeCase{"010B", "410b65", 101}));

TEST(Mode01, RowsKnowTheirRequestAndPrefix)
{
    EXPECT_EQ(mode01::EngineSpeed().Request(), QByteArray("010c\r"));
    EXPECT_EQ(mode01::RoadSpeed().Request(), QByteArray("010d\r"));
    EXPECT_EQ(mode01::ManifoldPressure().Request(), QByteArray("010b\r"));
    EXPECT_EQ(mode01::EngineSpeed().LabelText(), QStringLiteral("Régime (tr/mn)"));
    EXPECT_FALSE(mode01::EngineSpeed().Answers("410d1af8"));
    EXPECT_FALSE(mode01::EngineSpeed().Answers("410"));
    EXPECT_EQ(mode01::Find("0199"), nullptr);
    for (const Mode01Value& row : mode01::Table())
        EXPECT_EQ(QByteArray(row.Prefix), "41" + QByteArray(row.Code).mid(2).toLower()) << row.Code;
}

TEST(Mode01, MissingOrBadDataRaise)
{
    EXPECT_THROW(mode01::EngineSpeed().Decode("410c"), vcl::Exception);
    EXPECT_THROW(mode01::RoadSpeed().Decode("410dzz"), vcl::Exception);
}

} // namespace
