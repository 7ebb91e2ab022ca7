// The drag race: its kinematics against the hand calculation, its result
// lines, and the window's loop paced by the clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include "app/main1.h"
#include "curves/curve_store.h"
#include "diagram/anim.h"
#include "diagram/diagram_calc.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "support/screenshot.h"
#include "curves/curve_data.h"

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

// --- the window ------------------------------------------------------------------

// A clock that moves on by a fixed time at every reading.
class SteppingClock : public vcl::ClockService {
public:
    explicit SteppingClock(double msPerReading) : step_(msPerReading / 86400000.0) { vcl::SetClock(this); }
    ~SteppingClock() override { vcl::SetClock(nullptr); }
    double Now() override
    {
        const double r = now_;
        now_ += step_;
        ++readings;
        return r;
    }
    long long readings = 0;
private:
    double now_ = 46000.5;
    double step_;
};

class RaceWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitMainUnitGlobals();
        ResetCurveState();
        ResetDiagramState();
        form = std::make_unique<TForm1>();
        race = std::make_unique<TForm4>();
        for (int x = 0; x <= 300; ++x) {
            form->Series8->AddXY(x, 4);
            form->Series9->AddXY(x, 3);
        }
        race->CurrentVmax = 400;
        race->MemorisedVmax = 400;
    }
    void TearDown() override
    {
        race.reset();
        form.reset();
    }
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm4> race;
};

TEST_F(RaceWindow, WindowAsBuilt)
{
    EXPECT_EQ(race->windowTitle(), "Animation");
    EXPECT_EQ(race->size(), QSize(1037, 233));
    EXPECT_EQ(race->Shape1->geometry(), QRect(8, 16, 1020, 33));
    EXPECT_EQ(race->Shape3->geometry(), QRect(20, 16, 400, 33));
    EXPECT_EQ(race->shCar1->geometry(), QRect(16, 24, 4, 2));
    EXPECT_EQ(race->shCar2->geometry(), QRect(16, 37, 4, 2));
    EXPECT_EQ(race->shCar1->BrushColor(), QColor(Qt::red));
    EXPECT_EQ(race->shCar2->PenColor(), QColor(Qt::blue));
    EXPECT_EQ(race->Label1->x(), 17);
    EXPECT_EQ(race->Label2->x(), 409);
    EXPECT_EQ(race->Label3->x(), 1001);
    EXPECT_EQ(race->Label3->text(), "1000");
    EXPECT_EQ(race->Button1->text(), "GO");
    EXPECT_TRUE(race->Button1->font().bold());
    EXPECT_EQ(race->Button2->text(), "Stop");
    EXPECT_EQ(race->Label4->text(), "0s");
    EXPECT_EQ(race->Label11->text(), "0m 0km/h");
    EXPECT_EQ(race->Label6->text(), QString::fromUtf8("Véhicule actuel"));
    EXPECT_EQ(race->Label8->text(), QString::fromUtf8("Véhicule mémorisé"));
    EXPECT_TRUE(race->cb1000m->isChecked());
    EXPECT_EQ(Form4, race.get());
}

TEST_F(RaceWindow, GoRunsToTheKilometreWithTheClock)
{
    SteppingClock clock(4);   // a step every 2.5 readings
    race->show();
    race->Button1->click();
    EXPECT_FALSE(race->Racing());
    // d = 4 n (n + 1) / 20000 > 1000 from step 2236 on (22.36 s).
    EXPECT_EQ(race->StepCount(), 2236);
    EXPECT_NEAR(clock.readings, 2236 * 2.5, 5);
    EXPECT_EQ(race->Label4->text(), "22,36");
    EXPECT_EQ(race->Label5->text(), "321km/h");
    EXPECT_EQ(race->Label7->text(), "241km/h");
    const QStringList a = race->Memo1->Lines();
    ASSERT_EQ(a.size(), 3);
    EXPECT_TRUE(a[0].startsWith("0-100 : 6,9"));
    EXPECT_EQ(race->Memo2->Lines().size(), 3);
    // Car A just past 1000 m stands past the 1000 m mark; the track did not scroll.
    EXPECT_EQ(race->shCar1->x(), 20 + 1000 - 4);
    EXPECT_EQ(race->Label3->text(), "1000");
    EXPECT_TRUE(race->Label11->text().startsWith("-250m "));
    EXPECT_TRUE(ShotSaved(race->grab().toImage(), folder.Path(QStringLiteral("race_window.png"))));

    // A second GO starts again from the 0 m line and appends its lines.
    race->Button1->click();
    EXPECT_EQ(race->Memo1->Lines().size(), 6);
}

TEST_F(RaceWindow, NoStepBeforeTheClockHasCaughtUp)
{
    SteppingClock clock(1);
    // Reading 0 is the start instant; the first step is due at once (reading 1),
    // the next ones only when 10 ms have passed (readings 10 and 20).
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, race.get(), [this] {
        if (race->StepCount() >= 3) race->Button2->click();
    });
    stopper.start(0);
    race->Button1->click();
    EXPECT_EQ(race->StepCount(), 3);
    EXPECT_EQ(clock.readings, 21);
    EXPECT_FALSE(AnimationRunning);
}

TEST_F(RaceWindow, StopAndASecondGoDuringTheRace)
{
    SteppingClock clock(10);
    race->cb1000m->setChecked(false);
    int inner = -1;
    QTimer::singleShot(0, race.get(), [&] {
        race->Button1->click();   // ignored: a race runs
        inner = static_cast<int>(race->StepCount());
        race->Button2->click();
    });
    race->Button1->click();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(race->StepCount(), 1);
    EXPECT_TRUE(race->Memo1->Lines().isEmpty());
}

TEST_F(RaceWindow, WithoutTheKilometreTheTrackScrolls)
{
    SteppingClock clock(10);
    race->cb1000m->setChecked(false);
    // Stop once car A is past 1004 m: d = 4 n (n + 1) / 20000 > 1004 at step 2241.
    form->Series8->Clear();
    form->Series8->AddXY(0, 4);
    form->Series8->AddXY(400, 4);
    // The marks move at the step that passes 1004 m; the car jumps back at the next.
    long long scrolledAt = -1;
    int carAtScroll = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, race.get(), [&] {
        if (scrolledAt < 0 && race->Label1->text() == "1000") {
            scrolledAt = race->StepCount();
            carAtScroll = race->shCar1->x();
        } else if (scrolledAt >= 0 && race->StepCount() > scrolledAt) {
            race->Button2->click();
        }
    });
    stopper.start(0);
    race->Button1->click();
    EXPECT_EQ(scrolledAt, 2241);
    EXPECT_EQ(carAtScroll, 20 + 1004 - 4);
    EXPECT_EQ(race->Label1->text(), "1000");
    EXPECT_EQ(race->Label2->text(), "1400");
    EXPECT_EQ(race->Label3->text(), "2000");
    EXPECT_GE(race->shCar1->x(), 20);
    EXPECT_LT(race->shCar1->x(), 24);

    stopper.stop();
    QTimer::singleShot(0, race.get(), [this] { race->Button2->click(); });
    race->Button1->click();
    EXPECT_EQ(race->Label1->text(), "0");
    EXPECT_EQ(race->Label3->text(), "1000");
}

TEST_F(RaceWindow, EmptyMaxCurveStartsNoRace)
{
    form->Series8->Clear();
    EXPECT_THROW(race->Button1Click(race->Button1), vcl::EListError);
    EXPECT_FALSE(race->Racing());
    EXPECT_EQ(race->StepCount(), 0);
}

TEST_F(RaceWindow, WithoutMemorisedCurveCarBStands)
{
    SteppingClock clock(10);
    form->Series9->Clear();
    race->Button1->click();
    EXPECT_EQ(race->Label7->text(), "0km/h");
    EXPECT_EQ(race->Label11->text(), "0m 0km/h");
    EXPECT_TRUE(race->Memo2->Lines().isEmpty());
    EXPECT_EQ(race->Memo1->Lines().size(), 3);
}

TEST_F(RaceWindow, ClosingTheMainWindowDuringARaceEndsTheProgram)
{
    SteppingClock clock(10);   // a step at every reading, however busy the machine
    EndLoopWhenClosed(form.get());
    form->show();
    race->show();
    race->cb1000m->setChecked(false);
    QTimer::singleShot(0, race.get(), [this] { race->Button1->click(); });
    // The main window is closed once the race has made 20 steps.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, form.get(), [this, &closer] {
        if (race->StepCount() < 20) return;
        closer.stop();
        form->close();
    });
    closer.start(0);
    // Safety nets: a race that did not end would hold the loop. They die with
    // the test, so they never reach a later test's loop.
    QObject guard;
    QTimer::singleShot(kSafetyNetMs, &guard, [] { AnimationRunning = false; });
    QTimer::singleShot(kSafetyNetMs + 1000, &guard, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_FALSE(race->Racing());
    EXPECT_GE(race->StepCount(), 20);
    EXPECT_LT(race->StepCount(), 40);   // it ended right after the close
}

} // namespace
