// Both transports against the interface simulator on a pseudo-terminal.
#include "link_fixture.h"

#include <QFile>
#include <QSet>
#include <QTimer>

#include <sys/resource.h>

#include "support/obd_simulator.h"
#include "vehicle/bvget.h"

namespace {

class TransportTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ShortPauses();
    }
    void TearDown() override
    {
        if (sim) sim->Stop();
        LinkTest::TearDown();
    }

    void StartSim(ObdSimulator::Mode mode)
    {
        sim = std::make_unique<ObdSimulator>(mode);
        ASSERT_TRUE(sim->Start());
        form->ComComboBox1->setEditText(sim->SlavePath());
    }

    // Clicks "Connecter". With the alternate port the click only returns when
    // the port is closed, so `whileOpen` runs inside its loop and the port is
    // then closed as the window's closing would (the status panel is kept in
    // openPanel just before).
    void Connect(Transport t, const std::function<void()>& whileOpen)
    {
        form->cbAltCom->setChecked(t == Transport::AltPort);
        if (t == Transport::ComPort1) {
            form->Button1->click();
            whileOpen();
            openPanel = Panel();
            return;
        }
        bool ran = false;
        QTimer::singleShot(0, form.get(), [&] {
            ran = true;
            whileOpen();
            openPanel = Panel();
            form->Button8Click(nullptr);
        });
        form->Button1->click();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(form->AltPort->IsOpen);
        // A closed port is no link.
        EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    }

    // Runs as the open port's own loop does until cond holds: the alternative
    // port's passes with their read time-out, or ComPort1's events.
    bool PassUntil(const std::function<bool()>& cond) const
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > kSafetyNetMs) return false;
            if (form->AltPort->Listening) form->AltPort->ReadNext(form->AltPort->ReadTimeout);
            else QThread::msleep(1);
            vcl::TApplication::ProcessMessages();
        }
        return true;
    }

    std::unique_ptr<ObdSimulator> sim;
    QString openPanel;
};

// The share of one processor this thread has taken since it was made: a busy
// machine can only make it smaller.
class ThreadCpuShare {
public:
    ThreadCpuShare() : cpu_(Now()) { wall_.start(); }
    double Share() const { return (Now() - cpu_) / std::max(1e-3, wall_.nsecsElapsed() / 1e9); }

private:
    static double Now()
    {
        rusage u{};
        ::getrusage(RUSAGE_THREAD, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    double cpu_;
    QElapsedTimer wall_;
};

struct Route { ObdSimulator::Mode mode; int cbIf; Transport transport; const char* banner; };

class ElmRouteTest : public TransportTest, public ::testing::WithParamInterface<Route> {};

TEST_P(ElmRouteTest, ReachesOnlineWithTheExactStatusTrace)
{
    const Route r = GetParam();
    StartSim(r.mode);
    form->cbIf->setCurrentIndex(r.cbIf);
    QStringList status;
    Connect(r.transport, [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        status = Status();
    });
    const QStringList expected = {
        QString(),
        QStringLiteral("Ouverture du port ") + sim->SlavePath(),
        QStringLiteral("Réinitialisation de l'interface"),
        QStringLiteral("Interface ELM323 détectée."),
        QStringLiteral("atz") + QString::fromLatin1(r.banner) + QStringLiteral(" : ATZ 2"),
        QStringLiteral("ate0ok : ATE0 3"),
        QStringLiteral("Connexion OBD établie."),
        QStringLiteral("410c1af8 : ANSW 3"),
    };
    EXPECT_EQ(status, expected);
    EXPECT_EQ(openPanel, QStringLiteral("OBD Online"));
    EXPECT_EQ(sim->Commands(), (QList<QByteArray>{"atz", "ate0", "010c"}));
    EXPECT_EQ(sim->LineBaudRate(), 9600);
    EXPECT_TRUE(form->btReset->isEnabled() || r.transport == Transport::AltPort);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, ElmRouteTest,
    ::testing::Values(Route{ObdSimulator::Mode::Elm327, 1, Transport::ComPort1, "elm327v15"},
                      Route{ObdSimulator::Mode::Elm327, 1, Transport::AltPort, "elm327v15"},
                      Route{ObdSimulator::Mode::Elm323, 0, Transport::ComPort1, "elm323v20"},
                      Route{ObdSimulator::Mode::Elm323, 0, Transport::AltPort, "elm323v20"}));

class MobyRouteTest : public TransportTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(MobyRouteTest, ReachesOnlineAndCompletesARequestCycle)
{
    StartSim(ObdSimulator::Mode::Moby);
    form->cbIf->setCurrentIndex(2);
    QStringList status;
    QStringList data;
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        status = Status();
        form->SendCommand("010c\r");
        ASSERT_TRUE(WaitUntil([this] { return Data().contains(QStringLiteral("0,5<<410c1af8")); }));
        data = Data();
    });
    // The message box comes first, with its OK button.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Veuillez connecter l'interface, contact mis, et attendre que la LED \"connection\" s'allume, "
                             "puis cliquer sur OK."));
    const QStringList expected = {
        QString(),
        QStringLiteral("Ouverture du port ") + sim->SlavePath(),
        QStringLiteral("Recherche du protocole mOByDic utilisé"),
        QStringLiteral("Interface mOByDic, protocole détecté : KWP2000 fast init"),
        QStringLiteral("Connexion OBD établie."),
    };
    EXPECT_EQ(status, expected);
    // Query, request start, then mode and PID after the acknowledgement.
    EXPECT_EQ(sim->Received(), QByteArray("\x05\x02\x01\x0c", 4));
    const QStringList tail = data.mid(data.indexOf(QStringLiteral("0,5>>010c") + QChar(0x240D)));
    EXPECT_EQ(tail, (QStringList{QStringLiteral("0,5>>010c") + QChar(0x240D), QStringLiteral("0,5<<") + QChar(0x2406),
                                 QStringLiteral("0,5<<410c1af8")}));
    EXPECT_EQ(sim->LineBaudRate(), 9600);
}

INSTANTIATE_TEST_SUITE_P(Transports, MobyRouteTest, ::testing::Values(Transport::ComPort1, Transport::AltPort));

class BothTransports : public TransportTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(BothTransports, RepliesInPiecesCompleteOnceEach)
{
    StartSim(ObdSimulator::Mode::Elm327);
    sim->SetReplyChunks(4, 10);
    form->cbIf->setCurrentIndex(1);
    Connect(GetParam(), [&] { ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; })); });
    QStringList replies;
    for (const QString& l : Data())
        if (l.startsWith(QStringLiteral("0,5<<"))) replies << l.mid(5);
    const QChar cr(0x240D);
    EXPECT_EQ(replies, (QStringList{QStringLiteral("atz") + cr + cr + cr + QStringLiteral("ELM327 v1.5") + cr + cr + QStringLiteral(">"),
                                    QStringLiteral("ate0") + cr + QStringLiteral("OK") + cr + cr + QStringLiteral(">"),
                                    QStringLiteral("41 0C 1A F8 ") + cr + cr + QStringLiteral(">")}));
}

TEST_P(BothTransports, ThirtyEightThousandBaudIsSetOnTheLine)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->rb38400->setChecked(true);
    int baud = 0;
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.LinkState != LinkStep::Idle; }));
        baud = sim->LineBaudRate();
    });
    EXPECT_EQ(baud, 38400);
}

TEST_P(BothTransports, SearchingFirstIsRetriedThenOnline)
{
    StartSim(ObdSimulator::Mode::Elm327);
    sim->SetFirstRequest(ObdSimulator::FirstRequest::Searching);
    form->cbIf->setCurrentIndex(1);
    Connect(GetParam(), [&] { ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; })); });
    EXPECT_TRUE(Data().contains(QStringLiteral("Réponse non attendue : searchin410c1af8")));
    // The retry of an unchanged command is a bare carriage return.
    EXPECT_EQ(sim->Commands(), (QList<QByteArray>{"atz", "ate0", "010c", ""}));
    EXPECT_EQ(form->LinkRecord.UnexpectedReplyCount, 1);
}

// An interface that floods the line with text and never a prompt, as fast as
// the line takes it, while the engine speed is viewed: the reply is dropped
// once, nothing grows, the window handles its events, and the alternative
// port's loop does not spin on the flood. The reply after it is read alone.
TEST_P(BothTransports, AFloodWithoutPromptIsDroppedOnceAndNothingGrows)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    const QString runaway =
        QStringLiteral("Réponse trop longue ignorée : plus de %1 octets reçus sans fin de réponse.").arg(ReplyByteLimit);
    qsizetype largestReply = 0;
    int largestInput = 0;
    double loopCpuShare = 0;
    bool answered = false;
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        // The view asks, and the flood comes instead of the answer.
        sim->SetSilent(true);
        form->btRrpm->click();
        ASSERT_TRUE(WaitUntil([this] { return sim->CommandCount("") + sim->CommandCount("010c") >= 2; }));
        sim->SetFlood(true);
        const auto sample = [&] {
            largestReply = std::max(largestReply, form->LinkRecord.ReplyBuffer.size());
            largestInput = std::max(largestInput, form->ComPort1->InputCount());
        };
        ASSERT_TRUE(PassUntil([&] {
            sample();
            return Status().contains(runaway);
        }));
        // Another MiB of flood, taken the way the port's own loop takes
        // it; meanwhile "Stopper" is clicked through the event queue.
        const long long from = sim->BytesSent();
        const ThreadCpuShare cpu;
        QTimer::singleShot(0, form->btSrpm, [&] {
            form->btSrpm->click();
            answered = true;
        });
        ASSERT_TRUE(PassUntil([&] {
            sample();
            return answered && sim->BytesSent() - from > (1 << 20);
        }));
        loopCpuShare = cpu.Share();
        EXPECT_FALSE(form->LinkRecord.RpmViewOn);
        EXPECT_EQ(Status().last(), QStringLiteral("Arrêt d'acquisition"));

        // The flood ends with a prompt; the next reply is read alone.
        sim->SetFlood(false);
        sim->SetSilent(false);
        sim->Inject("\r>");
        ASSERT_TRUE(PassUntil([this] { return form->LinkRecord.Drop == ReplyDrop::None; }));
        form->btRrpm->click();
        ASSERT_TRUE(WaitUntil([this] { return form->lbRpm->text() == QStringLiteral("1726tr/mn"); }));
    });
    EXPECT_TRUE(answered);
    EXPECT_LE(largestReply, ReplyByteLimit);
    EXPECT_LE(largestInput, form->ComPort1->InBufferSize());
    // One line and one count for the whole flood.
    EXPECT_EQ(Status().count(runaway), 1);
    EXPECT_EQ(form->LinkRecord.UnexpectedReplyCount, 1);
    for (const QString& l : Status() + Data()) EXPECT_LE(l.size(), ReplyByteLimit + 40);
    if (GetParam() == Transport::AltPort) {
        EXPECT_LT(loopCpuShare, 0.5);
    }
    EXPECT_EQ(openPanel, QStringLiteral("OBD Online"));
}

TEST_P(BothTransports, GarbageAndOversizedMobyLengthsLeaveResetWorking)
{
    StartSim(ObdSimulator::Mode::Moby);
    form->cbIf->setCurrentIndex(2);
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        // A request whose frame has a length byte of 0x85: never completes.
        sim->QueueReply(QByteArray("\x06", 1));
        form->SendCommand("010c\r");
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.MobyAwaitingData; }));
        sim->Inject(QByteArray("\x02\x85\x48\x6b\x10\x41\x0c\x1a\xf8\x00", 10));
        QByteArray junk;
        std::srand(7);
        for (int i = 0; i < 600; ++i) junk.append(static_cast<char>(std::rand() & 0xFF));
        sim->Inject(junk);
        // Everything arrives; nothing of it completes a reply.
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ReplyBuffer.size() == 610; }));
        form->btReset->click();
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline && form->LinkRecord.ReplyBuffer.isEmpty(); }));
    });
    EXPECT_EQ(openPanel, QStringLiteral("OBD Online"));
}

TEST_P(BothTransports, RandomBytesOnAnElmLineLeaveResetWorking)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        std::srand(11);
        QByteArray junk;
        // One long reply of random bytes, ended by the only prompt.
        for (int i = 0; i < 3000; ++i) {
            const char c = static_cast<char>(std::rand() & 0xFF);
            if (c != '>') junk.append(c);
        }
        junk.append('>');
        const int before = static_cast<int>(Data().size());
        sim->Inject(junk);
        ASSERT_TRUE(WaitUntil([&] { return Data().size() > before && form->LinkRecord.ReplyBuffer.isEmpty(); }));
        form->btReset->setEnabled(true);
        form->btReset->click();
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline && form->LinkRecord.LinkState == LinkStep::Probe; }));
    });
    EXPECT_EQ(openPanel, QStringLiteral("OBD Online"));
    EXPECT_EQ(Status().last(), QStringLiteral("410c1af8 : ANSW 3"));
}

TEST_P(BothTransports, AFailingReplyHandlerIsShownAndTheLinkGoesOn)
{
    StartSim(ObdSimulator::Mode::Moby);
    form->cbIf->setCurrentIndex(2);
    bool stillListening = true;
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        // A manual command that is no mode and PID: the acknowledgement step
        // cannot read it and raises the conversion error.
        form->edManuCmd->setText(QStringLiteral("zzzz"));
        form->btCmdClick(form->btCmd);
        ASSERT_TRUE(WaitUntil([this] { return dialogs.messages.size() >= 2; }));
        if (GetParam() == Transport::AltPort) stillListening = form->AltPort->Listening;
        sim->ForgetHalfDoneRequest();   // the interface gives up waiting for mode and PID
        form->btReset->click();
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    });
    EXPECT_EQ(dialogs.messages.back().kind, vcl::MsgKind::Error);
    EXPECT_TRUE(stillListening);
    EXPECT_EQ(openPanel, QStringLiteral("OBD Online"));
}

// The gear capture on a mOByDic: its step runs on the acknowledgement too, so
// right behind the mode and PID of the request just acknowledged the capture
// starts its next request, before that request's data frame has come. The
// dialog takes nothing the interface did not answer.
TEST_P(BothTransports, GearCaptureOnMobyStartsARequestOnTheAcknowledgement)
{
    StartSim(ObdSimulator::Mode::Moby);
    sim->SetSpeed(60);
    sim->SetRpm(2400);
    form->cbIf->setCurrentIndex(2);
    const auto gears = std::make_unique<TForm2>();
    QByteArray wire;
    QStringList cycle;
    Connect(GetParam(), [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        gears->RadioButton3->click();
        gears->Button3->click();
        ASSERT_TRUE(form->GearCaptureOn);
        const qsizetype from = sim->Received().size();
        const qsizetype traced = Data().size();
        // The capture starts with the reply to this request.
        form->SendCommand("010c\r");
        ASSERT_TRUE(WaitUntil([&] { return sim->Received().size() >= from + 4 && Data().size() >= traced + 3; }));
        wire = sim->Received().mid(from, 4);
        cycle = Data().mid(traced, 3);
        gears->Button3->click();
        EXPECT_FALSE(form->GearCaptureOn);
    });
    // Request start, acknowledgement, mode and PID, and the capture's request.
    EXPECT_EQ(wire, QByteArray("\x02\x01\x0c\x02", 4));
    EXPECT_EQ(cycle, (QStringList{QStringLiteral("0,5>>010c") + QChar(0x240D), QStringLiteral("0,5<<") + QChar(0x2406),
                                  QStringLiteral("0,5>>010d") + QChar(0x240D)}));
    const QStringList row = {gears->edRv3->text(), gears->Edit3->text()};
    EXPECT_TRUE(row == (QStringList{"0", "0"}) || row == (QStringList{"60", "2400"})) << row.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Transports, BothTransports, ::testing::Values(Transport::ComPort1, Transport::AltPort));

// "Connecter" again while the port is open, with the mOByDic: the port's
// settings are made and the message box shown before the sequence goes back
// to its start, so a reply that comes while the box is open is still streamed.
TEST_F(TransportTest, ConnecterPutsTheSequenceBackAfterTheMobyBox)
{
    StartSim(ObdSimulator::Mode::Moby);
    form->cbIf->setCurrentIndex(2);
    form->Button1Click(form->Button1);
    ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    form->btRrpm->click();
    const auto streamed = [this] { return Data().filter(QStringLiteral("0,5<<1726")).size(); };
    ASSERT_TRUE(WaitUntil([&] { return streamed() >= 2; }));

    bool connecting = true, streamedWhileShown = false;
    LinkStep state = LinkStep::Idle;
    QString panel;
    TComEvents events = 0;
    dialogs.whileShown = [&](const ShownMessage&) {
        connecting = form->LinkRecord.Connecting;
        state = form->LinkRecord.LinkState;
        panel = Panel();
        events = form->ComPort1->Events;
        const qsizetype before = streamed();
        streamedWhileShown = WaitUntil([&] { return streamed() >= before + 2; });
    };
    form->Button1Click(form->Button1);
    dialogs.whileShown = nullptr;
    EXPECT_EQ(events, AllComEvents & ~evRxFlag);
    EXPECT_FALSE(connecting);
    EXPECT_EQ(state, LinkStep::ResetWait);   // as "Visualiser régime" left it
    EXPECT_EQ(panel, QStringLiteral("OBD Online"));
    EXPECT_TRUE(streamedWhileShown);
    // Then the panel, and the sequence at its start; the open port is neither
    // reopened nor reset.
    EXPECT_EQ(Panel(), QStringLiteral("Connexion OBD"));
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
    EXPECT_EQ(sim->Received().count('\x05'), 1);
    form->Button8Click(form->Button8);
}

TEST_F(TransportTest, ElmRepeatIsABareCarriageReturn)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->Button1Click(form->Button1);
    ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    form->SendCommand("010d\r");
    form->SendCommand("010d\r");
    form->SendCommand("Lxyz");
    ASSERT_TRUE(WaitUntil([this] { return sim->Commands().size() >= 5; }));
    QThread::msleep(50);
    EXPECT_TRUE(sim->Received().endsWith("010c\r010d\r\r"));
    EXPECT_EQ(sim->Commands().mid(3), (QList<QByteArray>{"010d", ""}));
    EXPECT_EQ(form->LinkRecord.LastCommand, QByteArray("010d\r"));
    EXPECT_EQ(Sent().mid(Sent().size() - 3), (QStringList{Cr("010d\r"), Cr("010d\r"), QStringLiteral("Lxyz")}));
}

TEST_F(TransportTest, TheTransportIsChosenByConnecterOnly)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->Button1Click(form->Button1);
    ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    // Ticking the box afterwards changes nothing until the next "Connecter".
    form->cbAltCom->setChecked(true);
    form->SendCommand("010d\r");
    ASSERT_TRUE(WaitUntil([this] { return sim->CommandCount("010d") == 1; }));
    ASSERT_TRUE(WaitUntil([this] { return Status().last().startsWith(QStringLiteral("410d")); }));
}

TEST_F(TransportTest, ComPort1WriteIsOnTheLineWhenItReturns)
{
    StartSim(ObdSimulator::Mode::Elm327);
    TComPort port(nullptr, "p");
    port.Port = sim->SlavePath();
    port.Open();
    ASSERT_TRUE(port.Connected());
    EXPECT_EQ(port.WriteStr("0105\r"), 5);
    // No event processing from here on: the bytes must already be written.
    QElapsedTimer t;
    t.start();
    while (!sim->Received().contains("0105\r") && t.elapsed() < kSafetyNetMs) QThread::msleep(5);
    EXPECT_TRUE(sim->Received().contains("0105\r"));
    // Closing right after a write loses nothing either.
    port.WriteStr("0106\r");
    port.Close();
    t.restart();
    while (!sim->Received().contains("0106\r") && t.elapsed() < kSafetyNetMs) QThread::msleep(5);
    EXPECT_TRUE(sim->Received().contains("0106\r"));
}

TEST_F(TransportTest, ConnectingAgainNeitherReopensNorResets)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->Button1Click(form->Button1);
    ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    const int lines = Status().size();
    form->Button1Click(form->Button1);
    EXPECT_EQ(Panel(), QStringLiteral("Connexion OBD"));
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
    EXPECT_TRUE(form->btReset->isEnabled());
    QThread::msleep(100);
    vcl::TApplication::ProcessMessages();
    EXPECT_EQ(Status().size(), lines);
    EXPECT_EQ(sim->CommandCount("atz"), 1);
}

TEST_F(TransportTest, ConnectingAgainOnTheOpenAlternatePortNeitherReopensNorResets)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->cbAltCom->setChecked(true);
    int lines = -1;
    bool returned = false;
    QTimer::singleShot(0, form.get(), [&] {
        const bool online = WaitUntil([this] { return form->LinkRecord.ObdOnline; });
        EXPECT_TRUE(online);
        lines = static_cast<int>(Status().size());
        form->btReset->setEnabled(false);
        // Inside the running loop: this click comes straight back.
        form->Button1Click(form->Button1);
        returned = true;
        EXPECT_EQ(Panel(), QStringLiteral("Connexion OBD"));
        EXPECT_TRUE(form->LinkRecord.Connecting);
        EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
        EXPECT_TRUE(form->btReset->isEnabled());
        QThread::msleep(100);
        WaitUntil([] { return false; }, 100);
        EXPECT_EQ(Status().size(), lines);
        EXPECT_EQ(sim->CommandCount("atz"), 1);
        form->close();
    });
    form->Button1Click(form->Button1);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(form->AltPort->IsOpen);
}

TEST_F(TransportTest, DisconnectClosesComPort1WithItsLine)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->Button1Click(form->Button1);
    ASSERT_TRUE(form->ComPort1->Connected());
    form->Button8Click(form->Button8);
    EXPECT_FALSE(form->ComPort1->Connected());
    EXPECT_FALSE(form->btReset->isEnabled());
    EXPECT_EQ(Status().last(), QStringLiteral("Fermeture du port..."));
    form->Button8Click(form->Button8);
    EXPECT_EQ(Status().count(QStringLiteral("Fermeture du port...")), 1);
}

TEST_F(TransportTest, DisconnectLeavesTheAlternatePortOpenUntilTheWindowCloses)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->cbAltCom->setChecked(true);
    bool stillOpen = false;
    QString panelAfter;
    QTimer::singleShot(0, form.get(), [&] {
        EXPECT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        form->Button8Click(form->Button8);
        vcl::TApplication::ProcessMessages();
        stillOpen = form->AltPort->IsOpen && form->AltPort->Listening;
        // The link is left as it was: the user's guide says so.
        panelAfter = Panel();
        EXPECT_TRUE(form->LinkRecord.ObdOnline);
        EXPECT_FALSE(form->btReset->isEnabled());
        form->close();   // the close query ends the read loop
    });
    form->Button1Click(form->Button1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(panelAfter, QStringLiteral("OBD Online"));
    EXPECT_FALSE(form->AltPort->IsOpen);
}

TEST_F(TransportTest, PulledDeviceShowsThePortErrorOnComPort1)
{
    StartSim(ObdSimulator::Mode::Elm327);
    form->cbIf->setCurrentIndex(1);
    form->Button1Click(form->Button1);
    ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    sim->Vanish();
    ASSERT_TRUE(WaitUntil([this] { return !form->ComPort1->Connected(); }));
    EXPECT_EQ(Status().count(QStringLiteral("Erreur sur le port.")), 1);
    // Reset does not crash on a closed port, and the window still closes.
    form->btReset->setEnabled(true);
    form->btReset->click();
    EXPECT_TRUE(form->close());
}

TEST_F(TransportTest, AlternateLoopShowsAFailingReplyHandlerAndGoesOn)
{
    StartSim(ObdSimulator::Mode::Moby);
    form->cbIf->setCurrentIndex(2);
    form->cbAltCom->setChecked(true);
    bool listening = false;
    size_t shown = 0;
    bool online = false;
    // Looks, between the loop's own reads, for the box the acknowledgement
    // brings; gives up only at the safety net.
    QTimer watch;
    QElapsedTimer waited;
    QObject::connect(&watch, &QTimer::timeout, form.get(), [&] {
        if (dialogs.messages.size() < 2 && waited.elapsed() < kSafetyNetMs) return;
        watch.stop();
        shown = dialogs.messages.size();
        listening = form->AltPort->Listening;
        sim->ForgetHalfDoneRequest();   // the interface gives up waiting for mode and PID
        form->btReset->click();
        online = WaitUntil([this] { return form->LinkRecord.ObdOnline; });
        form->close();
    });
    QTimer::singleShot(0, form.get(), [&] {
        if (!WaitUntil([this] { return form->LinkRecord.ObdOnline; })) {
            form->close();
            return;
        }
        form->edManuCmd->setText(QStringLiteral("zzzz"));
        form->btCmdClick(form->btCmd);
        // The acknowledgement is read by the loop itself meanwhile.
        waited.start();
        watch.start(10);
    });
    form->Button1Click(form->Button1);
    EXPECT_EQ(shown, 2u);   // the connection box, then the conversion error
    EXPECT_EQ(dialogs.messages.at(1).kind, vcl::MsgKind::Error);
    EXPECT_TRUE(listening);
    EXPECT_TRUE(online);
    EXPECT_FALSE(form->AltPort->IsOpen);
}

TEST_F(TransportTest, AlternatePortThatCannotOpen)
{
    UseElm();
    form->cbIf->setCurrentIndex(1);
    form->cbAltCom->setChecked(true);
    form->ComComboBox1->setEditText(QStringLiteral("/nonexistent/tty"));
    form->Button1Click(form->Button1);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Erreur ouverture port. /nonexistent/tty : ce port n'existe pas.")});
    EXPECT_TRUE(form->btReset->isEnabled());
    EXPECT_EQ(Panel(), QStringLiteral("Connexion OBD"));
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
    EXPECT_FALSE(form->AltPort->IsOpen);
}

TEST_F(TransportTest, ComPort1ThatCannotOpenRaisesAndSkipsTheRest)
{
    form->cbIf->setCurrentIndex(1);
    form->ComComboBox1->setEditText(QStringLiteral("/nonexistent/tty"));
    EXPECT_THROW(form->Button1Click(form->Button1), EComPort);
    EXPECT_EQ(Panel(), QStringLiteral("Connexion OBD"));
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_FALSE(form->btReset->isEnabled());
    EXPECT_TRUE(Status().isEmpty());
}

} // namespace

namespace {

TEST_F(LinkTest, RealPausesOfTwoSecondsBeforeAtzAndTheFirstRequest)
{
    ObdSimulator sim(ObdSimulator::Mode::Elm327);
    ASSERT_TRUE(sim.Start());
    form->ComComboBox1->setEditText(sim.SlavePath());
    form->cbIf->setCurrentIndex(1);
    // The instants the data trace shows "atz" going out, the reply to "ate0"
    // coming in (before the pause starts) and the first request going out
    // (after it ends): a busy machine only makes the pauses longer.
    QElapsedTimer t;
    qint64 atzSent = -1, ate0Answered = -1, firstRequestSent = -1;
    form->meData->OnLineAdded = [&](const QString& line) {
        if (atzSent < 0 && line.endsWith(QStringLiteral(">>") + Cr("atz\r"))) atzSent = t.elapsed();
        if (ate0Answered < 0 && form->LinkRecord.LinkState == LinkStep::EchoOff && line.contains(QStringLiteral("<<"))) ate0Answered = t.elapsed();
        if (ate0Answered >= 0 && firstRequestSent < 0 && line.endsWith(QStringLiteral(">>") + Cr("010c\r")))
            firstRequestSent = t.elapsed();
    };
    t.start();
    form->Button1->click();
    ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
    form->meData->OnLineAdded = nullptr;
    EXPECT_EQ(sim.CommandCount("atz"), 1);
    EXPECT_GE(atzSent, 1900);
    ASSERT_GE(ate0Answered, 0);
    ASSERT_GE(firstRequestSent, 0);
    EXPECT_GE(firstRequestSent - ate0Answered, 1900);
    form->Button8->click();
}

// A stopped simulator's device is gone, but its number is not handed out
// again while this program runs: a test program beside this one must never
// open a device whose lock file a closing port here may still hold.
TEST(Simulator, AStoppedDeviceIsGoneAndItsNumberIsNotReused)
{
    QSet<QString> paths;
    for (int i = 0; i < 3; ++i) {
        ObdSimulator sim(ObdSimulator::Mode::Elm327);
        ASSERT_TRUE(sim.Start());
        const QString path = sim.SlavePath();
        EXPECT_TRUE(QFile::exists(path));
        paths.insert(path);
        sim.Stop();
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(paths.size(), 3);
}

} // namespace

namespace {

// The serial link alone, with no window at all: its ports push what they read
// to the link manager, which hands it to the engine, so the interface comes
// online and is lost without a handler of the window on the way.
class SerialLinkAlone : public ::testing::TestWithParam<Transport> {
protected:
    SerialLinkAlone()
    {
        LinkCallbacks& on = link.Manager.Engine.On;
        on.StatusLine = [this](const QString& line) { status << line; };
        // The pauses before "atz" and the first request, short.
        on.Timer = [this](LinkTimer timer, bool enabled) {
            if (!enabled) return;
            if (timer == LinkTimer::Reset) QTimer::singleShot(30, &context, [this] { link.Manager.Engine.ResetStep(); });
            if (timer == LinkTimer::FirstRequest)
                QTimer::singleShot(30, &context, [this] { link.Manager.Engine.FirstRequest(); });
        };
        on.InterfaceLost = [this](const QString& message) { lost << message; };
    }
    // Runs events, reading the alternative port as its loop would.
    bool WaitUntil(const std::function<bool()>& cond)
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > kSafetyNetMs) return false;
            if (link.AltPort.Listening) link.AltPort.ReadNext(5);
            else QThread::msleep(2);
            vcl::TApplication::ProcessMessages();
        }
        return true;
    }

    FakeClock clock;
    LinkData data;
    SerialLink link{data};
    QObject context;
    QStringList status, lost;
};

TEST_P(SerialLinkAlone, ComesOnlineAndIsLostWithoutAWindow)
{
    ObdSimulator sim(ObdSimulator::Mode::Elm327);
    ASSERT_TRUE(sim.Start());
    const bool alternative = GetParam() == Transport::AltPort;
    bool ran = false;
    const auto whileOpen = [&] {
        ran = true;
        ASSERT_TRUE(WaitUntil([&] { return data.ObdOnline; }));
        EXPECT_EQ(sim.Commands(), (QList<QByteArray>{"atz", "ate0", "010c"}));
        EXPECT_EQ(status.last(), QStringLiteral("410c1af8 : ANSW 3"));
        sim.Vanish();
        ASSERT_TRUE(WaitUntil([&] { return !lost.isEmpty(); }));
    };
    if (alternative) QTimer::singleShot(0, &context, whileOpen);
    link.Manager.Connect({alternative, true, 9600, sim.SlavePath()});
    if (!alternative) whileOpen();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(data.ObdOnline);
    EXPECT_FALSE(link.ComPort1.Connected() || link.AltPort.IsOpen);
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0].contains(sim.SlavePath()));
}

INSTANTIATE_TEST_SUITE_P(Transports, SerialLinkAlone, ::testing::Values(Transport::ComPort1, Transport::AltPort),
                         TransportName);

} // namespace
