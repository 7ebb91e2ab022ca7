// The link engine alone: no window, an in-process interface behind the
// transport seam, the engine's own state.
#include "support/engine_fixture.h"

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

TEST_F(EngineTest, GearCaptureOnMobyWaitsForTheDataFrame)
{
    Plug(FakeMoby(2000), false);
    Connect();
    port->PumpAll();
    ASSERT_TRUE(d->ObdOnline);
    QList<QByteArray> readings;
    engine.On.GearCaptureReading = [&readings](const QByteArray& data) { readings << data; };
    d->GearCaptureOn = true;
    engine.SendCommand("010d\r");
    for (int i = 0; i < 8; ++i) port->Pump();
    // Speed and engine speed keep alternating: no request cuts across an acknowledgement.
    ASSERT_GE(readings.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readings[i].left(4), QByteArray(i % 2 == 0 ? "410d" : "410c")) << i;
    EXPECT_EQ(readings[1], QByteArray("410c1f40"));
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
