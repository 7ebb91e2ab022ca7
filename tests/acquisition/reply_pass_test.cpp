// The stream's steps inside the whole reply pass, on the link engine alone:
// order with the gear capture, the link step and the pressure reading, for
// both interface families.
#include "support/engine_fixture.h"

namespace {

class ReplyPass : public EngineTest {
protected:
    ReplyPass() { Stream(); }
};

TEST_F(ReplyPass, ElmAnswerIsRecordedAndTheStatusLineFollowsThePass)
{
    d->AcquisitionArmed = true;
    Reply("41 0C 1A F8 \r\r>");
    ASSERT_EQ(d->RunSampleCount, 1);
    EXPECT_FLOAT_EQ(d->RunSamples[0].Rpm, 1726.0f);
    EXPECT_EQ(status, (QStringList{QStringLiteral("Acquisition ..."), QStringLiteral("410c1af8 : ANSW 0")}));
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_EQ(trims, 1);
}

TEST_F(ReplyPass, NoStreamWhilePollingOrConnecting)
{
    for (const bool polling : {true, false}) {
        FreshState();
        Stream();
        d->AcquisitionArmed = true;
        if (polling) {
            d->DiagPollingOn = true;
        } else {
            d->ObdOnline = false;
            d->Connecting = true;
            d->LinkState = LinkStep::Idle;
        }
        Reply("41 0C 1A F8 \r\r>");
        EXPECT_EQ(d->RunSampleCount, 0) << polling;
        EXPECT_TRUE(d->AcquisitionArmed) << polling;
        EXPECT_TRUE(calls.isEmpty()) << polling;
        EXPECT_TRUE(Sent().isEmpty()) << polling;
    }
}

TEST_F(ReplyPass, GearCaptureWhileStreamingAlternatesAndShowsNoEngineSpeed)
{
    d->GearCaptureOn = true;
    Reply("41 0D 32 \r\r>");
    Reply("41 0C 1A F8 \r\r>");
    Reply("41 0D 33 \r\r>");
    EXPECT_EQ(Sent(), (QStringList{Cr("010c\r"), Cr("010d\r"), Cr("010c\r")}));
    // Whole answers to the capture, nothing to the gauge.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("capture 410d32"), QStringLiteral("capture 410c1af8"),
                                  QStringLiteral("capture 410d33")}));
}

TEST_F(ReplyPass, MobyDataFrameIsStreamedLikeAnElmAnswer)
{
    UseMoby();
    d->NoTransmit = true;
    d->AcquisitionArmed = true;
    Reply("410c1af8");   // the text the framing makes of a data frame
    ASSERT_EQ(d->RunSampleCount, 1);
    EXPECT_FLOAT_EQ(d->RunSamples[0].Rpm, 1726.0f);
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_TRUE(port->Writes.isEmpty());   // held back: only traced
    EXPECT_EQ(d->MobyPendingCommand, QByteArray("010c"));
    // The acknowledgement sends the mode and PID bytes all the same, gives no
    // engine speed and asks for nothing more.
    calls.clear();
    Reply(QByteArray(1, '\x06'));
    EXPECT_EQ(d->RunSampleCount, 1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(port->Writes, (QList<QByteArray>{QByteArray(1, '\x01'), QByteArray(1, '\x0c')}));
    EXPECT_TRUE(d->MobyAwaitingData);
    EXPECT_EQ(Sent().size(), 1);
}

TEST_F(ReplyPass, MobyRefusalWhileStreamingAsksAgainOnlyWithForceConnection)
{
    for (const bool force : {true, false}) {
        FreshState();
        UseMoby();
        Stream();
        controls.useRoadSpeed = true;
        controls.forceConnection = force;
        Reply(QByteArray("\x02\x00", 2));
        EXPECT_TRUE(status.contains(QStringLiteral("Commande non reconnue."))) << force;
        EXPECT_EQ(Sent(), force ? QStringList{Cr("010c\r")} : QStringList{}) << force;
        EXPECT_TRUE(calls.isEmpty()) << force;
    }
}

TEST_F(ReplyPass, CanErrorAsksAgainAndLeavesThePendingPressureReading)
{
    d->PressureMode = PressureUse::Atmospheric;
    Reply("CAN ERROR\r\r>");
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_EQ(d->PressureMode, PressureUse::Atmospheric);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ReplyPass, PressureReadingAlsoOutsideTheStream)
{
    d->RpmViewOn = false;
    d->PressureMode = PressureUse::Atmospheric;
    Reply("41 0B 65 \r\r>");
    EXPECT_EQ(d->PressureMode, PressureUse::Nothing);
    EXPECT_EQ(calls, QStringList{QStringLiteral("pressure 1010")});
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ReplyPass, MobyReportWithoutProtocolEndsThePassBeforeTheTracesAndTheLink)
{
    UseMoby();
    d->AcquisitionArmed = true;
    d->MobyAwaitingData = true;
    d->LastDecodedPid = 5;
    engine.ProcessReply(QByteArray("\x05\x00\x00", 3), ReplyToken::MobyNoProto);
    EXPECT_EQ(trims, 0);
    EXPECT_FALSE(d->MobyAwaitingData);   // cleared before the end
    EXPECT_EQ(d->LastDecodedPid, 5);     // nothing after the end ran
    EXPECT_TRUE(d->ObdOnline);
    EXPECT_TRUE(d->AcquisitionArmed);
    EXPECT_TRUE(port->Writes.isEmpty());
    EXPECT_TRUE(trace.isEmpty());
    // Any other reply keeps the traces short.
    engine.ProcessReply("nodata", ReplyToken::NoData);
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(d->LastDecodedPid, -1);
}

} // namespace
