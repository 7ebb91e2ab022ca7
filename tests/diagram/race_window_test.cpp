// The drag race's window: its loop paced by the clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/main1.h"
#include "curves/curve_store.h"
#include "diagram/anim.h"
#include "diagram/diagram_calc.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "support/screenshot.h"

namespace {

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
        form = std::make_unique<TForm1>();
        race = std::make_unique<TForm4>(form->Diagram);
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
    EXPECT_FALSE(race->AnimationRunning);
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
    QTimer::singleShot(kSafetyNetMs, &guard, [this] { race->AnimationRunning = false; });
    QTimer::singleShot(kSafetyNetMs + 1000, &guard, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_FALSE(race->Racing());
    EXPECT_GE(race->StepCount(), 20);
    EXPECT_LT(race->StepCount(), 40);   // it ended right after the close
}

} // namespace
