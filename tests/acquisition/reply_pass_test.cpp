// The stream's steps inside the whole reply pass: order with the gear capture,
// the link step and the pressure reading, for both interface families.
#include <QElapsedTimer>
#include <QThread>

#include "acq_fixture.h"
#include "link/comport.h"
#include "platform/application.h"
#include "support/obd_simulator.h"
#include "support/wait_until.h"

namespace {

class ReplyPass : public AcqWindow {
protected:
    void Elm(const QByteArray& raw)
    {
        ReplyBuffer = raw;
        form->ComPort1RxFlag(nullptr);
    }
};

TEST_F(ReplyPass, ElmAnswerIsRecordedAndTheStatusLineFollowsThePass)
{
    Stream();
    AcquisitionArmed = true;
    Elm("41 0C 1A F8 \r\r>");
    ASSERT_EQ(RunSampleCount, 1);
    EXPECT_FLOAT_EQ(RunSamples[0].Rpm, 1726.0f);
    const QStringList s = Status();
    EXPECT_EQ(s[s.size() - 2], QStringLiteral("Acquisition ..."));
    EXPECT_EQ(s.last(), QStringLiteral("410c1af8 : ANSW 0"));
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
}

TEST_F(ReplyPass, NoStreamWhileConnectingOrPolling)
{
    Stream();
    AcquisitionArmed = true;
    DiagPollingOn = true;
    Elm("41 0C 1A F8 \r\r>");
    DiagPollingOn = false;
    ObdOnline = false;
    Connecting = true;
    LinkState = LinkStep::Idle;
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(RunSampleCount, 0);
    EXPECT_TRUE(AcquisitionArmed);
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("0tr/mn"));
}

TEST_F(ReplyPass, GearCaptureWhileStreamingAlternatesAndTheGaugeStays)
{
    Stream();
    form->GearCaptureOn = true;
    Elm("41 0D 32 \r\r>");
    Elm("41 0C 1A F8 \r\r>");
    Elm("41 0D 33 \r\r>");
    EXPECT_EQ(Sent(), (QStringList{Cmd("010c\r"), Cmd("010d\r"), Cmd("010c\r")}));
    EXPECT_EQ(form->pbRPM->value(), 0);
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("0tr/mn"));
}

TEST_F(ReplyPass, MobyDataFrameIsStreamedLikeAnElmAnswer)
{
    form->cbIf->setCurrentIndex(2);
    InterfaceIsElm = false;
    Stream();
    AcquisitionArmed = true;
    ReplyBuffer = "410c1af8";  // the text the framing makes of a data frame
    form->ComPort1RxFlag(nullptr);
    ASSERT_EQ(RunSampleCount, 1);
    EXPECT_FLOAT_EQ(RunSamples[0].Rpm, 1726.0f);
    // The acknowledgement gives no engine speed and sends nothing.
    ReplyBuffer = QByteArray(1, '\x06');
    form->ComPort1RxFlag(nullptr);
    EXPECT_EQ(RunSampleCount, 1);
}

TEST_F(ReplyPass, MobyRefusalWhileStreamingAsksAgainWithForceConnection)
{
    form->cbIf->setCurrentIndex(2);
    InterfaceIsElm = false;
    Stream();
    form->cbUseSpd->setChecked(true);
    ReplyBuffer = QByteArray("\x02\x00", 2);
    form->ComPort1RxFlag(nullptr);
    EXPECT_TRUE(Status().contains(QStringLiteral("Commande non reconnue.")));
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_TRUE(Sent().first().startsWith(QStringLiteral("010c")));
}

TEST_F(ReplyPass, CanErrorAsksAgainAndLeavesThePendingPressureReading)
{
    Stream();
    PressureMode = PressureUse::Atmospheric;
    Elm("CAN ERROR\r\r>");
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    EXPECT_EQ(PressureMode, PressureUse::Atmospheric);
}

TEST_F(ReplyPass, PressureReadingAlsoOutsideTheStream)
{
    // The reading is handed to whoever shows it (the diagnostics tab's edit).
    QStringList shown;
    form->Link.On.AtmosphericPressure = [&shown](int mbar) { shown << vcl::IntToStr(mbar); };
    ObdOnline = true;
    Connecting = false;
    PressureMode = PressureUse::Atmospheric;
    Elm("41 0B 65 \r\r>");
    EXPECT_EQ(PressureMode, PressureUse::Nothing);
    EXPECT_EQ(shown, QStringList{QStringLiteral("1010")});
    EXPECT_TRUE(Sent().isEmpty());
}

struct MemoCase {
    bool status;  // Memo5, else meData
    int lines;
    bool emptied;
};

class TraceMemoLength : public ReplyPass, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(TraceMemoLength, EmptiedWholeOnlyAboveThreeHundredLines)
{
    const MemoCase c = GetParam();
    vcl::TMemo* memo = c.status ? form->Memo5 : form->meData;
    vcl::TMemo* other = c.status ? form->meData : form->Memo5;
    memo->Clear();
    for (int i = 0; i < c.lines; ++i) memo->Add(QStringLiteral("keep %1").arg(i));
    const QString otherTitle = other->Lines().first();
    ObdOnline = true;
    Connecting = false;
    form->ProcessReply("nodata", ReplyToken::NoData);
    const QStringList after = memo->Lines();
    EXPECT_EQ(after.contains(QStringLiteral("keep 0")), !c.emptied);
    if (c.emptied) EXPECT_LT(after.size(), 10);
    else EXPECT_GE(after.size(), c.lines);
    // The other memo, short, keeps its title line.
    EXPECT_EQ(other->Lines().first(), otherTitle);
}

INSTANTIATE_TEST_SUITE_P(Table, TraceMemoLength,
                         ::testing::Values(MemoCase{true, 300, false}, MemoCase{true, 301, true},
                                           MemoCase{false, 300, false}, MemoCase{false, 301, true}));

TEST_F(ReplyPass, MobyReportWithoutProtocolEndsThePassBeforeTheMemosAndTheLink)
{
    form->cbIf->setCurrentIndex(2);
    InterfaceIsElm = false;
    Stream();
    AcquisitionArmed = true;
    for (int i = 0; i < 301; ++i) form->Memo5->Add(QStringLiteral("x"));
    for (int i = 0; i < 301; ++i) form->meData->Add(QStringLiteral("y"));
    const int status = form->Memo5->LineCount();
    const int data = form->meData->LineCount();
    MobyAwaitingData = true;
    LastDecodedPid = 5;
    form->ProcessReply(QByteArray("\x05\x00\x00", 3), ReplyToken::MobyNoProto);
    EXPECT_EQ(form->Memo5->LineCount(), status);
    EXPECT_EQ(form->meData->LineCount(), data);
    EXPECT_FALSE(MobyAwaitingData);  // cleared before the end
    EXPECT_EQ(LastDecodedPid, 5);    // nothing after the end ran
    EXPECT_TRUE(ObdOnline);
    EXPECT_TRUE(AcquisitionArmed);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ReplyPass, MobyAcknowledgementWritesModeAndPidEvenWithoutTransmission)
{
    ObdSimulator sim(ObdSimulator::Mode::Moby);
    ASSERT_TRUE(sim.Start());
    sim.SetSilent(true);
    form->cbIf->setCurrentIndex(2);
    InterfaceIsElm = false;
    form->cbAltCom->setChecked(false);
    NoTransmit = true;
    form->ComPort1->Port = sim.SlavePath();
    form->ComPort1->Open();
    auto waitFor = [&](int bytes) {
        QElapsedTimer t;
        t.start();
        while (sim.Received().size() < bytes && t.elapsed() < kSafetyNetMs) {
            vcl::TApplication::ProcessMessages();
            QThread::msleep(2);
        }
    };
    waitFor(1);  // whatever opening the port writes
    // Online from here on: the link step takes the acknowledgement quietly.
    Connecting = false;
    ObdOnline = true;
    const int before = sim.Received().size();
    form->SendCommand("010c\r");  // held back: only traced
    MobyPendingCommand = "010c";
    MobyCommandPending = true;
    MobyAwaitingAck = true;
    const int dataLines = form->meData->LineCount();
    form->ProcessReply(QByteArray(1, '\x06'), ReplyToken::MobyAck);
    waitFor(before + 2);
    EXPECT_EQ(sim.Received().mid(before), QByteArray("\x01\x0c", 2));
    EXPECT_FALSE(MobyAwaitingAck);
    EXPECT_FALSE(MobyCommandPending);
    EXPECT_TRUE(MobyAwaitingData);
    // The two bytes are not traced.
    EXPECT_EQ(form->meData->LineCount(), dataLines) << form->meData->Lines().join(QLatin1Char('|')).toStdString();
    // An acknowledgement with nothing pending writes nothing.
    form->ProcessReply(QByteArray(1, '\x06'), ReplyToken::MobyAck);
    QThread::msleep(50);
    vcl::TApplication::ProcessMessages();
    EXPECT_EQ(sim.Received().size(), before + 2);
    form->ComPort1->Close();
    sim.Stop();
}

} // namespace
