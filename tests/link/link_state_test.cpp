// The connection sequence driven reply by reply, without a port: on the link
// engine alone, and on the main window where the window's side shows (status
// panel, online controls, timers, trace memos).
#include "support/engine_fixture.h"
#include "link_fixture.h"

namespace {

// Drives the link engine with no port. Each helper feeds the replies of the ELM sequence in order
// and asserts the step it reaches, so a test that starts from one of them fails at the helper, not
// later.
class LinkStateTest : public EngineTest {
protected:
    // Echo off: "ate0" sent, waiting for its confirmation.
    void ToEchoOff()
    {
        // UseElm comes first so the reset takes the ELM path; ResetStep then sends "atz", and the
        // banner reply moves the link to EchoOff.
        UseElm();
        engine.InterfaceReset();
        engine.ResetStep();
        Reply("ATZ\r\r\rELM327 v1.5\r\r>");
        ASSERT_EQ(d->LinkState, LinkStep::EchoOff);
    }
    void ToProbe()
    {
        ToEchoOff();
        Reply("ATE0\rOK\r\r>");
        ASSERT_EQ(d->LinkState, LinkStep::Probe);
        // FirstRequest sends the "010c" request that the probe step's answer replies to; without
        // it the answer below would have no request in flight.
        engine.FirstRequest();
    }
    void ToOnline()
    {
        ToProbe();
        // An engine-speed answer in Probe is what turns ObdOnline on.
        Reply("41 0C 1A F8 \r\r>");
        ASSERT_TRUE(d->ObdOnline);
    }
};

// The engine does not check that "atz" went out. Any reply in the reset wait, even "?", moves the
// link to EchoOff and sends "ate0". The reset step still runs afterwards and adds "atz" after it.
TEST_F(LinkStateTest, AnyFirstReplyMovesOnEvenBeforeAtzIsSent)
{
    UseElm();
    engine.InterfaceReset();
    Reply("?\r>");
    EXPECT_EQ(d->LinkState, LinkStep::EchoOff);
    EXPECT_EQ(Sent(), QStringList{Cr("ate0\r")});
    EXPECT_TRUE(timers[LinkTimer::Reset]);
    engine.ResetStep();
    EXPECT_EQ(Sent(), (QStringList{Cr("ate0\r"), Cr("atz\r")}));
}

TEST_F(LinkStateTest, BusInitBeforeTheAnswerPassesAndIsLogged)
{
    ToProbe();
    // The bus-init prefix gets its own status line and the rest is still taken as the answer. The
    // reply's line shows it squeezed to lower case, then its token and 3, the number Probe lines
    // carry.
    Reply("BUS INIT: ...OK\r41 0C 1A F8 \r\r>");
    EXPECT_TRUE(d->ObdOnline);
    EXPECT_TRUE(status.contains(QStringLiteral("Initialisation bus OK.")));
    EXPECT_EQ(status.last(), QStringLiteral("businitok410c1af8 : BUS_OK 3"));
}

TEST_F(LinkStateTest, OnlineTestFormsInProbe)
{
    // Replies are given already squeezed and go straight to HandleLinkReply, which returns true
    // for every one of them in Probe. Only some mean a working link: the "410c" answer, with or
    // without the bus-init prefix, "6" and the three-byte report. A single byte, a "searchin"
    // prefix and a "410d" answer do not.
    struct Case { QByteArray data; bool online; };
    const Case cases[] = {
        {"410c1af8", true},
        {"businitok410c0000", true},
        {"6", true},
        {QByteArray("\x05\x00\x08", 3), true},
        {QByteArray("\x06", 1), false},
        {"searchin410c1af8", false},
        {"410d20", false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same state, so flags or counts from one case cannot decide the
        // next.
        FreshState();
        UseElm();
        d->Connecting = true;
        d->LinkState = LinkStep::Probe;
        EXPECT_TRUE(engine.HandleLinkReply(c.data, ReplyToken::Undef)) << c.data.toHex().constData();
        EXPECT_EQ(d->ObdOnline, c.online) << c.data.toHex().constData();
    }
}

// "NO DATA" in Probe ends the sequence. Nothing is resent, the time-out stops and the unexpected
// count stays 0. The last two status lines are the fatal error and then the reply's own line.
TEST_F(LinkStateTest, NoDataInProbeStopsTheSequence)
{
    ToProbe();
    const int sent = Sent().size();
    Reply("NO DATA\r\r>");
    EXPECT_FALSE(d->ObdOnline);
    EXPECT_EQ(d->LinkState, LinkStep::Probe);
    EXPECT_EQ(Sent().size(), sent);
    EXPECT_FALSE(timers[LinkTimer::Timeout]);
    EXPECT_EQ(d->UnexpectedReplyCount, 0);
    EXPECT_EQ(status.mid(status.size() - 2),
              (QStringList{QStringLiteral("Erreur fatale : PID non supporté par le calculateur"), QStringLiteral("nodata : NODATA 3")}));
}

// An unrecognised reply in Probe is written to the trace, counted once and answered by sending
// "010c" again, with the time-out stopped.
TEST_F(LinkStateTest, UnexpectedReplyInProbeIsTracedAndRetried)
{
    ToProbe();
    Reply("SEARCHING...\r\r>");
    EXPECT_TRUE(trace.contains(QStringLiteral("Réponse non attendue : searchin")));
    EXPECT_EQ(Sent().last(), Cr("010c\r"));
    EXPECT_EQ(d->UnexpectedReplyCount, 1);
    EXPECT_FALSE(timers[LinkTimer::Timeout]);
}

// The limit is fifteen. After 14 "?" replies the count is 14 and no reset line exists. The 15th
// writes the line once, zeroes the count, moves to ResetWait and arms the reset timer, and that
// same reply still sends one "ate0".
TEST_F(LinkStateTest, FifteenthUnexpectedReplyResetsAndStillResendsAte0)
{
    ToEchoOff();
    for (int i = 1; i <= 14; ++i) Reply("?\r>");
    EXPECT_FALSE(status.contains(QStringLiteral("Trop de réponses hors contexte, réinitialisation")));
    EXPECT_EQ(d->LinkState, LinkStep::EchoOff);
    EXPECT_EQ(d->UnexpectedReplyCount, 14);
    const int sent = Sent().size();
    Reply("?\r>");
    EXPECT_EQ(status.count(QStringLiteral("Trop de réponses hors contexte, réinitialisation")), 1);
    EXPECT_EQ(d->UnexpectedReplyCount, 0);
    EXPECT_EQ(d->LinkState, LinkStep::ResetWait);
    EXPECT_TRUE(timers[LinkTimer::Reset]);
    EXPECT_EQ(Sent().mid(sent), QStringList{Cr("ate0\r")});
}

// The unexpected count is not tied to a connection, and it restarts at each reset.
TEST_F(LinkStateTest, UnexpectedCountSurvivesAConnectionAndResetsEveryFifteen)
{
    UseElm();
    d->Connecting = true;
    const QString line = QStringLiteral("Trop de réponses hors contexte, réinitialisation");
    for (int i = 1; i <= 10; ++i) engine.HandleUnexpectedReply(LinkStep::Probe, "x");
    // A successful connection in between does not restart the count.
    engine.SetOnline(true);
    engine.SetOnline(false);
    // Trace: calls 11 to 14 write no line. Call 15 writes it and zeroes the count, so calls 16 to
    // 29 add nothing.
    for (int i = 11; i <= 29; ++i) {
        engine.HandleUnexpectedReply(LinkStep::Probe, "x");
        EXPECT_EQ(status.count(line), i >= 15 ? 1 : 0) << i;
    }
    // This is the 30th call, the fifteenth since the first reset, so the second line appears.
    engine.HandleUnexpectedReply(LinkStep::Probe, "x");
    EXPECT_EQ(status.count(line), 2);
}

// The limit on time-outs is five. Each of the first four logs "Timeout." and resends "ate0". The
// fifth clears TimeoutCount and starts the reset.
TEST_F(LinkStateTest, FifthTimeoutResets)
{
    ToEchoOff();
    for (int i = 1; i <= 4; ++i) engine.Timeout();
    EXPECT_EQ(status.count(QStringLiteral("Timeout.")), 4);
    EXPECT_FALSE(status.contains(QStringLiteral("Trop de timeouts, réinitialisation")));
    EXPECT_EQ(Sent().count(Cr("ate0\r")), 5);   // the first and four repeats
    engine.Timeout();
    EXPECT_TRUE(status.contains(QStringLiteral("Trop de timeouts, réinitialisation")));
    EXPECT_EQ(d->TimeoutCount, 0);
    EXPECT_EQ(d->LinkState, LinkStep::ResetWait);
    // The reset left LinkState 1: nothing is resent by this time-out.
    EXPECT_EQ(Sent().count(Cr("ate0\r")), 5);
}

TEST_F(LinkStateTest, TimeoutResendsWhatTheStateIsWaitingFor)
{
    // What a time-out resends depends on Connecting, the step and the engine-speed view. While
    // connecting, EchoOff resends "ate0" and Probe resends "010c"; Idle and ResetWait send
    // nothing. When not connecting, only an active view sends "010c", whatever the step. With
    // both, "ate0" goes before "010c".
    struct Case { bool connecting; LinkStep state; bool rpmView; QStringList sent; };
    const Case cases[] = {
        {true, LinkStep::Idle, false, {}},
        {true, LinkStep::ResetWait, false, {}},
        {true, LinkStep::EchoOff, false, {Cr("ate0\r")}},
        {true, LinkStep::Probe, false, {Cr("010c\r")}},
        {false, LinkStep::Probe, false, {}},
        {false, LinkStep::EchoOff, false, {}},
        {false, LinkStep::ResetWait, true, {Cr("010c\r")}},
        {true, LinkStep::EchoOff, true, {Cr("ate0\r"), Cr("010c\r")}},
    };
    for (const Case& c : cases) {
        FreshState();
        UseElm();
        d->Connecting = c.connecting;
        d->LinkState = c.state;
        d->RpmViewOn = c.rpmView;
        // The time-out timer is marked as running first, so the check below shows the time-out
        // leaves it running.
        timers[LinkTimer::Timeout] = true;
        engine.Timeout();
        // The step is printed as its number so a failing case can be found in the table.
        const QString what = QStringLiteral("connecting %1 state %2 view %3").arg(c.connecting).arg(static_cast<int>(c.state)).arg(c.rpmView);
        EXPECT_EQ(Sent(), c.sent) << what.toStdString();
        EXPECT_EQ(status, QStringList{QStringLiteral("Timeout.")}) << what.toStdString();
        EXPECT_EQ(d->TimeoutCount, 1) << what.toStdString();
        // The time-out goes on firing until a reply stops it.
        EXPECT_TRUE(timers[LinkTimer::Timeout]) << what.toStdString();
    }
}

// InterfaceReset only drops the half-read reply and puts the link back to connecting and offline.
// The counters, the view flag and the pressure mode are kept, so time-outs and unexpected replies
// keep counting across a reset.
TEST_F(LinkStateTest, ResetLeavesTheCountersAndOtherFlagsAlone)
{
    UseElm();
    d->TimeoutCount = 2;
    d->UnexpectedReplyCount = 7;
    d->RpmViewOn = true;
    d->PressureMode = PressureUse::BoostGraph;
    d->ReplyBuffer = "half a reply";
    engine.InterfaceReset();
    EXPECT_EQ(d->TimeoutCount, 2);
    EXPECT_EQ(d->UnexpectedReplyCount, 7);
    EXPECT_TRUE(d->RpmViewOn);
    EXPECT_EQ(d->PressureMode, PressureUse::BoostGraph);
    EXPECT_TRUE(d->ReplyBuffer.isEmpty());
    EXPECT_TRUE(d->Connecting);
    EXPECT_FALSE(d->ObdOnline);
}

// "BUS INIT" during the reset wait moves the link to EchoOff and sends "ate0", like any reply in
// that step. It is logged, and its line carries 2, the EchoOff number.
TEST_F(LinkStateTest, BusInitInResetWaitIsLoggedAndMovesOn)
{
    UseElm();
    engine.InterfaceReset();
    Reply("BUS INIT: ...OK\r\r>");
    EXPECT_EQ(d->LinkState, LinkStep::EchoOff);
    EXPECT_EQ(Sent(), QStringList{Cr("ate0\r")});
    EXPECT_EQ(status.mid(status.size() - 2),
              (QStringList{QStringLiteral("Initialisation bus OK."), QStringLiteral("businitok : BUS_OK 2")}));
}

// A reply made only of line ends and the prompt squeezes to an empty string. It is logged with the
// UNDEF token and nothing else reaches the status memo.
TEST_F(LinkStateTest, EmptyElmReplyIsDispatchedAsUndef)
{
    UseElm();
    d->Connecting = false;
    d->ObdOnline = true;
    d->LinkState = LinkStep::Probe;
    Reply("\r\r>");
    EXPECT_EQ(status, QStringList{QStringLiteral(" : UNDEF 3")});
}

// For the mOByDic interface, a three-byte report in Probe first logs the protocol line the table
// pairs with it, then the step runs. A report with no protocol logs an error, leaves the link
// offline and is not counted as unexpected.
TEST_F(LinkStateTest, MobyProtocolReportsAreLoggedBeforeTheLinkStep)
{
    struct Case { QByteArray report; QStringList lines; bool online; };
    const QString found = QStringLiteral("Interface mOByDic, protocole détecté : ");
    const Case cases[] = {
        {QByteArray("\x05\x00\x08", 3), {found + QStringLiteral("KWP2000 fast init"), QStringLiteral("Connexion OBD établie.")}, true},
        {QByteArray("\x05\x00\x00", 3), {QStringLiteral("Erreur interface mOByDic, aucun protocole détecté")}, false},
        {QByteArray("\x05\x00\x10", 3), {found + QStringLiteral("réservé"), QStringLiteral("Connexion OBD établie.")}, true},
        {QByteArray("\x05\x01\x01", 3), {found + QStringLiteral("réservé"), QStringLiteral("Connexion OBD établie.")}, true},
        {QByteArray("\x05\x02\x00", 3), {found + QStringLiteral("CAN 29 ident 500 KB"), QStringLiteral("Connexion OBD établie.")}, true},
    };
    for (const Case& c : cases) {
        FreshState();
        UseMoby();
        d->Connecting = true;
        d->LinkState = LinkStep::Probe;
        Reply(c.report);
        EXPECT_EQ(status, c.lines) << c.report.toHex().constData();
        EXPECT_EQ(d->ObdOnline, c.online) << c.report.toHex().constData();
        EXPECT_EQ(d->UnexpectedReplyCount, 0) << c.report.toHex().constData();
    }
}

// Once online, a time-out resends "010c" only while the view is on. With the view off the time-out
// sends nothing.
TEST_F(LinkStateTest, TimeoutResendsTheEngineSpeedRequestWhileStreaming)
{
    ToOnline();
    d->RpmViewOn = true;
    engine.Timeout();
    EXPECT_EQ(Sent().last(), Cr("010c\r"));
    d->RpmViewOn = false;
    const int sent = Sent().size();
    engine.Timeout();
    EXPECT_EQ(Sent().size(), sent);
}

// A bus error while online puts the link back to connecting at ResetWait. It stops diagnostic
// polling but keeps the view flag, and it reports the link offline.
TEST_F(LinkStateTest, BusErrorWhileOnlineTakesTheLinkThroughTheSequence)
{
    ToOnline();
    d->RpmViewOn = true;
    d->DiagPollingOn = true;
    Reply("BUS ERROR\r\r>");
    EXPECT_FALSE(d->ObdOnline);
    EXPECT_TRUE(d->Connecting);
    EXPECT_FALSE(d->DiagPollingOn);
    EXPECT_TRUE(d->RpmViewOn);
    EXPECT_EQ(d->LinkState, LinkStep::ResetWait);
    EXPECT_EQ(online.last(), false);
    EXPECT_EQ(status.last(), QStringLiteral("buserror : BUS_ERR 1"));
    EXPECT_TRUE(status.contains(QStringLiteral("Erreur fatale bus, réintialisation.")));

    // Back online: no engine-speed request follows by itself.
    engine.ResetStep();
    Reply("ELM327 v1.5\r\r>");
    // A bare "OK" without the echoed "ATE0" does not confirm echo off. Only the next reply moves
    // the link to Probe.
    Reply("OK\r\r>");   // not the echo-off confirmation
    Reply("ATE0\rOK\r\r>");
    engine.FirstRequest();
    Reply("41 0C 1A F8 \r\r>");
    EXPECT_TRUE(d->ObdOnline);
    // RpmViewOn is still true, yet the time-out is off after going online. Reaching online again
    // does not restart the view's polling by itself.
    EXPECT_FALSE(timers[LinkTimer::Timeout]);
    EXPECT_EQ(Sent().last(), Cr("010c\r"));
}

// With the link idle, HandleLinkReply returns false. In the fixture's starting state the banner
// still logs the interface line, but once Connecting is false a bus-ok reply logs nothing.
TEST_F(LinkStateTest, IdleRepliesOnlyLogTheBanner)
{
    UseElm();
    EXPECT_FALSE(engine.HandleLinkReply("elm327v15", ReplyToken::Atz));
    EXPECT_EQ(status, QStringList{QStringLiteral("Interface ELM323 détectée.")});
    d->Connecting = false;
    EXPECT_FALSE(engine.HandleLinkReply("businitok", ReplyToken::BusOk));
    EXPECT_EQ(status.size(), 1);
}

// With the mOByDic device plugged, the reset skips the reset timer and goes straight to Probe. It
// writes the single query byte to the port, which does not go through the trace.
TEST_F(LinkStateTest, MobyResetQueriesTheProtocolAtOnce)
{
    Plug(FakeTransport::Device(), false);
    engine.InterfaceReset();
    EXPECT_EQ(d->LinkState, LinkStep::Probe);
    EXPECT_TRUE(d->MobyAwaitingAck);
    EXPECT_FALSE(timers[LinkTimer::Reset]);
    EXPECT_TRUE(Sent().isEmpty());   // the query byte is not traced
    EXPECT_EQ(port->Writes, QList<QByteArray>{QByteArray(1, '\x05')});
    EXPECT_EQ(status.last(), QStringLiteral("Recherche du protocole mOByDic utilisé"));

    // The report that arrives on the port goes through the same path as a framed reply and brings
    // the link online.
    port->Receive(QByteArray("\x05\x00\x08", 3));
    EXPECT_TRUE(d->ObdOnline);
    EXPECT_EQ(status.mid(status.size() - 2),
              (QStringList{QStringLiteral("Interface mOByDic, protocole détecté : KWP2000 fast init"),
                           QStringLiteral("Connexion OBD établie.")}));
}

// A report with no protocol leaves the link offline in Probe, with nothing counted as unexpected.
TEST_F(LinkStateTest, MobyWithoutProtocolStaysInProbe)
{
    Plug(FakeTransport::Device(), false);
    engine.InterfaceReset();
    port->Receive(QByteArray("\x05\x00\x00", 3));
    EXPECT_FALSE(d->ObdOnline);
    EXPECT_EQ(d->LinkState, LinkStep::Probe);
    EXPECT_EQ(d->UnexpectedReplyCount, 0);
    EXPECT_EQ(status.last(), QStringLiteral("Erreur interface mOByDic, aucun protocole détecté"));
}

// --- On the main window ------------------------------------------------------------

class LinkStateWindowTest : public LinkTest {
protected:
    // Calls the window's timer handlers directly so no timer has to elapse. The order matches the
    // engine-only sequence.
    void ToOnline()
    {
        UseElm();
        form->ComPort1AfterOpen(nullptr);
        form->tResetTimer(form->tReset);
        Reply("ATZ\r\r\rELM327 v1.5\r\r>");
        Reply("ATE0\rOK\r\r>");
        form->tInitrpmTimer(form->tInitrpm);
        Reply("41 0C 1A F8 \r\r>");
        ASSERT_TRUE(ObdOnline);
    }
};

// Covers the full sequence on the window, checking at each reply which window timer runs and what
// was sent.
TEST_F(LinkStateWindowTest, ElmSequenceReachesOnlineWithItsTraceLines)
{
    UseElm();
    form->ComComboBox1->setEditText(QStringLiteral("/dev/ttyUSB0"));
    form->ComPort1AfterOpen(form->btReset);
    // ComPort1AfterOpen only arms tReset, at 2000 ms, and sends nothing yet.
    EXPECT_EQ(LinkState, LinkStep::ResetWait);
    EXPECT_TRUE(form->tReset->isActive());
    EXPECT_EQ(form->tReset->interval(), 2000);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_TRUE(Sent().isEmpty());   // "atz" waits for the timer

    form->tResetTimer(form->tReset);
    EXPECT_FALSE(form->tReset->isActive());
    EXPECT_EQ(Sent(), QStringList{Cr("atz\r")});

    Reply("ATZ\r\r\rELM327 v1.5\r\r>");
    EXPECT_EQ(LinkState, LinkStep::EchoOff);
    EXPECT_TRUE(form->toTimer->isActive());
    EXPECT_EQ(Sent().last(), Cr("ate0\r"));

    Reply("ATE0\rOK\r\r>");
    EXPECT_EQ(LinkState, LinkStep::Probe);
    EXPECT_TRUE(form->tInitrpm->isActive());
    EXPECT_FALSE(form->toTimer->isActive());

    form->tInitrpmTimer(form->tInitrpm);
    EXPECT_FALSE(form->tInitrpm->isActive());
    EXPECT_TRUE(form->toTimer->isActive());
    EXPECT_EQ(Sent().last(), Cr("010c\r"));

    Reply("41 0C 1A F8 \r\r>");
    EXPECT_TRUE(ObdOnline);
    EXPECT_FALSE(Connecting);
    EXPECT_FALSE(form->toTimer->isActive());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
    EXPECT_TRUE(form->btCmd->isEnabled());
    EXPECT_TRUE(form->btVisDiag->isEnabled());
    EXPECT_TRUE(form->btActiveDiag->isEnabled());
    EXPECT_TRUE(vcl::TabVisible(form->PageControl1, form->tsDiag));

    const QStringList expected = {
        QString(),
        QStringLiteral("Ouverture du port /dev/ttyUSB0"),
        QStringLiteral("Réinitialisation de l'interface"),
        QStringLiteral("Interface ELM323 détectée."),
        QStringLiteral("atzelm327v15 : ATZ 2"),
        QStringLiteral("ate0ok : ATE0 3"),
        QStringLiteral("Connexion OBD établie."),
        QStringLiteral("410c1af8 : ANSW 3"),
    };
    EXPECT_EQ(Status(), expected);
    // The data trace: title, then each command and each raw reply.
    const QStringList data = Data();
    EXPECT_EQ(data.first(), QStringLiteral("#Varlim >> suivi des données"));
    EXPECT_TRUE(data.contains(QStringLiteral("0,5<<41 0C 1A F8 ") + QChar(0x240D) + QChar(0x240D) + QStringLiteral(">")));
}

TEST_F(LinkStateWindowTest, TimeoutKeepsTheWindowTimerRunning)
{
    UseElm();
    Connecting = true;
    LinkState = LinkStep::EchoOff;
    form->toTimer->SetEnabled(true);
    // The handler resends "ate0", because the link is connecting in EchoOff, and leaves toTimer
    // active.
    form->toTimerTimer(form->toTimer);
    EXPECT_EQ(Sent(), QStringList{Cr("ate0\r")});
    EXPECT_EQ(Status(), QStringList{QStringLiteral("Timeout.")});
    // The time-out goes on firing, at the form's interval, until a reply stops it.
    EXPECT_TRUE(form->toTimer->isActive());
    EXPECT_EQ(form->toTimer->interval(), 1000000);
}

// A bus error while online disables the online controls, hides the diagnostics tab and arms tReset
// for a new sequence.
TEST_F(LinkStateWindowTest, BusErrorWhileOnlineSwitchesTheWindowOffline)
{
    ToOnline();
    Reply("BUS ERROR\r\r>");
    EXPECT_FALSE(ObdOnline);
    EXPECT_EQ(LinkState, LinkStep::ResetWait);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(form->btCmd->isEnabled());
    EXPECT_FALSE(vcl::TabVisible(form->PageControl1, form->tsDiag));
    EXPECT_TRUE(form->tReset->isActive());
    EXPECT_EQ(Status().last(), QStringLiteral("buserror : BUS_ERR 1"));
}

TEST_F(LinkStateWindowTest, DisconnectShowsTheClosedLinkOffline)
{
    ToOnline();
    // Turning the view on starts toTimer, so Button8Click is seen stopping it.
    form->btRrpmClick(nullptr);
    ASSERT_TRUE(form->toTimer->isActive());
    // Disconnecting returns the link to Idle, still connecting, and disables the view, command and
    // reset buttons.
    form->Button8Click(form->Button8);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(ObdOnline);
    EXPECT_TRUE(Connecting);
    EXPECT_EQ(LinkState, LinkStep::Idle);
    EXPECT_FALSE(form->toTimer->isActive());
    EXPECT_FALSE(form->btRrpm->isEnabled());
    EXPECT_FALSE(form->btCmd->isEnabled());
    EXPECT_FALSE(form->btReset->isEnabled());
    // The port was never open: no closing line.
    EXPECT_FALSE(Status().contains(QStringLiteral("Fermeture du port...")));
}

TEST_F(LinkStateWindowTest, TraceMemosAreEmptiedAboveThreeHundredLines)
{
    ToOnline();
    form->Memo5->Clear();
    // The memo holds exactly 300 lines, so the next reply adds its line without emptying it.
    for (int i = 0; i < 300; ++i) form->Memo5->Add(QStringLiteral("x"));
    Reply("41 0C 1A F8 \r\r>");
    // 300 lines are kept; the per-reply line makes 301.
    EXPECT_EQ(form->Memo5->LineCount(), 301);
    // Now above 300, the memo is emptied before this reply's line is written, so Status() holds
    // only that line.
    Reply("41 0C 1A F8 \r\r>");
    EXPECT_EQ(Status(), QStringList{QStringLiteral("410c1af8 : ANSW 3")});
}

TEST_F(LinkStateWindowTest, NamedHandlersHandTheirEventsToTheEngine)
{
    // Each handler acts on the unit's link state through the window's engine.
    UseElm();
    Connecting = true;
    LinkState = LinkStep::Probe;
    // The unexpected reply is counted, traced and answered with "010c" through the window's
    // engine.
    form->HandleUnexpectedReply(LinkStep::Probe, "x");
    EXPECT_EQ(UnexpectedReplyCount, 1);
    EXPECT_TRUE(Data().contains(QStringLiteral("Réponse non attendue : x")));
    EXPECT_EQ(Sent().last(), Cr("010c\r"));

    EXPECT_TRUE(form->HandleLinkReply("410c1af8", ReplyToken::Answ));
    EXPECT_TRUE(ObdOnline);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));

    form->ClassifyReply("NO DATA\r\r>");
    EXPECT_EQ(Status().last(), QStringLiteral("nodata : NODATA 3"));

    // ProcessReply with a bus-error token takes the link offline to ResetWait, as a framed reply
    // would.
    form->ProcessReply("buserror", ReplyToken::BusErr);
    EXPECT_FALSE(ObdOnline);
    EXPECT_EQ(LinkState, LinkStep::ResetWait);

    // SetOnline alone sets the panel, without going through a reply.
    form->SetOnline(true);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
}

} // namespace
