// The stream's steps inside the whole reply pass: order with the gear capture,
// the link step and the pressure reading, for both interface families.
#include "acq_fixture.h"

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
    LinkState = 0;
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
    PressureMode = 1;
    Elm("CAN ERROR\r\r>");
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    EXPECT_EQ(PressureMode, 1);
}

TEST_F(ReplyPass, PressureReadingAlsoOutsideTheStream)
{
    ObdOnline = true;
    Connecting = false;
    PressureMode = 1;
    Elm("41 0B 65 \r\r>");
    EXPECT_EQ(PressureMode, 0);
    if (QLineEdit* edGPatm = Edit("edGPatm")) EXPECT_EQ(edGPatm->text(), QStringLiteral("1010"));
    EXPECT_TRUE(Sent().isEmpty());
}

} // namespace
