// The connection sequence on the main window, where the window's side shows
// (status panel, online controls, timers, trace memos).
#include "link_fixture.h"

namespace {

// --- On the main window ------------------------------------------------------------

class LinkStateWindowTest : public LinkTest {
protected:
    // Takes the window to online through its own handlers, called in order, with no port and no
    // waiting.
    void ToOnline()
    {
        UseElm();
        form->ComPort1AfterOpen(nullptr);
        form->tResetTimer(form->tReset);
        Reply("ATZ\r\r\rELM327 v1.5\r\r>");
        Reply("ATE0\rOK\r\r>");
        form->tInitrpmTimer(form->tInitrpm);
        Reply("41 0C 1A F8 \r\r>");
        ASSERT_TRUE(form->LinkRecord.ObdOnline);
    }
};

// tResetTimer sends "atz", the banner sends "ate0" and runs toTimer, and the confirmation moves
// the link to Probe and runs tInitrpm. tInitrpmTimer sends "010c", and the answer stops toTimer
// and enables the online controls.
TEST_F(LinkStateWindowTest, ElmSequenceReachesOnlineWithItsTraceLines)
{
    UseElm();
    form->ComComboBox1->setEditText(QStringLiteral("/dev/ttyUSB0"));
    form->ComPort1AfterOpen(form->btReset);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::ResetWait);
    EXPECT_TRUE(form->tReset->isActive());
    EXPECT_EQ(form->tReset->interval(), 2000);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_TRUE(Sent().isEmpty());   // "atz" waits for the timer

    form->tResetTimer(form->tReset);
    EXPECT_FALSE(form->tReset->isActive());
    EXPECT_EQ(Sent(), QStringList{Cr("atz\r")});

    Reply("ATZ\r\r\rELM327 v1.5\r\r>");
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::EchoOff);
    EXPECT_TRUE(form->toTimer->isActive());
    EXPECT_EQ(Sent().last(), Cr("ate0\r"));

    Reply("ATE0\rOK\r\r>");
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Probe);
    EXPECT_TRUE(form->tInitrpm->isActive());
    EXPECT_FALSE(form->toTimer->isActive());

    form->tInitrpmTimer(form->tInitrpm);
    EXPECT_FALSE(form->tInitrpm->isActive());
    EXPECT_TRUE(form->toTimer->isActive());
    EXPECT_EQ(Sent().last(), Cr("010c\r"));

    Reply("41 0C 1A F8 \r\r>");
    EXPECT_TRUE(form->LinkRecord.ObdOnline);
    EXPECT_FALSE(form->LinkRecord.Connecting);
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
    // Each reply is traced raw, after the clock's "0,5<<" prefix, with its carriage returns shown
    // as visible symbols.
    EXPECT_TRUE(data.contains(QStringLiteral("0,5<<41 0C 1A F8 ") + QChar(0x240D) + QChar(0x240D) + QStringLiteral(">")));
}

TEST_F(LinkStateWindowTest, TimeoutKeepsTheWindowTimerRunning)
{
    UseElm();
    form->LinkRecord.Connecting = true;
    form->LinkRecord.LinkState = LinkStep::EchoOff;
    form->toTimer->SetEnabled(true);
    // In EchoOff while connecting, the handler resends "ate0" and logs one "Timeout." line.
    form->toTimerTimer(form->toTimer);
    EXPECT_EQ(Sent(), QStringList{Cr("ate0\r")});
    EXPECT_EQ(Status(), QStringList{QStringLiteral("Timeout.")});
    // The time-out goes on firing, at the form's interval, until a reply stops it.
    EXPECT_TRUE(form->toTimer->isActive());
    EXPECT_EQ(form->toTimer->interval(), 1000000);
}

TEST_F(LinkStateWindowTest, BusErrorWhileOnlineSwitchesTheWindowOffline)
{
    ToOnline();
    // The bus error leaves the window offline and arms tReset so the sequence starts again.
    Reply("BUS ERROR\r\r>");
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::ResetWait);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(form->btCmd->isEnabled());
    EXPECT_FALSE(vcl::TabVisible(form->PageControl1, form->tsDiag));
    EXPECT_TRUE(form->tReset->isActive());
    EXPECT_EQ(Status().last(), QStringLiteral("buserror : BUS_ERR 1"));
}

TEST_F(LinkStateWindowTest, DisconnectShowsTheClosedLinkOffline)
{
    ToOnline();
    // btRrpmClick turns the view on, which starts toTimer.
    form->btRrpmClick(nullptr);
    ASSERT_TRUE(form->toTimer->isActive());
    // Button8Click stops toTimer, returns the link to Idle but still connecting, and disables the
    // view, command and reset buttons.
    form->Button8Click(form->Button8);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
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
    // With exactly 300 lines the memo is kept as it is. The reply's line makes 301.
    for (int i = 0; i < 300; ++i) form->Memo5->Add(QStringLiteral("x"));
    Reply("41 0C 1A F8 \r\r>");
    // 300 lines are kept; the per-reply line makes 301.
    EXPECT_EQ(form->Memo5->LineCount(), 301);
    // Above 300 lines the memo is emptied first, so Status() shows only this reply's line.
    Reply("41 0C 1A F8 \r\r>");
    EXPECT_EQ(Status(), QStringList{QStringLiteral("410c1af8 : ANSW 3")});
}

TEST_F(LinkStateWindowTest, NamedHandlersHandTheirEventsToTheEngine)
{
    // Each handler acts on the unit's link state through the window's engine.
    UseElm();
    form->LinkRecord.Connecting = true;
    form->LinkRecord.LinkState = LinkStep::Probe;
    // The window's handler counts the reply, traces it and resends "010c" for the Probe step.
    form->HandleUnexpectedReply(LinkStep::Probe, "x");
    EXPECT_EQ(form->LinkRecord.UnexpectedReplyCount, 1);
    EXPECT_TRUE(Data().contains(QStringLiteral("Réponse non attendue : x")));
    EXPECT_EQ(Sent().last(), Cr("010c\r"));

    EXPECT_TRUE(form->HandleLinkReply("410c1af8", ReplyToken::Answ));
    EXPECT_TRUE(form->LinkRecord.ObdOnline);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));

    form->ClassifyReply("NO DATA\r\r>");
    EXPECT_EQ(Status().last(), QStringLiteral("nodata : NODATA 3"));

    // A bus-error token takes the link offline back to ResetWait.
    form->ProcessReply("buserror", ReplyToken::BusErr);
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::ResetWait);

    form->SetOnline(true);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
}

} // namespace
