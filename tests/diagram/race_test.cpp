// The drag race: its kinematics against the hand calculation and its result
// lines.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "diagram/drag_race.h"
#include "platform/sysutils.h"

namespace {

// Constant acceleration a (m/s²) from 0 to 300 km/h.
PointsCurve Constant(double a, double fromKmh = 0)
{
    PointsCurve c;
    for (int x = static_cast<int>(fromKmh); x <= 300; ++x) c.points.emplace_back(x, a);
    return c;
}

// The numbers of a result line, in order ("0-100 : 13,89s 192m" gives 0, 100, 13.89, 192).
std::vector<double> Numbers(const QString& line)
{
    std::vector<double> out;
    static const QRegularExpression number(QStringLiteral("\\d+(,\\d+)?"));
    auto it = number.globalMatch(line);
    while (it.hasNext()) out.push_back(it.next().captured(0).replace(',', '.').toDouble());
    return out;
}

struct RaceLog {
    QStringList a, b;
};

RaceLog RunSteps(DragRace& race, const RaceCurve& a, const RaceCurve& b, float vmaxA, float vmaxB, int steps)
{
    RaceLog log;
    for (int i = 0; i < steps; ++i) race.Step(a, b, vmaxA, vmaxB, log.a, log.b);
    return log;
}

// Car A at 2 m/s², car B at 1 m/s², both from a standstill. After n steps of
// 0.01 s a car at a m/s² runs v = n a / 100 m/s and has covered
// d = a n (n + 1) / 20000 m (speed first, then distance).
// Car A: 100 km/h = 27.78 m/s at step 1389 (13.89 s) after 192.9 m; 400 m at
// step 2000 (20.00 s, 40 m/s = 144 km/h); 80 km/h at step 1112 and 120 km/h at
// step 1667: 5.55 s. Car B: 100 km/h at step 2778 (27.78 s, 385.9 m); 400 m at
// step 2828 (28.28 s, 28.28 m/s = 101.8 km/h); 80-120 km/h: 11.11 s.
TEST(DragRace, FinishingTimesMatchTheKinematics)
{
    const PointsCurve a = Constant(2), b = Constant(1);
    DragRace race;
    race.Start(a, b);
    EXPECT_EQ(race.vS, 0.0f);
    const RaceLog log = RunSteps(race, a, b, 400, 400, 4000);
    ASSERT_EQ(log.a.size(), 3);
    ASSERT_EQ(log.b.size(), 3);

    // Lines in the order they are reached: 80-120 comes after 100 for both cars here.
    EXPECT_TRUE(log.a[0].startsWith("0-100 : ")) << qPrintable(log.a[0]);
    std::vector<double> n = Numbers(log.a[0]);
    EXPECT_NEAR(n[2], 13.89, 0.011);
    EXPECT_NEAR(n[3], 192.5, 1.0);
    EXPECT_TRUE(log.a[1].startsWith("80-120 : ")) << qPrintable(log.a[1]);
    EXPECT_NEAR(Numbers(log.a[1])[2], 5.55, 0.011);
    EXPECT_TRUE(log.a[2].startsWith("400m de 0km/h : ")) << qPrintable(log.a[2]);
    n = Numbers(log.a[2]);
    EXPECT_NEAR(n[2], 20.0, 0.011);
    EXPECT_NEAR(n[3], 143.5, 1.0);

    // Car B reaches 400 m before 120 km/h.
    n = Numbers(log.b[0]);
    EXPECT_NEAR(n[2], 27.78, 0.011);
    EXPECT_NEAR(n[3], 385.5, 1.0);
    n = Numbers(log.b[1]);
    EXPECT_TRUE(log.b[1].startsWith("400m de 0km/h : ")) << qPrintable(log.b[1]);
    EXPECT_NEAR(n[2], 28.28, 0.011);
    EXPECT_EQ(n[3], 101);
    EXPECT_TRUE(log.b[2].startsWith("80-120 : ")) << qPrintable(log.b[2]);
    EXPECT_NEAR(Numbers(log.b[2])[2], 11.11, 0.011);

    // Gap after 40 s: 0.5 x (2 - 1) x 40² = 800 m, 144 km/h, 190 car lengths.
    const std::vector<double> gap = Numbers(race.GapText());
    EXPECT_TRUE(race.GapText().startsWith("-"));
    EXPECT_TRUE(race.GapText().endsWith(" bagnoles"));
    EXPECT_NEAR(gap[0], 800, 1.5);
    EXPECT_NEAR(gap[1], 144, 1);
    EXPECT_NEAR(gap[2], 190.6, 1);
}

TEST(DragRace, SimulatedTimeDriftsAsSinglePrecisionSteps)
{
    const PointsCurve a = Constant(1);
    const PointsCurve none;
    DragRace race;
    race.Start(a, none);
    RunSteps(race, a, none, 400, 0, 1);
    EXPECT_EQ(race.TimeText(), "0");
    RunSteps(race, a, none, 400, 0, 122);
    EXPECT_EQ(race.TimeText(), "1,22");
    RunSteps(race, a, none, 400, 0, 377);
    EXPECT_EQ(race.TimeText(), "5");
}

TEST(DragRace, StartSpeedIsTheLowestSpeedBothCurvesCover)
{
    const PointsCurve a = Constant(1, 20), b = Constant(1, 36);
    DragRace race;
    race.Start(a, b);
    EXPECT_FLOAT_EQ(race.vS, 10.0f);
    EXPECT_FLOAT_EQ(race.A.v, 10.0f);
    EXPECT_FLOAT_EQ(race.B.v, 10.0f);
    const RaceLog log = RunSteps(race, a, b, 400, 400, 3000);
    ASSERT_EQ(log.a.size(), 3);
    EXPECT_TRUE(log.a[0].startsWith("36-100 : ")) << qPrintable(log.a[0]);
    EXPECT_TRUE(log.a[1].startsWith("400m de 36km/h : ")) << qPrintable(log.a[1]);

    // Without a memorised curve only the current one counts, and car B stands.
    const PointsCurve none;
    race.Start(a, none);
    EXPECT_FLOAT_EQ(race.vS, 20 / 3.6f);
    EXPECT_EQ(race.B.v, 0.0f);
    const RaceLog alone = RunSteps(race, a, none, 400, 400, 100);
    EXPECT_TRUE(alone.b.isEmpty());
    EXPECT_FALSE(race.withB);
    EXPECT_EQ(race.B.d, 0.0f);
}

TEST(DragRace, AStartAboveHundredWritesItsLineAtTheFirstStep)
{
    const PointsCurve a = Constant(1, 110);
    const PointsCurve none;
    DragRace race;
    race.Start(a, none);
    RaceLog log = RunSteps(race, a, none, 400, 0, 1);
    // 110 km/h held in single precision as 30.5555553 m/s is shown truncated: 109.
    EXPECT_EQ(log.a, QStringList{"109-100 : 0s 0m"});
    // Already past 80 km/h: t80 is the first step's time.
    EXPECT_TRUE(race.A.passed80);
    EXPECT_EQ(race.A.t80, 0.01f);

    const PointsCurve b = Constant(1, 130);
    race.Start(b, none);
    log = RunSteps(race, b, none, 400, 0, 1);
    EXPECT_EQ(log.a, (QStringList{"129-100 : 0s 0m", "80-120 : 0s"}));
}

TEST(DragRace, EightyAndHundredTwentyInOneStep)
{
    PointsCurve a({{0, 2000}, {300, 2000}});   // 20 m/s per step: 72, then 144 km/h
    const PointsCurve none;
    DragRace race;
    race.Start(a, none);
    const RaceLog log = RunSteps(race, a, none, 400, 0, 2);
    EXPECT_EQ(log.a, (QStringList{"0-100 : 0,01s 0m", "80-120 : 0s"}));
}

TEST(DragRace, TopSpeedStopsTheAcceleration)
{
    const PointsCurve a = Constant(2);
    const PointsCurve none;
    DragRace race;
    race.Start(a, none);
    RunSteps(race, a, none, 50, 0, 2000);
    EXPECT_GE(race.A.v * 3.6, 50.0);
    EXPECT_LT(race.A.v * 3.6, 50.0 + 0.02 * 3.6 + 1e-4);

    // A top speed of 0: the car keeps its start speed.
    const PointsCurve fast = Constant(2, 36);
    race.Start(fast, none);
    RunSteps(race, fast, none, 0, 0, 100);
    EXPECT_FLOAT_EQ(race.A.v, 10.0f);
}

TEST(DragRace, PointIndexFollowsTheSpeed)
{
    // 3 m/s² up to 50 km/h, 1 m/s² above.
    PointsCurve a({{0, 3}, {50, 3}, {50.5, 1}, {300, 1}});
    const PointsCurve none;
    DragRace race;
    race.Start(a, none);
    RunSteps(race, a, none, 400, 0, 400);
    EXPECT_EQ(race.A.i, 1);
    EXPECT_NEAR(race.A.v, 12.0, 0.01);
    // 50 km/h (13.89 m/s) after 4.63 s, then 1.37 s at 1 m/s²: 15.26 m/s at 6 s.
    RunSteps(race, a, none, 400, 0, 200);
    EXPECT_EQ(race.A.i, 3);
    EXPECT_NEAR(race.A.v, 15.26, 0.03);
}

TEST(DragRace, EmptyOrShrunkCurveRaisesTheIndexError)
{
    const PointsCurve empty;
    DragRace race;
    EXPECT_THROW(race.Start(empty, empty), vcl::EListError);

    PointsCurve a = Constant(2);
    race.Start(a, empty);
    QStringList la, lb;
    for (int i = 0; i < 1000; ++i) race.Step(a, empty, 400, 0, la, lb);
    ASSERT_GT(race.A.i, 10);
    a.points.resize(5);
    EXPECT_THROW(race.Step(a, empty, 400, 0, la, lb), vcl::EListError);
}

TEST(DragRace, TrackScrollsPastThe1004thMetre)
{
    const PointsCurve a = Constant(5);
    const PointsCurve none;
    DragRace race;
    race.Start(a, none);
    QStringList la, lb;
    while (race.A.d - 1000 <= 4) race.Step(a, none, 400, 0, la, lb);
    EXPECT_EQ(race.offset, 1004);
    EXPECT_EQ(race.carOffset, 4);   // the cars moved before the scroll
    race.Step(a, none, 400, 0, la, lb);
    EXPECT_EQ(race.carOffset, 1004);
}

} // namespace
