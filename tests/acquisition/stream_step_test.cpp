// The engine-speed stream's steps of the reply pass: gauge, thresholds, samples,
// buffer limit, next request, gear capture and the atmospheric pressure reading.
#include "acq_fixture.h"

namespace {

class StreamStep : public AcqWindow {};

TEST_F(StreamStep, EngineSpeedAnswerMovesGaugeTracesAndAsksAgain)
{
    Stream();
    EXPECT_FALSE(Step("410c1af8"));
    EXPECT_EQ(form->pbRPM->value(), 172);
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("1726tr/mn"));
    const QString last = form->meData->Lines().at(form->meData->LineCount() - 2);
    EXPECT_TRUE(last.endsWith(QStringLiteral("<<1726"))) << last.toStdString();
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    EXPECT_TRUE(form->toTimer->Enabled());
    EXPECT_EQ(RunSampleCount, 0);
}

struct GaugeCase {
    const char* reply;
    int maxAfter;
    const char* label;
    int position;
};

class Gauge : public AcqWindow, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(Gauge, GrowsOnlyAboveItsTop)
{
    Stream();
    Step(GetParam().reply);
    EXPECT_EQ(form->pbRPM->maximum(), GetParam().maxAfter);
    EXPECT_EQ(form->lbRpmMax->text(), QString::fromLatin1(GetParam().label));
    EXPECT_EQ(form->pbRPM->value(), GetParam().position);
}

// 7250 rpm = 0x7148 quarters; 7000 = 0x6d60; 12000 = 0xbb80.
INSTANTIATE_TEST_SUITE_P(Table, Gauge,
                         ::testing::Values(GaugeCase{"410c7148", 800, "8000", 725}, GaugeCase{"410c6d60", 700, "7000", 700},
                                           GaugeCase{"410cbb80", 1300, "13000", 1200},
                                           GaugeCase{"410c0000", 700, "7000", 0}));

TEST_F(StreamStep, GaugeNeverShrinks)
{
    Stream();
    Step("410c7148");
    Step("410c0fa0");
    EXPECT_EQ(form->pbRPM->maximum(), 800);
    EXPECT_EQ(form->pbRPM->value(), 100);
}

TEST_F(StreamStep, StartThresholdZeroNeedsMoreThanZero)
{
    Stream();
    AcquisitionArmed = true;
    Step("410c0000");
    EXPECT_FALSE(Acquiring);
    EXPECT_TRUE(AcquisitionArmed);
    EXPECT_EQ(RunSampleCount, 0);
    Step("410c0004");
    EXPECT_TRUE(Acquiring);
    EXPECT_FALSE(AcquisitionArmed);
    EXPECT_EQ(Status().last(), QStringLiteral("Acquisition ..."));
    EXPECT_DOUBLE_EQ(AcquisitionStartTime, clock.now);
    ASSERT_EQ(RunSampleCount, 1);
    EXPECT_FLOAT_EQ(RunSamples[0].Time, 0.0f);
    EXPECT_FLOAT_EQ(RunSamples[0].Rpm, 1.0f);
}

TEST_F(StreamStep, StartThresholdIsStrict)
{
    Stream();
    form->edRstart->setText(QStringLiteral("1726"));
    AcquisitionArmed = true;
    Step("410c1af8");
    EXPECT_FALSE(Acquiring);
    Step("410c1afc");
    EXPECT_TRUE(Acquiring);
}

TEST_F(StreamStep, StopThresholdIsStrictStopsAndStillAsksOnce)
{
    Stream();
    form->edRstop->setText(QStringLiteral("3000"));
    Acquiring = true;
    Step("410c2ee0");  // 3000
    EXPECT_TRUE(Acquiring);
    EXPECT_EQ(RunSampleCount, 1);
    Step("410c2ee4");  // 3001
    EXPECT_FALSE(Acquiring);
    EXPECT_FALSE(RpmViewOn);
    EXPECT_FALSE(AcquisitionArmed);
    EXPECT_EQ(RunSampleCount, 1);
    EXPECT_EQ(Status().last(), QStringLiteral("Arrêt d'acquisition"));
    // The pass that stopped still sends the next request, and starts toTimer again.
    EXPECT_EQ(Sent().size(), 2);
    EXPECT_TRUE(form->toTimer->Enabled());
}

TEST_F(StreamStep, StopThresholdZeroNeverStops)
{
    Stream();
    Acquiring = true;
    Step("410cfffc");  // 16383
    EXPECT_TRUE(Acquiring);
    EXPECT_EQ(RunSampleCount, 1);
}

TEST_F(StreamStep, BadThresholdRaisesOnlyWhenTested)
{
    Stream();
    form->edRstop->setText(QStringLiteral("abc"));
    form->edRstart->setText(QStringLiteral("x"));
    EXPECT_NO_THROW(Step("410c1af8"));  // neither recording nor armed
    Acquiring = true;
    EXPECT_THROW(Step("410c1af8"), vcl::EConvertError);
    Acquiring = false;
    AcquisitionArmed = true;
    EXPECT_THROW(Step("410c1af8"), vcl::EConvertError);
    EXPECT_EQ(RunSampleCount, 0);
}

TEST_F(StreamStep, BufferFullStopsAfterThe12000thSample)
{
    Stream();
    Acquiring = true;
    RunSampleCount = RunSampleCapacity - 1;
    Step("410c1af8");
    EXPECT_EQ(RunSampleCount, RunSampleCapacity);
    EXPECT_FLOAT_EQ(RunSamples[RunSampleCapacity - 1].Rpm, 1726.0f);
    EXPECT_FALSE(Acquiring);
    EXPECT_FALSE(RpmViewOn);
    const QStringList s = Status();
    ASSERT_GE(s.size(), 2);
    EXPECT_EQ(s[s.size() - 2], QStringLiteral("Arrêt d'acquisition"));
    EXPECT_EQ(s.last(), QStringLiteral("Tampon d'acquisition plein"));
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    // A further reply while the flag is forced back on never writes past the buffer.
    Acquiring = true;
    RunSamples[0].Rpm = 1;
    Step("410c2ee0");
    EXPECT_EQ(RunSampleCount, RunSampleCapacity);
}

TEST_F(StreamStep, SampleTimeCountsMinutesSecondsAndMillisecondsOnly)
{
    Stream();
    AcquisitionArmed = true;
    Step("410c1af8");
    clock.AdvanceMs(61500);
    Step("410c1afc");
    clock.AdvanceMs(3600000 - 61500 + 250);
    Step("410c1b00");
    ASSERT_EQ(RunSampleCount, 3);
    EXPECT_FLOAT_EQ(RunSamples[1].Time, 61.5f);
    EXPECT_FLOAT_EQ(RunSamples[2].Time, 0.25f);
    EXPECT_FLOAT_EQ(RunSamples[2].Rpm, 1728.0f);
}

TEST_F(StreamStep, ResyncClockTakesTheReplyTime)
{
    Stream();
    form->cbRH->setChecked(true);
    AcquisitionArmed = true;
    LastReplyTime = 12.5 / 86400.0;  // measured against the start time before the trigger
    Step("410c1af8");
    ASSERT_EQ(RunSampleCount, 1);
    EXPECT_FLOAT_EQ(RunSamples[0].Time, 12.5f);
}

TEST_F(StreamStep, LiveViewDrawsHeldSamplesBeforeAddingTheNewOne)
{
    Stream();
    Acquiring = true;
    RunSamples[0] = {0.0f, 3000};
    RunSamples[1] = {1.0f, 3000};
    RunSampleCount = 2;
    form->img1->Picture().fill(Qt::blue);
    Step("410c1af8");
    // span 2 (last 1.0), xScale 184.5; 3000 rpm at y = 93.
    EXPECT_EQ(form->img1->Picture().pixelColor(100, 93), QColor(Qt::red));
    EXPECT_EQ(form->img1->Picture().pixelColor(398, 0), QColor(Qt::white));
    // Without the live view the picture is left alone.
    form->cbRTV->setChecked(false);
    form->img1->Picture().fill(Qt::blue);
    Step("410c1af8");
    EXPECT_EQ(form->img1->Picture().pixelColor(398, 0), QColor(Qt::blue));
}

TEST_F(StreamStep, RoadSpeedGivesEngineSpeedThroughTheGearSpeed)
{
    Stream();
    form->cbUseSpd->setChecked(true);
    RunGearSpeedPer1000 = 25;
    Acquiring = true;
    Step("410d32");
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("2000tr/mn"));
    EXPECT_EQ(Sent(), QStringList{Cmd("010d\r")});
    EXPECT_EQ(RunSampleCount, 1);
    // Standing still: no engine speed, no sample, nothing sent.
    Step("410d00");
    EXPECT_EQ(RunSampleCount, 1);
    EXPECT_EQ(Sent().size(), 1);
    // An engine-speed answer is still read with the box ticked.
    Step("410c1af8");
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("1726tr/mn"));
    EXPECT_EQ(Sent().last(), Cmd("010d\r"));
}

TEST_F(StreamStep, RoadSpeedTruncatesTowardZero)
{
    Stream();
    form->cbUseSpd->setChecked(true);
    RunGearSpeedPer1000 = 30;
    Step("410d33");  // 51 / 30 * 1000 = 1700
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("1700tr/mn"));
    Step("410d0a");  // 10 / 30 * 1000 = 333.33
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("333tr/mn"));
}

TEST_F(StreamStep, RoadSpeedWithGearSpeedZeroRaisesAndStoresNothing)
{
    Stream();
    form->cbUseSpd->setChecked(true);
    RunGearSpeedPer1000 = 0;
    Acquiring = true;
    EXPECT_THROW(Step("410d32"), vcl::EMathError);
    EXPECT_THROW(Step("410d00"), vcl::EMathError);
    EXPECT_EQ(RunSampleCount, 0);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(StreamStep, RepliesWithoutEngineSpeedChangeNothingAndSendNothing)
{
    Stream();
    AcquisitionArmed = true;
    for (const char* reply : {"nodata", "?", "searching", "410d32", "", "41", "410b65"}) {
        EXPECT_FALSE(Step(reply)) << reply;
    }
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("0tr/mn"));
    EXPECT_TRUE(AcquisitionArmed);
    EXPECT_FALSE(form->toTimer->Enabled());
}

TEST_F(StreamStep, MissingOrBadDataCharactersRaise)
{
    Stream();
    Acquiring = true;
    EXPECT_THROW(Step("410c"), vcl::EConvertError);
    EXPECT_THROW(Step("410czz12"), vcl::EConvertError);
    EXPECT_EQ(RunSampleCount, 0);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(StreamStep, CanErrorAsksForEngineSpeedAndEndsThePass)
{
    Stream();
    form->cbUseSpd->setChecked(true);
    Acquiring = true;
    EXPECT_TRUE(Step("canerror", true));
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    EXPECT_EQ(RunSampleCount, 0);
}

TEST_F(StreamStep, FalseRequestResendsOnlyWithForceConnection)
{
    Stream();
    form->cbUseSpd->setChecked(true);
    QByteArray refusal("\x02\x00", 2);
    EXPECT_FALSE(form->Link.EngineSpeedStep(refusal, false, true));
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    form->cbForceConn->setChecked(false);
    refusal = QByteArray("\x02\x00", 2);
    form->Link.EngineSpeedStep(refusal, false, true);
    EXPECT_EQ(Sent().size(), 1);
}

TEST_F(StreamStep, StreamConditionNeedsOnlineViewAndNoPolling)
{
    Stream();
    EXPECT_TRUE(form->Link.StreamConditionHolds());
    DiagPollingOn = true;
    EXPECT_FALSE(form->Link.StreamConditionHolds());
    DiagPollingOn = false;
    Connecting = true;
    EXPECT_FALSE(form->Link.StreamConditionHolds());
    Connecting = false;
    RpmViewOn = false;
    EXPECT_FALSE(form->Link.StreamConditionHolds());
    RpmViewOn = true;
    ObdOnline = false;
    EXPECT_FALSE(form->Link.StreamConditionHolds());
}

TEST_F(StreamStep, GearCaptureAlternatesRequestsAndHidesTheAnswer)
{
    Stream();
    QByteArray speed("410d32");
    form->Link.GearCaptureStep(speed);
    EXPECT_TRUE(form->GearCaptureSawSpeed);
    EXPECT_EQ(speed, QByteArray("32"));
    QByteArray rpm("410c1af8");
    form->Link.GearCaptureStep(rpm);
    EXPECT_FALSE(form->GearCaptureSawSpeed);
    EXPECT_EQ(rpm, QByteArray("1af8"));
    // Any other reply keeps the last kind and still sends.
    QByteArray other("nodata");
    form->Link.GearCaptureStep(other);
    EXPECT_EQ(other, QByteArray("nodata"));
    EXPECT_EQ(Sent(), (QStringList{Cmd("010c\r"), Cmd("010d\r"), Cmd("010d\r")}));
    // The cut answer gives the stream no engine speed: the gauge stays.
    form->Link.EngineSpeedStep(rpm, false, false);
    EXPECT_EQ(form->pbRPM->value(), 0);
    EXPECT_EQ(Sent().size(), 3);
}

TEST_F(StreamStep, AtmosphericPressureReadingTakesManifoldPressureOnce)
{
    // The reading is handed to whoever shows it (the diagnostics tab's edit).
    QStringList shown;
    form->Link.On.AtmosphericPressure = [&shown](int mbar) { shown << vcl::IntToStr(mbar); };
    PressureMode = PressureUse::BoostGraph;
    form->Link.AtmosphericPressureStep("410b65");
    EXPECT_TRUE(shown.isEmpty());
    PressureMode = PressureUse::Atmospheric;
    form->Link.AtmosphericPressureStep("410c65");
    EXPECT_EQ(PressureMode, PressureUse::Atmospheric);
    form->Link.AtmosphericPressureStep("410b65");
    EXPECT_EQ(shown, QStringList{QStringLiteral("1010")});
    EXPECT_EQ(PressureMode, PressureUse::Nothing);
    form->Link.AtmosphericPressureStep("410b10");
    EXPECT_EQ(shown, QStringList{QStringLiteral("1010")});
}

} // namespace
