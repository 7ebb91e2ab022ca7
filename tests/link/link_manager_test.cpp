// The link manager without a window: which port "Connecter" takes, the
// settings both ports get, the order of its steps, the bytes a port pushes
// reaching the engine, "Déconnecter" and a lost port.
#include "support/engine_fixture.h"

#include <string>

namespace {

struct Choice {
    const char* name;
    bool alternative;
    bool elm;
    int baud;
};

class ManagerConnect : public EngineTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(ManagerConnect, TakesTheChosenPortAndSetsBoth)
{
    const Choice c = GetParam();
    altPort.Plug(c.elm ? FakeElm327() : FakeMoby());
    comPort.Plug(c.elm ? FakeElm327() : FakeMoby());
    FakeTransport& used = c.alternative ? altPort : comPort;
    FakeTransport& other = c.alternative ? comPort : altPort;
    std::vector<bool> resetUsable;
    manager.ResetUsable = [&](bool usable) { resetUsable.push_back(usable); };

    // The box and the panel come after the settings and before the sequence
    // goes back to its start; the port is not open yet.
    d->Connecting = false;
    d->ObdOnline = true;
    d->LinkState = LinkStep::Probe;
    d->ReplyBuffer = "half";
    bool shown = false;
    manager.Connect({c.alternative, c.elm, c.baud, QStringLiteral("/dev/ttyUSB1")}, [&] {
        shown = true;
        EXPECT_EQ(d->InterfaceIsElm, c.elm);
        EXPECT_TRUE(d->ReplyBuffer.isEmpty());
        for (const FakeTransport* p : {&comPort, &altPort}) {
            EXPECT_EQ(p->BaudRate, c.baud);
            EXPECT_EQ(p->EventCharEnabled, c.elm);
        }
        EXPECT_FALSE(d->Connecting);
        EXPECT_EQ(d->LinkState, LinkStep::Probe);
        EXPECT_FALSE(used.IsOpen());
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(&manager.Transport(), &used);
    EXPECT_TRUE(used.IsOpen());
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(resetUsable, std::vector<bool>{true});
    // The opening ran the interface reset, and only the chosen port is written.
    EXPECT_EQ(d->LinkState, c.elm ? LinkStep::ResetWait : LinkStep::Probe);
    if (c.elm) engine.ResetStep();
    EXPECT_EQ(used.Writes.size(), 1);
    EXPECT_EQ(used.Writes.first(), c.elm ? QByteArray("atz\r") : QByteArray(1, '\x05'));
    EXPECT_TRUE(other.Writes.isEmpty());
    // Its answers reach the engine, and the engine's requests go back to it.
    used.PumpAll();
    EXPECT_TRUE(c.elm ? d->LinkState == LinkStep::Probe : d->ObdOnline);
    EXPECT_TRUE(other.Writes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, ManagerConnect,
                         ::testing::Values(Choice{"ComPort1Elm9600", false, true, 9600},
                                           Choice{"ComPort1Moby", false, false, 9600},
                                           Choice{"AltPortElm38400", true, true, 38400},
                                           Choice{"AltPortMoby", true, false, 9600}),
                         [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

class Manager : public EngineTest {};

TEST_F(Manager, ConnectingAgainOnAnOpenPortNeitherReopensNorResets)
{
    Plug(FakeElm327(), true);
    Connect();
    engine.ResetStep();
    port->PumpAll();
    engine.FirstRequest();
    port->PumpAll();
    ASSERT_TRUE(d->ObdOnline);
    const QList<QByteArray> written = port->Writes;
    const QStringList lines = status;
    Connect();
    EXPECT_TRUE(d->Connecting);
    EXPECT_EQ(d->LinkState, LinkStep::Idle);
    EXPECT_EQ(port->Writes, written);
    EXPECT_EQ(status, lines);
}

TEST_F(Manager, EveryPortIsHeardAndWritesGoToThePortInUse)
{
    Plug(FakeElm327(), true);
    Connect();
    engine.ResetStep();
    ASSERT_EQ(comPort.Writes, QList<QByteArray>{"atz\r"});
    // A port opened outside "Connecter" is heard too (the hidden "Connecté").
    altPort.Receive("ATZ\r\r\rELM327 v1.5\r\r>");
    EXPECT_EQ(d->LinkState, LinkStep::EchoOff);
    EXPECT_EQ(comPort.Writes.last(), QByteArray("ate0\r"));
    EXPECT_TRUE(altPort.Writes.isEmpty());

    // The named handlers' events: received characters read from the port in
    // use, the event character.
    manager.ReadReceived(4);
    manager.PromptReceived();
    EXPECT_EQ(Received().last(), QString());
    EXPECT_EQ(d->UnexpectedReplyCount, 1);

    // A reply dropped for its length lets the port in use drop what waits.
    comPort.Receive(QByteArray(ReplyByteLimit + 1, 'x'));
    EXPECT_EQ(comPort.Drops, 1);
    EXPECT_EQ(altPort.Drops, 0);
}

TEST_F(Manager, DisconnectClosesComPort1AndStopsTheLink)
{
    Plug(FakeElm327(), true);
    Connect();
    std::vector<bool> resetUsable;
    manager.ResetUsable = [&](bool usable) { resetUsable.push_back(usable); };
    d->RpmViewOn = true;
    manager.Disconnect(false);
    EXPECT_FALSE(comPort.IsOpen());
    EXPECT_EQ(resetUsable, std::vector<bool>{false});
    EXPECT_FALSE(d->RpmViewOn);
    EXPECT_EQ(online, QList<bool>({false, false}));
}

TEST_F(Manager, TheAlternativePortStaysOpenUntilTheWindowCloses)
{
    Plug(FakeElm327(), true);
    choice.AlternativePort = true;
    Connect();
    ASSERT_TRUE(altPort.IsOpen());
    d->Connecting = false;
    d->ObdOnline = true;
    d->RpmViewOn = true;
    online.clear();
    // "Déconnecter": the port stays open, the link as it was, "Reset" unusable.
    bool resetUsable = true;
    manager.ResetUsable = [&](bool usable) { resetUsable = usable; };
    manager.Disconnect(false);
    EXPECT_TRUE(altPort.IsOpen());
    EXPECT_FALSE(resetUsable);
    EXPECT_TRUE(d->ObdOnline && d->RpmViewOn);
    EXPECT_TRUE(online.isEmpty());
    // The window closing closes it, and the link stops.
    manager.Disconnect(true);
    EXPECT_FALSE(altPort.IsOpen());
    EXPECT_FALSE(d->ObdOnline || d->RpmViewOn);
    EXPECT_EQ(online, QList<bool>{false});
}

TEST_F(Manager, ALostPortDisablesResetAndTellsItsPath)
{
    Plug(FakeElm327(), true);
    choice.PortName = QStringLiteral("/dev/ttyACM0");
    Connect();
    bool resetUsable = true;
    QStringList messages;
    manager.ResetUsable = [&](bool usable) { resetUsable = usable; };
    engine.On.InterfaceLost = [&](const QString& m) { messages << m; };
    d->Acquiring = d->RpmViewOn = true;
    comPort.Vanish(QStringLiteral("la ligne a été coupée"));
    EXPECT_FALSE(resetUsable);
    EXPECT_FALSE(d->Acquiring || d->RpmViewOn || d->ObdOnline);
    EXPECT_EQ(messages, QStringList{QStringLiteral("L'interface OBD du port /dev/ttyACM0 est perdue ou débranchée (la "
                                                   "ligne a été coupée). Rebranchez-la, puis cliquez sur \"Connecter\".")});
}

} // namespace
