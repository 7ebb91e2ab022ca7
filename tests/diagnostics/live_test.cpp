// Live modes: power and torque, consumption, acceleration and the five
// performance timings, in the formulas, on their record and on the main window.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "diag_fixture.h"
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

// The main window in a live mode.
class LiveModes : public DiagWindow {
protected:
    // A vehicle-speed reply after `ms` more milliseconds.
    void Speed(int kmh, double ms)
    {
        clock.AdvanceMs(ms);
        const QByteArray hex = QByteArray::number(kmh, 16).rightJustified(2, '0').toUpper();
        Elm("41 0D " + hex + " \r\r>");
    }
    void Speeds(std::initializer_list<int> kmh, double ms)
    {
        for (int v : kmh) Speed(v, ms);
    }
    bool Enabled(int item) const { return form->clbPid->item(item)->flags() & Qt::ItemIsEnabled; }
};

TEST_F(LiveModes, SwitchingAModeOnLocksTheListAndPollsItsItems)
{
    Tick({1, 4});
    form->Button15->click();
    EXPECT_EQ(UnitLive.RealTimeMode, LiveMode::Powa);
    EXPECT_EQ(form->Button15->text(), QStringLiteral("Stopper"));
    EXPECT_TRUE(DiagPollingOn);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(form->clbPid->Checked(i), i == 0 || i == 8) << i;
        EXPECT_FALSE(Enabled(i)) << i;
    }
    EXPECT_FALSE(form->btVisDiag->isEnabled());
    EXPECT_FALSE(form->Button16->isEnabled());
    EXPECT_FALSE(form->Button18->isEnabled());
    EXPECT_TRUE(form->Button15->isEnabled());
    EXPECT_EQ(Sent(), QStringList{Cmd("0104\r")});

    form->Button15->click();
    EXPECT_EQ(UnitLive.RealTimeMode, LiveMode::Null);
    EXPECT_FALSE(DiagPollingOn);
    EXPECT_EQ(form->Button15->text(), QStringLiteral("Activer"));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(form->clbPid->Checked(i)) << i;
        EXPECT_TRUE(Enabled(i)) << i;
    }
    EXPECT_TRUE(form->btVisDiag->isEnabled());
    EXPECT_TRUE(form->Button16->isEnabled());
}

struct ItemsCase {
    bool diesel, airFlow;
    std::vector<int> items;
};

class ConsumptionItems : public LiveModes, public ::testing::WithParamInterface<ItemsCase> {};

TEST_P(ConsumptionItems, ModeTicksWhatItsFormulaReads)
{
    const ItemsCase& c = GetParam();
    (c.diesel ? form->rbRTdiesel : form->rbRTess)->setChecked(true);
    (c.airFlow ? form->rbRTMAF : form->rbRTnoMAF)->setChecked(true);
    form->Button16->click();
    ASSERT_EQ(UnitLive.RealTimeMode, LiveMode::Conso);
    for (int i = 0; i < 16; ++i) {
        const bool wanted = std::find(c.items.begin(), c.items.end(), i) != c.items.end();
        EXPECT_EQ(form->clbPid->Checked(i), wanted) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsumptionItems,
                         ::testing::Values(ItemsCase{false, true, {2, 9, 12}}, ItemsCase{false, false, {2, 7, 8, 9, 11}},
                                           ItemsCase{true, true, {2, 9, 12, 13}}, ItemsCase{true, false, {2, 9, 12, 13}}),
                         [](const ::testing::TestParamInfo<ItemsCase>& info) {
                             return std::string(info.param.diesel ? "Diesel" : "Petrol") +
                                    (info.param.airFlow ? "AirFlow" : "NoAirFlow");
                         });

TEST_F(LiveModes, ModeSwitchedOnOfflineStartsNoPolling)
{
    form->SetOnline(false);
    form->Button18->click();
    EXPECT_EQ(UnitLive.RealTimeMode, LiveMode::Perfs);
    EXPECT_FALSE(DiagPollingOn);
    EXPECT_TRUE(form->clbPid->Checked(9));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(LiveModes, PowerAndTorqueAtTheCurrentLoad)
{
    // Curve 0: a flat 150 Nm, so 1726 rpm gives 1726 x 150 / 7021 cv.
    CurveStore.CurveAvailable = true;
    CurveStore.CurveCoeffCounts[0] = 1;
    CurveStore.CurveCoefficients[0][0] = 150;
    form->cbSAE->setChecked(false);
    form->Button15->click();
    Elm("41 04 80 \r\r>");   // 50.196...%, engine speed still 0
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("0"));
    EXPECT_EQ(form->lbCouple->text(), QStringLiteral("75,294"));
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("18,509"));
    EXPECT_EQ(form->lbCouple->text(), QStringLiteral("75,294"));
    // With the throttle instead of the load; with the debug box, the speed.
    form->Button15->click();
    form->rbRTATP->setChecked(true);
    form->Button15->click();
    EXPECT_TRUE(form->clbPid->Checked(13));
    Elm("41 11 FF \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("36,875"));
    EXPECT_EQ(form->lbCouple->text(), QStringLiteral("150"));
    form->cbdebugm->setChecked(true);
    UnitDashboard.PidValues[9] = 50;
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("18,437"));
    // Without a curve the labels keep their text.
    CurveStore.CurveAvailable = false;
    UnitDashboard.PidValues[9] = 10;
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("18,437"));
}

TEST_F(LiveModes, ConsumptionShownAtEachReply)
{
    form->rbRTess->setChecked(true);
    form->rbRTMAF->setChecked(true);
    form->edRTmolE->setText(QStringLiteral("120"));
    form->edRTrhoE->setText(QStringLiteral("700"));
    form->Button16->click();
    Elm("41 06 80 \r\r>");      // trim 0
    Elm("41 10 03 E8 \r\r>");   // 10 g/s
    EXPECT_EQ(form->lbCh->text(), QStringLiteral("2,91517639160156"));
    EXPECT_EQ(form->lbC100->text(), QStringLiteral("oo"));
    Speed(50, 100);
    EXPECT_NEAR(vcl::StrToFloat(form->lbC100->text()), 5.83035, 1e-5);
}

TEST_F(LiveModes, ZeroConsumptionSettingsAreRefusedOrShownAndPollingGoesOn)
{
    form->rbRTess->setChecked(true);
    form->edRTrhoE->setText(QStringLiteral("0"));
    form->Button16->click();
    EXPECT_EQ(UnitLive.RealTimeMode, LiveMode::Null);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(DiagPollingOn);

    form->edRTrhoE->setText(QStringLiteral("700"));
    form->Button16->click();
    ASSERT_EQ(UnitLive.RealTimeMode, LiveMode::Conso);
    form->edRTrhoE->setText(QStringLiteral("0"));
    const int sent = Sent().size();
    Elm("41 10 03 E8 \r\r>");
    EXPECT_EQ(form->lbCh->text(), QStringLiteral("N/A"));
    EXPECT_EQ(Sent().size(), sent + 1);
}

TEST_F(LiveModes, AccelerationReadOutAndItsMaximum)
{
    form->accTimerTimer(form->accTimer);   // no previous speed yet
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("0m/s²"));
    UnitDashboard.PidValues[9] = 36;
    form->accTimerTimer(form->accTimer);
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("10m/s²"));
    EXPECT_EQ(form->lbMaxAcc->text(), QStringLiteral("10m/s²"));
    form->Button17->click();
    EXPECT_EQ(form->lbMaxAcc->text(), QStringLiteral("0m/s²"));
    EXPECT_EQ(UnitLive.MaxAcceleration, 0.0f);
    UnitDashboard.PidValues[9] = 45;
    form->accTimerTimer(form->accTimer);
    UnitDashboard.PidValues[9] = 53;
    form->accTimerTimer(form->accTimer);
    EXPECT_EQ(form->lbAcc->text(), vcl::FloatToStr(static_cast<float>(8 / 3.6L)) + QStringLiteral("m/s²"));
    EXPECT_EQ(form->lbMaxAcc->text(), QStringLiteral("2,5m/s²"));
    // Without fresh speeds it reads 0.
    form->accTimerTimer(form->accTimer);
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("0m/s²"));
}

TEST_F(LiveModes, ZeroToHundredFromMidpointToMidpoint)
{
    form->Button18->click();
    Speeds({0, 0, 12, 30, 50, 70, 85, 98, 103}, 250);
    // Start between the last 0 (0,25 s) and 12 (0,5 s); end between 98 and 103.
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("1,500s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("100km/h"));
    EXPECT_EQ(beeper.count, 2);
    EXPECT_EQ(UnitLive.RealTimeMode, LiveMode::Null);
    EXPECT_FALSE(DiagPollingOn);
    EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
}

TEST_F(LiveModes, ExactEndSpeedEndsAtThatReply)
{
    form->cbBeep->setChecked(false);
    form->Button18->click();
    Speeds({0, 20, 60}, 200);
    Speed(100, 400);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0,700s"));
    EXPECT_EQ(beeper.count, 0);
}

TEST_F(LiveModes, FirstReplyAfterResetStartsNothing)
{
    form->Button18->click();
    Speeds({30, 40}, 250);
    EXPECT_FALSE(UnitLive.PerfRunning);
    Speeds({0, 5}, 250);
    EXPECT_TRUE(UnitLive.PerfRunning);
    Speed(50, 250);
    form->Button17->click();   // resets the previous speed; the measurement keeps running
    EXPECT_TRUE(UnitLive.PerfRunning);
}

TEST_F(LiveModes, FourHundredMetresFromStandstill)
{
    form->rb400m->setChecked(true);
    form->Button18->click();
    Speeds({0, 0, 36}, 1000);
    // 15 m, then 20 m per second at 72 km/h: 400 m are passed at the 21st.
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0s")) << i;
        Speed(72, 1000);
    }
    EXPECT_FLOAT_EQ(UnitLive.PerfDistance, 415.0f);
    EXPECT_EQ(form->lbdist->text(), QStringLiteral("415"));
    // From the middle of 0 and 36 to the middle of the last two replies.
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("21,000s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("72km/h"));
}

TEST_F(LiveModes, ThousandMetresResultSpeedIsTheTruncatedMean)
{
    form->rb1000m->setChecked(true);
    form->Button18->click();
    Speeds({0, 50}, 1000);
    for (int i = 0; i < 200 && UnitLive.PerfRunning; ++i) Speed(i % 2 ? 101 : 100, 1000);
    EXPECT_FALSE(UnitLive.PerfRunning);
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("100km/h"));
}

TEST_F(LiveModes, FlyingStartFromSpeedToSpeed)
{
    form->rbDea->setChecked(true);
    form->Button18->click();
    Speeds({60, 70, 85, 100, 118, 125}, 500);
    // Start between 70 and 85, end between 118 and 125: three periods.
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("1,500s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("120km/h"));
}

TEST_F(LiveModes, EndBelowStartEndsAtTheNextReply)
{
    form->rbDea->setChecked(true);
    form->edDe->setText(QStringLiteral("120"));
    form->edA->setText(QStringLiteral("80"));
    form->Button18->click();
    Speeds({100, 110, 125}, 500);
    EXPECT_TRUE(UnitLive.PerfRunning);
    Speed(130, 500);
    EXPECT_FALSE(UnitLive.PerfRunning);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0,500s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("80km/h"));
}

TEST_F(LiveModes, FlyingDistanceFromItsSpeed)
{
    form->rbLance->setChecked(true);
    form->edM->setText(QStringLiteral("100"));
    form->edMA->setText(QStringLiteral("50"));
    form->Button18->click();
    Speeds({40, 45, 54}, 1000);   // start between 45 and 54
    Speeds({54, 54, 54, 54, 54, 54, 54}, 1000);   // 15 m per second
    EXPECT_FALSE(UnitLive.PerfRunning);
    EXPECT_FLOAT_EQ(UnitLive.PerfDistance, 105.0f);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("7,000s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("54km/h"));
}

TEST_F(LiveModes, SwitchingOffDuringAMeasurementAndOnAgainStartsAfresh)
{
    form->Button18->click();
    Speeds({0, 0, 20}, 250);
    ASSERT_TRUE(UnitLive.PerfRunning);
    form->Button18->click();
    EXPECT_FALSE(UnitLive.PerfRunning);
    form->Button18->click();
    Speeds({50, 0, 10, 100}, 1000);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("1,500s"));
}

TEST_F(LiveModes, BadTimingSettingStopsThePass)
{
    form->rbDea->setChecked(true);
    form->edDe->setText(QStringLiteral("abc"));
    form->Button18->click();
    const int sent = Sent().size();
    EXPECT_THROW(form->HandleDashboardReply("410d10", ReplyToken::Answ), vcl::EConvertError);
    EXPECT_EQ(Sent().size(), sent);
}

} // namespace
