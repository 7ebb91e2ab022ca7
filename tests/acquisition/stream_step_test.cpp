// The engine-speed stream's steps of the reply pass on the link engine alone:
// next request, thresholds, samples and their times, buffer limit, road
// speed, replies without engine speed, gear capture and the atmospheric
// pressure reading.
#include <functional>
#include <vector>

#include "support/engine_fixture.h"

namespace {

// Fixture for single engine-speed steps driven straight on the link engine; the constructor puts
// the link into streaming first, so each test starts from a running stream with nothing recorded.
class StreamStep : public EngineTest {
protected:
    StreamStep() { Stream(); }

    // One engine-speed step on a reply text; true when it ended the pass.
    // The text as the step left it stays in stepData.
    bool Step(const QByteArray& reply, bool canError = false, bool falseRequest = false)
    {
        // The reply is copied into stepData because EngineSpeedStep works on the text in place; a
        // road-speed reply such as "410d32" comes back as "32", and tests read the cut text from
        // here.
        stepData = reply;
        return engine.EngineSpeedStep(stepData, canError, falseRequest);
    }
    // A run being recorded since now.
    void Recording()
    {
        // Acquiring is set directly, without going through arming, and the start time is pinned to
        // the fake clock, so a sample taken after clock.AdvanceMs(500) gets the time 0.5.
        d->Acquiring = true;
        d->AcquisitionStartTime = clock.now;
    }
    // The count check comes first because operator[] on a missing key would insert a false entry
    // into timers.
    bool TimeoutStarted() { return timers.count(LinkTimer::Timeout) && timers[LinkTimer::Timeout]; }

    QByteArray stepData;
};

TEST_F(StreamStep, EngineSpeedAnswerIsShownTracedAndAskedAgain)
{
    // 0x1af8 is 6904 quarters, so 1726 rpm. The step returns false because the pass did not end.
    // With neither flag set, no sample is kept and no status line is added.
    EXPECT_FALSE(Step("410c1af8"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("show 1726")});
    ASSERT_EQ(trace.size(), 2);
    EXPECT_EQ(trace[0], QStringLiteral("0,5<<1726"));
    // The next engine-speed request goes out on the port and the time-out is started again.
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_EQ(port->Writes, QList<QByteArray>{"010c\r"});
    EXPECT_TRUE(TimeoutStarted());
    EXPECT_EQ(d->RunSampleCount, 0);
    EXPECT_TRUE(status.isEmpty());
}

// One row of the threshold table: the flags and thresholds before the step, the reply and its
// decoded speed, and then the flags, sample count and ordered callback calls expected after it.
struct ThresholdCase {
    const char* name;
    bool armed;
    bool acquiring;
    vcl::Extended startRpm;
    vcl::Extended stopRpm;
    const char* reply;
    int rpm;
    bool acquiringAfter;
    bool armedAfter;
    int samples;
    std::vector<const char*> calls;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class StreamThreshold : public StreamStep, public ::testing::WithParamInterface<ThresholdCase> {};

// Thresholds are strict, 0 starts at any engine speed above 0 and never
// stops. The pass that stops still sends the next request.
TEST_P(StreamThreshold, StartsAndStopsOnlyAboveTheThreshold)
{
    const ThresholdCase& c = GetParam();
    controls.startRpm = c.startRpm;
    controls.stopRpm = c.stopRpm;
    d->AcquisitionArmed = c.armed;
    if (c.acquiring) Recording();
    // The start time is read before the clock moves, so a pass that does not start a run can be
    // shown to leave it untouched.
    const double before = d->AcquisitionStartTime;
    clock.AdvanceMs(500);

    EXPECT_FALSE(Step(c.reply));

    EXPECT_EQ(d->Acquiring, c.acquiringAfter);
    EXPECT_EQ(d->AcquisitionArmed, c.armedAfter);
    QStringList expected;
    for (const char* call : c.calls) expected << QString::fromLatin1(call);
    EXPECT_EQ(calls, expected);
    // A start is recognised by arming being dropped, and a stop by Acquiring being dropped.
    const bool started = c.armed && !c.armedAfter;
    const bool stopped = c.acquiring && !c.acquiringAfter;
    QStringList expectedStatus;
    if (stopped) expectedStatus << QStringLiteral("Arrêt d'acquisition");
    if (started) expectedStatus << QStringLiteral("Acquisition ...");
    EXPECT_EQ(status, expectedStatus);
    // Only a stop turns the rpm view off; every other row keeps it on.
    EXPECT_EQ(d->RpmViewOn, !stopped);
    EXPECT_DOUBLE_EQ(d->AcquisitionStartTime, started ? clock.now : before);
    ASSERT_EQ(d->RunSampleCount, c.samples);
    if (c.samples == 1) {
        EXPECT_FLOAT_EQ(d->RunSamples[0].Rpm, static_cast<float>(c.rpm));
        // A run started on this pass stamps its first sample 0, while a run already recording
        // since 500 ms earlier stamps it 0.5.
        EXPECT_FLOAT_EQ(d->RunSamples[0].Time, started ? 0.0f : 0.5f);
    }
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_TRUE(TimeoutStarted());
}

// 0x0004 quarters = 1 rpm; 0x1af8 = 1726; 0x1afc = 1727; 0x2ee0 = 3000;
// 0x2ee4 = 3001; 0xfffc = 16383.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamThreshold,
    ::testing::Values(
        ThresholdCase{"StartZeroIgnoresZero", true, false, 0, 0, "410c0000", 0, false, true, 0, {"show 0"}},
        ThresholdCase{"StartZeroTakesOne", true, false, 0, 0, "410c0004", 1, true, false, 1, {"show 1", "draw 0"}},
        ThresholdCase{"StartEqualWaits", true, false, 1726, 0, "410c1af8", 1726, false, true, 0, {"show 1726"}},
        ThresholdCase{"StartAboveStarts", true, false, 1726, 0, "410c1afc", 1727, true, false, 1, {"show 1727", "draw 0"}},
        ThresholdCase{"NotArmedRecordsNothing", false, false, 0, 0, "410c1af8", 1726, false, false, 0, {"show 1726"}},
        ThresholdCase{"StopEqualGoesOn", false, true, 0, 3000, "410c2ee0", 3000, true, false, 1, {"show 3000", "draw 0"}},
        ThresholdCase{"StopAboveStopsThenDraws", false, true, 0, 3000, "410c2ee4", 3001, false, false, 0,
                      {"show 3001", "stop", "draw 0"}},
        ThresholdCase{"StopZeroNeverStops", false, true, 0, 0, "410cfffc", 16383, true, false, 1, {"show 16383", "draw 0"}}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

TEST_F(StreamStep, BadThresholdRaisesOnlyWhenTested)
{
    // Each threshold callback counts its reads and returns a conversion that raises, so the counts
    // show which threshold a pass actually looked at.
    int startReads = 0, stopReads = 0;
    engine.On.StartThreshold = [&startReads] {
        ++startReads;
        return vcl::StrToFloat(QStringLiteral("x"));
    };
    engine.On.StopThreshold = [&stopReads] {
        ++stopReads;
        return vcl::StrToFloat(QStringLiteral("abc"));
    };
    EXPECT_NO_THROW(Step("410c1af8"));   // neither recording nor armed
    // With neither flag set, the pass reads no threshold at all, so bad text in the edits goes
    // unnoticed.
    EXPECT_EQ(startReads + stopReads, 0);
    d->Acquiring = true;
    // While recording, only the stop threshold is read, and its conversion error escapes the step.
    EXPECT_THROW(Step("410c1af8"), vcl::EConvertError);
    EXPECT_EQ(stopReads, 1);
    EXPECT_EQ(startReads, 0);
    d->Acquiring = false;
    d->AcquisitionArmed = true;
    // While armed and not recording, only the start threshold is read; it raises before a sample
    // is stored or arming is dropped.
    EXPECT_THROW(Step("410c1af8"), vcl::EConvertError);
    EXPECT_EQ(startReads, 1);
    EXPECT_EQ(stopReads, 1);
    EXPECT_EQ(d->RunSampleCount, 0);
    EXPECT_TRUE(d->AcquisitionArmed);
    // A pass that raised sent no further request.
    EXPECT_EQ(Sent().size(), 1);
}

TEST_F(StreamStep, BufferFullStopsAfterThe12000thSampleAndNeverWritesPast)
{
    Recording();
    // Two below capacity, so the first step fills the second-to-last slot and the next step fills
    // the last one.
    d->RunSampleCount = RunSampleCapacity - 2;
    Step("410c1af0");
    EXPECT_EQ(d->RunSampleCount, RunSampleCapacity - 1);
    EXPECT_TRUE(status.isEmpty());

    // The last slot is written before the full buffer stops the run, and the stop line comes
    // before the buffer-full line.
    Step("410c1af8");
    EXPECT_EQ(d->RunSampleCount, RunSampleCapacity);
    EXPECT_FLOAT_EQ(d->RunSamples[RunSampleCapacity - 1].Rpm, 1726.0f);
    EXPECT_EQ(status, (QStringList{QStringLiteral("Arrêt d'acquisition"), QStringLiteral("Tampon d'acquisition plein")}));
    // The live view drew the held samples first, then the stop drew the full
    // run; one more request went out.
    EXPECT_EQ(calls.mid(calls.size() - 3), (QStringList{QStringLiteral("draw %1").arg(RunSampleCapacity - 1),
                                                       QStringLiteral("draw %1").arg(RunSampleCapacity),
                                                       QStringLiteral("stop")}));
    EXPECT_FALSE(d->Acquiring || d->AcquisitionArmed || d->RpmViewOn);
    EXPECT_EQ(Sent().size(), 2);
    EXPECT_TRUE(TimeoutStarted());

    // A further reply with the flag set again never writes past the buffer,
    // nor wraps round to its start.
    d->Acquiring = true;
    // A marker in slot 0 shows whether a later write wrapped round to the start.
    d->RunSamples[0].Rpm = 1;
    Step("410c2ee0");
    EXPECT_EQ(d->RunSampleCount, RunSampleCapacity);
    EXPECT_FLOAT_EQ(d->RunSamples[0].Rpm, 1.0f);
    // No further status lines: the full-buffer stop is not repeated.
    EXPECT_EQ(status.size(), 2);
}

TEST_F(StreamStep, SampleTimeCountsMinutesSecondsAndMillisecondsOnly)
{
    d->AcquisitionArmed = true;
    // Armed with a start threshold of 0, 1726 rpm starts the run, so this sample's time is 0 and
    // the start time becomes now.
    Step("410c1af8");
    clock.AdvanceMs(61500);
    Step("410c1afc");
    // The total elapsed time is one hour and 250 ms. The hour is dropped, so the third sample
    // reads 0.25 s rather than 3600.25 s.
    clock.AdvanceMs(3600000 - 61500 + 250);
    Step("410c1b00");
    ASSERT_EQ(d->RunSampleCount, 3);
    EXPECT_FLOAT_EQ(d->RunSamples[0].Time, 0.0f);
    EXPECT_FLOAT_EQ(d->RunSamples[1].Time, 61.5f);
    EXPECT_FLOAT_EQ(d->RunSamples[2].Time, 0.25f);
    // 0x1b00 is 6912 quarters, so 1728 rpm.
    EXPECT_FLOAT_EQ(d->RunSamples[2].Rpm, 1728.0f);
}

TEST_F(StreamStep, ReplyClockTakesTheReplyTimeOfTheStartingPass)
{
    for (const bool replyClock : {false, true}) {
        // Each round rebuilds the state and the stream, so the first round's run does not carry
        // over into the second.
        FreshState();
        Stream();
        controls.replyClock = replyClock;
        d->AcquisitionArmed = true;
        // LastReplyTime is a fraction of a day, so this value is 12.5 seconds.
        d->LastReplyTime = 12.5 / 86400.0;   // measured against the start time before the trigger
        Step("410c1af8");
        ASSERT_EQ(d->RunSampleCount, 1) << replyClock;
        // With the reply clock, the first sample of the starting pass takes the reply time of 12.5
        // s instead of 0.
        EXPECT_FLOAT_EQ(d->RunSamples[0].Time, replyClock ? 12.5f : 0.0f) << replyClock;
    }
}

TEST_F(StreamStep, LiveViewDrawsHeldSamplesBeforeAddingTheNewOne)
{
    Recording();
    // Two samples are already held, so the live view draws those two before the new sample makes
    // three.
    d->RunSamples[0] = {0.0f, 3000};
    d->RunSamples[1] = {1.0f, 3000};
    d->RunSampleCount = 2;
    Step("410c1af8");
    EXPECT_EQ(calls, (QStringList{QStringLiteral("show 1726"), QStringLiteral("draw 2")}));
    EXPECT_EQ(d->RunSampleCount, 3);
    // Without the live view nothing is drawn, the sample is still taken.
    calls.clear();
    controls.liveView = false;
    Step("410c1af8");
    EXPECT_EQ(calls, QStringList{QStringLiteral("show 1726")});
    EXPECT_EQ(d->RunSampleCount, 4);
    // Armed but not yet recording: nothing drawn either.
    calls.clear();
    controls.liveView = true;
    d->Acquiring = false;
    d->AcquisitionArmed = true;
    // 1726 rpm is below the start threshold of 5000, so the run does not start and there is
    // nothing to draw.
    controls.startRpm = 5000;
    Step("410c1af8");
    EXPECT_EQ(calls, QStringList{QStringLiteral("show 1726")});
}

// One road-speed row: the gear speed, the reply, the engine speed expected from it and the reply
// text left after the step.
struct RoadSpeedCase {
    const char* name;
    float gearSpeed;     // km/h at 1000 rpm
    const char* reply;
    int rpm;             // 0: no engine speed
    const char* dataAfter;
};

void PrintTo(const RoadSpeedCase& c, std::ostream* os) { *os << c.name; }

class StreamRoadSpeed : public StreamStep, public ::testing::WithParamInterface<RoadSpeedCase> {};

TEST_P(StreamRoadSpeed, RoadSpeedGivesEngineSpeedThroughTheGearSpeed)
{
    const RoadSpeedCase& c = GetParam();
    // With the road-speed option, a "410d" reply becomes an engine speed: the road speed divided
    // by the gear's km/h per 1000 rpm, times 1000. For example, "410d32" is 50 km/h, and 50 / 25 *
    // 1000 = 2000.
    controls.useRoadSpeed = true;
    d->RunGearSpeedPer1000 = c.gearSpeed;
    Recording();
    EXPECT_FALSE(Step(c.reply));
    // The "410d" prefix is cut off in place, so "410d32" leaves "32"; an engine-speed reply is
    // left whole.
    EXPECT_EQ(stepData, QByteArray(c.dataAfter));
    if (c.rpm != 0) {
        EXPECT_EQ(calls, (QStringList{QStringLiteral("show %1").arg(c.rpm), QStringLiteral("draw 0")}));
        ASSERT_EQ(d->RunSampleCount, 1);
        EXPECT_FLOAT_EQ(d->RunSamples[0].Rpm, static_cast<float>(c.rpm));
        // The road speed is asked for next, whatever the answer was.
        EXPECT_EQ(Sent(), QStringList{Cr("010d\r")});
        EXPECT_TRUE(TimeoutStarted());
    } else {
        // Standing still: no engine speed, no sample, nothing sent.
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(d->RunSampleCount, 0);
        EXPECT_TRUE(Sent().isEmpty());
        EXPECT_FALSE(TimeoutStarted());
    }
}

// 0x33 is 51 km/h, and 51 / 30 * 1000 = 1700. 0x0a is 10 and 0x14 is 20, giving 333.33 and 666.67,
// both cut to whole rpm. 0x00 yields no engine speed at all.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamRoadSpeed,
    ::testing::Values(RoadSpeedCase{"FiftyKmhAt25PerThousand", 25, "410d32", 2000, "32"},
                      RoadSpeedCase{"FiftyOneKmhAt30", 30, "410d33", 1700, "33"},
                      RoadSpeedCase{"ThirdTruncated", 30, "410d0a", 333, "0a"},        // 333.33
                      RoadSpeedCase{"TwoThirdsTruncated", 30, "410d14", 666, "14"},    // 666.67
                      RoadSpeedCase{"StandingStill", 25, "410d00", 0, "00"},
                      RoadSpeedCase{"EngineSpeedAnswerStillRead", 25, "410c1af8", 1726, "410c1af8"}),
    [](const ::testing::TestParamInfo<RoadSpeedCase>& info) { return std::string(info.param.name); });

TEST_F(StreamStep, RoadSpeedWithGearSpeedZeroRaisesAndStoresNothing)
{
    controls.useRoadSpeed = true;
    // A gear speed of 0 makes the division raise, even for a standing car where it is 0 / 0, and
    // it raises before anything is shown, stored or sent.
    d->RunGearSpeedPer1000 = 0;
    Recording();
    EXPECT_THROW(Step("410d32"), vcl::EMathError);
    EXPECT_THROW(Step("410d00"), vcl::EMathError);
    EXPECT_EQ(d->RunSampleCount, 0);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(Sent().isEmpty());
}

class StreamWithoutEngineSpeed : public StreamStep, public ::testing::WithParamInterface<const char*> {};

TEST_P(StreamWithoutEngineSpeed, ChangesNothingAndSendsNothing)
{
    d->AcquisitionArmed = true;
    // None of these replies carries an engine speed the stream can use, so the step returns false
    // and leaves the text, flags, buffer and port as they were.
    EXPECT_FALSE(Step(GetParam()));
    EXPECT_EQ(stepData, QByteArray(GetParam()));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(trace.isEmpty());
    EXPECT_TRUE(port->Writes.isEmpty());
    EXPECT_TRUE(d->AcquisitionArmed);
    EXPECT_EQ(d->RunSampleCount, 0);
    // The time-out is not started again: the stream stands.
    EXPECT_FALSE(TimeoutStarted());
}

// Road speed without "Utiliser la vitesse", an acknowledgement, a short answer.
INSTANTIATE_TEST_SUITE_P(Table, StreamWithoutEngineSpeed,
                         ::testing::Values("nodata", "?", "searching", "410d32", "", "41", "410b65", "\x06"));

TEST_F(StreamStep, MissingOrBadDataCharactersRaise)
{
    Recording();
    // "410c" has no data characters and "410czz12" has non-hex ones; either raises a conversion
    // error before any call, sample or request.
    for (const char* reply : {"410c", "410czz12"}) {
        EXPECT_THROW(Step(reply), vcl::EConvertError) << reply;
    }
    EXPECT_EQ(d->RunSampleCount, 0);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(StreamStep, CanErrorAsksForEngineSpeedAndEndsThePass)
{
    controls.useRoadSpeed = true;
    Recording();
    // The canError flag ends the pass (true) and sends the engine-speed request even with road
    // speed chosen, but does not start the time-out.
    EXPECT_TRUE(Step("canerror", true));
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_EQ(d->RunSampleCount, 0);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(TimeoutStarted());
}

TEST_F(StreamStep, FalseRequestResendsOnlyWithForceConnection)
{
    for (const bool force : {true, false}) {
        FreshState();
        Stream();
        controls.useRoadSpeed = true;
        controls.forceConnection = force;
        // A false request does not end the pass, and it is resent only when forceConnection is on.
        EXPECT_FALSE(Step(QByteArray("\x02\x00", 2), false, true)) << force;
        // The engine-speed request even with the road speed chosen.
        EXPECT_EQ(Sent(), force ? QStringList{Cr("010c\r")} : QStringList{}) << force;
        EXPECT_TRUE(calls.isEmpty()) << force;
    }
}

TEST_F(StreamStep, StreamConditionNeedsOnlineViewAndNoPolling)
{
    struct Case {
        bool connecting, online, view, polling, holds;
    };
    // Only the first row holds: not connecting, online, rpm view on and diagnostic polling off.
    // Each later row breaks exactly one of these.
    const Case cases[] = {
        {false, true, true, false, true}, {false, true, true, true, false}, {true, true, true, false, false},
        {false, true, false, false, false}, {false, false, true, false, false},
    };
    for (const Case& c : cases) {
        d->Connecting = c.connecting;
        d->ObdOnline = c.online;
        d->RpmViewOn = c.view;
        d->DiagPollingOn = c.polling;
        EXPECT_EQ(engine.StreamConditionHolds(), c.holds)
            << c.connecting << c.online << c.view << c.polling;
    }
}

TEST_F(StreamStep, GearCaptureAlternatesRequestsAndCutsTheAnswer)
{
    // A road-speed reply sets GearCaptureSawSpeed and is cut to "32", and the engine-speed request
    // follows.
    QByteArray speed("410d32");
    engine.GearCaptureStep(speed);
    EXPECT_TRUE(d->GearCaptureSawSpeed);
    EXPECT_EQ(speed, QByteArray("32"));
    QByteArray rpm("410c1af8");
    // An engine-speed reply clears the flag, is cut to its data and is followed by the road-speed
    // request, so the requests alternate between the two.
    engine.GearCaptureStep(rpm);
    EXPECT_FALSE(d->GearCaptureSawSpeed);
    EXPECT_EQ(rpm, QByteArray("1af8"));
    // Any other reply keeps the last kind and still sends.
    QByteArray other("nodata");
    engine.GearCaptureStep(other);
    EXPECT_EQ(other, QByteArray("nodata"));
    // After "nodata" the flag is still clear from the engine-speed reply, so the road speed is
    // asked for again.
    EXPECT_EQ(Sent(), (QStringList{Cr("010c\r"), Cr("010d\r"), Cr("010d\r")}));
    // The capture is handed each reply whole, before the cut.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("capture 410d32"), QStringLiteral("capture 410c1af8"),
                                  QStringLiteral("capture nodata")}));
    // The cut answer gives the stream no engine speed.
    calls.clear();
    // Without its "410c" prefix, the cut text is not an engine-speed answer, so the step shows
    // nothing and sends nothing.
    engine.EngineSpeedStep(rpm, false, false);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(Sent().size(), 3);
}

TEST_F(StreamStep, AtmosphericPressureReadingTakesManifoldPressureOnce)
{
    // In boost-graph mode, a manifold-pressure reply is ignored.
    d->PressureMode = PressureUse::BoostGraph;
    engine.AtmosphericPressureStep("410b65");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(d->PressureMode, PressureUse::BoostGraph);
    d->PressureMode = PressureUse::Atmospheric;
    // In atmospheric mode, a reply other than "410b" is ignored and the mode stays.
    engine.AtmosphericPressureStep("410c65");
    EXPECT_EQ(d->PressureMode, PressureUse::Atmospheric);
    // The "410b" reply 0x65, which is 101, is passed on as 1010 and the mode drops to Nothing, so
    // the next pressure reply is ignored.
    engine.AtmosphericPressureStep("410b65");
    EXPECT_EQ(calls, QStringList{QStringLiteral("pressure 1010")});
    EXPECT_EQ(d->PressureMode, PressureUse::Nothing);
    engine.AtmosphericPressureStep("410b10");
    EXPECT_EQ(calls, QStringList{QStringLiteral("pressure 1010")});
}

} // namespace
