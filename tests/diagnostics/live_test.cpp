// Live modes: power and torque, consumption, acceleration and the five
// performance timings, in the formulas and on their record.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/dashboard.h"
#include "diagnostics/live.h"
#include "curves/curve_data.h"

namespace {

TEST(LiveFormulas, PowerAtLoadIsTruncatedToThousandths)
{
    EXPECT_EQ(vcl::FloatToStr(LiveCurveReading(1000, 50)), QStringLiteral("50"));
    EXPECT_EQ(vcl::FloatToStr(LiveCurveReading(1234.56L, 33.3f)), QStringLiteral("41,11"));
    EXPECT_EQ(vcl::FloatToStr(LiveCurveReading(999, 0)), QStringLiteral("0"));
}

TEST(LiveFormulas, ConsumptionOfTheThreeEngineKinds)
{
    ConsumptionSettings s;
    ConsumptionInputs in;
    // Petrol with air-flow sensor: 120 x 10 / 29 / 14.6 x 3600 x 0.2 / 700.
    in.maf = 10;
    std::optional<float> q = LitresPerHour(s, in);
    ASSERT_TRUE(q);
    EXPECT_EQ(vcl::FloatToStr(*q), QStringLiteral("2,91517639160156"));
    EXPECT_NEAR(vcl::StrToFloat(LitresPer100Text(*q, 50)), 5.83035, 1e-5);
    EXPECT_EQ(LitresPer100Text(*q, 0), QStringLiteral("oo"));
    // A short-term trim of +10 % adds 10 %.
    in.stft = 10;
    EXPECT_NEAR(*LitresPerHour(s, in), 2.91517639 * 1.1, 1e-5);

    // Diesel: 150 x 20 / 29 / 16 x 50 % x 3600 x 0.2 / 900.
    s.engine = ConsumptionSettings::Engine::Diesel;
    in = ConsumptionInputs{};
    in.maf = 20;
    in.tps = 50;
    EXPECT_NEAR(*LitresPerHour(s, in), 2.586207, 1e-5);

    // Petrol from manifold pressure: 100 kPa, 3000 rpm, 27 °C, 1600 cm³, 90 % filling.
    s.engine = ConsumptionSettings::Engine::PetrolManifold;
    s.cyl = 1600;
    in = ConsumptionInputs{};
    in.map = 100;
    in.n = 3000;
    in.iat = 27;
    const double moles = 120.0 * (100 * 3000 / 60.0) / (300 * 8.314);
    EXPECT_NEAR(*LitresPerHour(s, in), 90 * moles * 0.01 * 1600 * 0.0005 / 14.6 * 3600 * 0.2 / 700, 1e-4);
}

TEST(LiveFormulas, ZeroSettingsGiveNoConsumption)
{
    ConsumptionSettings s;
    ConsumptionInputs in;
    in.maf = 10;
    s.rhoE = 0;
    EXPECT_FALSE(LitresPerHour(s, in));
    s = ConsumptionSettings{};
    s.engine = ConsumptionSettings::Engine::Diesel;
    s.sto = 0;
    EXPECT_FALSE(LitresPerHour(s, in));
    s.sto = 16;
    s.rhoD = 0;
    EXPECT_FALSE(LitresPerHour(s, in));
}

TEST(LiveFormulas, AccelerationAndTimeText)
{
    EXPECT_EQ(Acceleration(36, 0, 1000), 10.0f);
    EXPECT_EQ(Acceleration(9, 0, 1000), 2.5f);
    EXPECT_EQ(Acceleration(17, 9, 1000), static_cast<float>(8 / 3.6L));
    EXPECT_EQ(Acceleration(0, 36, 500), -20.0f);
    EXPECT_EQ(PerfTimeText(7.05 / 86400), QStringLiteral("7,050s"));
    EXPECT_EQ(PerfTimeText(65.4 / 86400), QStringLiteral("65,400s"));
    EXPECT_EQ(PerfTimeText((3600 + 1.5) / 86400), QStringLiteral("1,500s"));
}

// --- Live state on its record, without a window --------------------------------

TEST(LiveRecord, ModesAndForgottenSpeeds)
{
    LiveData d;
    EXPECT_EQ(d.RealTimeMode, LiveMode::Null);
    EXPECT_EQ(d.PrevPerfSpeed, -1);
    EXPECT_EQ(d.PrevAccSpeed, -1);
    // Leaving the timing abandons its measurement; another mode leaves it alone.
    SetLiveMode(d, LiveMode::Perfs);
    d.PerfRunning = true;
    SetLiveMode(d, LiveMode::Perfs);
    EXPECT_TRUE(d.PerfRunning);
    SetLiveMode(d, LiveMode::Null);
    EXPECT_EQ(d.RealTimeMode, LiveMode::Null);
    EXPECT_FALSE(d.PerfRunning);
    d.PerfRunning = true;
    SetLiveMode(d, LiveMode::Powa);
    SetLiveMode(d, LiveMode::Null);
    EXPECT_TRUE(d.PerfRunning);

    d.PrevPerfSpeed = 50;
    d.PrevAccSpeed = 40;
    ForgetPreviousSpeeds(d);
    EXPECT_EQ(d.PrevPerfSpeed, -1);
    EXPECT_EQ(d.PrevAccSpeed, -1);
    d.Reset();
    EXPECT_FALSE(d.PerfRunning);
}

TEST(LiveRecord, AccelerationTicksAndTheirMaximum)
{
    LiveData d;
    // No previous speed: nothing shown, the speed kept for the next tick.
    AccelerationReading r = AccelerationTick(d, 0, 1000);
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(d.PrevAccSpeed, 0);
    // 0 then 36 km/h one second apart: 10 m/s², a new maximum.
    r = AccelerationTick(d, 36, 1000);
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.value, 10.0f);
    EXPECT_TRUE(r.newMaximum);
    EXPECT_EQ(d.MaxAcceleration, 10.0f);
    // "Remise à 0": the maximum and the timing's previous speed, not the tick's.
    d.PrevPerfSpeed = 36;
    ResetMaxAcceleration(d);
    EXPECT_EQ(d.MaxAcceleration, 0.0f);
    EXPECT_EQ(d.PrevPerfSpeed, -1);
    EXPECT_EQ(d.PrevAccSpeed, 36);
    // Steps of 9 then 8 km/h: 2.5, then about 2.22 below the maximum of 2.5.
    r = AccelerationTick(d, 45, 1000);
    EXPECT_EQ(r.value, 2.5f);
    EXPECT_TRUE(r.newMaximum);
    r = AccelerationTick(d, 53, 1000);
    EXPECT_NEAR(r.value, 8 / 3.6, 1e-6);
    EXPECT_FALSE(r.newMaximum);
    EXPECT_EQ(d.MaxAcceleration, 2.5f);
    // The next tick starts from the truncated speed.
    AccelerationTick(d, 60.9f, 1000);
    EXPECT_EQ(d.PrevAccSpeed, 60);
    // A timer period of 0 raises, and the previous speed stays.
    EXPECT_THROW(AccelerationTick(d, 70, 0), vcl::EZeroDivide);
    EXPECT_EQ(d.PrevAccSpeed, 60);
}

// One event of a timing script: a vehicle-speed reply `ms` after the previous
// event, "Remise à 0", or the timing mode switched off and on again (which
// also switches the polling off and on).
struct TimingEvent {
    enum Kind { Reply, ResetMax, Restart } kind;
    double ms;
    int speed;
};
TimingEvent At(double ms, int kmh) { return {TimingEvent::Reply, ms, kmh}; }
const TimingEvent kResetMax{TimingEvent::ResetMax, 0, 0};
const TimingEvent kRestart{TimingEvent::Restart, 0, 0};
// Replies of the same spacing.
std::vector<TimingEvent> Every(double ms, std::initializer_list<int> kmh)
{
    std::vector<TimingEvent> s;
    for (int v : kmh) s.push_back(At(ms, v));
    return s;
}
std::vector<TimingEvent> operator+(std::vector<TimingEvent> a, const std::vector<TimingEvent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

PerfSettings FromTo(int from, int to)
{
    PerfSettings s;
    s.flyingStart = true;
    s.startSpeed = from;
    s.endSpeed = to;
    return s;
}
PerfSettings Standing(int metres)
{
    PerfSettings s;
    s.speedMode = false;
    s.distance = metres;
    return s;
}
PerfSettings FlyingDistance(int metres, int from)
{
    PerfSettings s = Standing(metres);
    s.flyingStart = true;
    s.startSpeed = from;
    return s;
}

struct TimingCase {
    const char* name;
    PerfSettings settings;
    std::vector<TimingEvent> script;   // ends with the reply that gives the result
    int startReply;                    // 1-based reply that started the (last) measurement
    const char* time;                  // time text of the result
    int speed;                         // km/h shown with it
    float distance = -1;               // m covered, distance modes
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class PerformanceTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(PerformanceTiming, ScriptedRepliesGiveTheResult)
{
    const TimingCase& c = GetParam();
    LiveData d;
    SetLiveMode(d, LiveMode::Perfs);
    vcl::TDateTime t = 46000.5;
    int reply = 0, started = 0;
    PerfOutcome out;
    for (size_t i = 0; i < c.script.size(); ++i) {
        const TimingEvent& e = c.script[i];
        if (e.kind == TimingEvent::ResetMax) {
            ResetMaxAcceleration(d);
            continue;
        }
        if (e.kind == TimingEvent::Restart) {
            SetLiveMode(d, LiveMode::Null);
            ForgetPreviousSpeeds(d);
            SetLiveMode(d, LiveMode::Perfs);
            ForgetPreviousSpeeds(d);
            started = 0;
            continue;
        }
        t += e.ms / 86400000.0;
        ++reply;
        // As the dashboard step does: the timing, then the previous speed.
        out = PerformanceStep(d, c.settings, e.speed, t);
        d.PrevPerfSpeed = e.speed;
        if (out.started) started = reply;
        const bool last = i + 1 == c.script.size();
        ASSERT_EQ(out.finished, last) << "reply " << reply;
        EXPECT_EQ(d.PerfRunning, !last && started > 0) << "reply " << reply;
        EXPECT_EQ(out.distanceShown, started > 0 && reply > started && !c.settings.speedMode) << "reply " << reply;
    }
    EXPECT_EQ(started, c.startReply);
    EXPECT_EQ(PerfTimeText(out.elapsed), QString::fromLatin1(c.time));
    EXPECT_EQ(out.resultSpeed, c.speed);
    EXPECT_EQ(d.PerfEndTime, t);
    if (c.distance >= 0) {
        EXPECT_NEAR(d.PerfDistance, c.distance, 0.01);
    }
}

// 1000 m from standstill: 0 and 50 km/h, then 100 and 101 in turn.
std::vector<TimingEvent> ThousandMetres()
{
    std::vector<TimingEvent> s = Every(1000, {0, 50});
    for (int k = 0; k <= 36; ++k) s.push_back(At(1000, k % 2 ? 101 : 100));
    return s;
}

// Each figure worked out by hand; times in ms from the first event.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerformanceTiming,
    ::testing::Values(
        // 0 at 250 and 500, 12 at 750 starts (previous 0 < 1): from (500 + 750) / 2.
        // 98 at 2000, 103 at 2250 ends past 100: to (2000 + 2250) / 2. 2125 - 625.
        TimingCase{"ZeroToHundred", PerfSettings{}, Every(250, {0, 0, 12, 30, 50, 70, 85, 98, 103}), 3, "1,500s", 100},
        // 0 at 200, 20 at 400 starts: from 300. 100 at 1000 is the end speed
        // itself: the end is that reply. 1000 - 300.
        TimingCase{"ExactEndSpeed", PerfSettings{}, Every(200, {0, 20, 60}) + Every(400, {100}), 2, "0,700s", 100},
        // The first reply after a reset (30 at 250) counts as a standstill and
        // starts nothing, nor does 40 (previous 30). 0 at 750, 5 at 1000 starts:
        // from 875. "Remise à 0" while running stops nothing. 100 at 1500. 1500 - 875.
        TimingCase{"FirstReplyAfterResetStartsNothing", PerfSettings{},
                   Every(250, {30, 40, 0, 5}) + std::vector<TimingEvent>{kResetMax} + Every(250, {50, 100}), 4,
                   "0,625s", 100},
        // 400 m: 0 at 1 s and 2 s, 36 at 3 s starts (from 2.5 s). Then 72 each
        // second: 1 x (36 + 72) / 7.2 = 15 m, then 20 m a second: 415 m at the
        // 21st, at 24 s: to 23.5 s. Speed (72 + 72) div 2.
        TimingCase{"FourHundredMetres", Standing(400), Every(1000, {0, 0, 36}) + std::vector<TimingEvent>(21, At(1000, 72)),
                   3, "21,000s", 72, 415},
        // 1000 m: 0 at 1 s, 50 at 2 s starts (from 1.5 s). (50 + 100) / 7.2 =
        // 20.833 m, then (100 + 101) / 7.2 = 27.917 m a second: 997.917 m after
        // 35 more, 1025.833 m after 36, at 39 s: to 38.5 s. Speed (101 + 100) div 2.
        TimingCase{"ThousandMetres", Standing(1000), ThousandMetres(), 2, "37,000s", 100, 1025.8333f},
        // 80 to 120: 60 at 0.5 s (first reply), 70 at 1 s, 85 at 1.5 s crosses
        // 80: from (1 + 1.5) / 2. 118 at 2.5 s, 125 at 3 s: to 2.75 s.
        TimingCase{"FromSpeedToSpeed", FromTo(80, 120), Every(500, {60, 70, 85, 100, 118, 125}), 3, "1,500s", 120},
        // 120 to 80: 125 at 1.5 s starts (from 1.25 s); the next reply, 130 at
        // 2 s, is already past 80: to 1.75 s.
        TimingCase{"EndBelowStart", FromTo(120, 80), Every(500, {100, 110, 125, 130}), 3, "0,500s", 80},
        // 100 m from 50 km/h: 54 at 3 s crosses (from 2.5 s). 54 each second is
        // 15 m: 105 m at the 7th, at 10 s: to 9.5 s.
        TimingCase{"FlyingDistance", FlyingDistance(100, 50), Every(1000, {40, 45, 54, 54, 54, 54, 54, 54, 54, 54}), 3,
                   "7,000s", 54, 105},
        // Switched off while running (started at 0.75 s) and on again: the first
        // reply, 50 at 1.75 s, starts nothing; 0 at 2.75 s, 10 at 3.75 s starts
        // (from 3.25 s); 100 at 4.75 s. 4.75 - 3.25.
        TimingCase{"SwitchedOffAndOnStartsAfresh", PerfSettings{},
                   Every(250, {0, 0, 20}) + std::vector<TimingEvent>{kRestart} + Every(1000, {50, 0, 10, 100}), 6,
                   "1,500s", 100},
        // From 0 km/h: the very first reply, 0 at 0.5 s, starts, with no reply
        // before it: the start is that reply. 40 at 1.5 s, 60 at 2 s: to 1.75 s.
        TimingCase{"FlyingStartAtTheFirstReply", FromTo(0, 50), Every(500, {0, 20, 40, 60}), 1, "1,250s", 50},
        // A long run: minutes count as 60 s. Start between 1 s and 2 s, the end
        // speed exactly at 66.9 s.
        TimingCase{"OverAMinute", PerfSettings{}, Every(1000, {0, 1}) + Every(64900, {100}), 2, "65,400s", 100}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

} // namespace
