// The engine-speed stream on the main window: its controls feeding the
// stream, the gauge, "Stopper" at a threshold or a full buffer, the live drawing.
#include <QCheckBox>
#include <functional>
#include <vector>

#include "acq_fixture.h"

namespace {

// --- The window's side -------------------------------------------------------

class StreamWindow : public AcqWindow {};

TEST_F(StreamWindow, CheckBoxesFeedTheStreamOptions)
{
    // Each row ties a check box to the link option it feeds, and to its state on a fresh form.
    struct Box {
        const char* name;
        QCheckBox* TForm1::*box;
        std::function<bool()> LinkCallbacks::*option;
        bool tickedAtStart;
    };
    const Box boxes[] = {
        {"cbUseSpd", &TForm1::cbUseSpd, &LinkCallbacks::UseRoadSpeed, false},
        {"cbForceConn", &TForm1::cbForceConn, &LinkCallbacks::ForceConnection, true},
        {"cbRTV", &TForm1::cbRTV, &LinkCallbacks::LiveView, true},
        {"cbRH", &TForm1::cbRH, &LinkCallbacks::ReplyClock, false},
    };
    for (const Box& c : boxes) {
        // Pointers to members pick the box and the option. The option is called again after the
        // box flips, so it must read the box on each call rather than keep a copy.
        QCheckBox* box = form.get()->*c.box;
        const std::function<bool()>& option = form->Link.On.*c.option;
        ASSERT_TRUE(option) << c.name;
        EXPECT_EQ(box->isChecked(), c.tickedAtStart) << c.name;
        EXPECT_EQ(option(), c.tickedAtStart) << c.name;
        box->setChecked(!c.tickedAtStart);
        EXPECT_EQ(option(), !c.tickedAtStart) << c.name;
    }
}

TEST_F(StreamWindow, ThresholdEditsAreReadWhenTestedAndABadNumberRaises)
{
    Stream();
    // With a start threshold of 1726, the equal speed leaves the run waiting, and 1727 rpm
    // (0x1afc) starts it with one sample.
    form->edRstart->setText(QStringLiteral("1726"));
    form->LinkRecord.AcquisitionArmed = true;
    Step("410c1af8");
    EXPECT_FALSE(form->LinkRecord.Acquiring);
    Step("410c1afc");
    EXPECT_TRUE(form->LinkRecord.Acquiring);
    // The edits take a comma decimal, so "2000,5" reads as 2000.5.
    form->edRstop->setText(QStringLiteral("2000,5"));
    EXPECT_DOUBLE_EQ(static_cast<double>(form->Link.On.StopThreshold()), 2000.5);
    form->edRstop->setText(QStringLiteral("abc"));
    // While recording, the stop edit is read and "abc" raises; while armed, the start edit "x"
    // raises. Neither raising pass adds a sample, so only the sample from the 1727 rpm step
    // remains.
    EXPECT_THROW(Step("410c1af8"), vcl::EConvertError);
    form->LinkRecord.Acquiring = false;
    form->LinkRecord.AcquisitionArmed = true;
    form->edRstart->setText(QStringLiteral("x"));
    EXPECT_THROW(Step("410c1af8"), vcl::EConvertError);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 1);
}

// One gauge row: the reply, the bar's top and the label after it, the bar position, and the rpm
// text.
struct GaugeCase {
    const char* reply;
    int maxAfter;
    const char* label;
    int position;
    const char* rpmText;
};

class Gauge : public AcqWindow, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(Gauge, GrowsOnlyAboveItsTop)
{
    Stream();
    Step(GetParam().reply);
    // The bar counts tens of rpm. Its top grows only when the speed is above it, to the thousand
    // after the speed: 7250 gives 8000 and 12000 gives 13000, while 7000 is not above 7000 and
    // keeps the top.
    EXPECT_EQ(form->pbRPM->maximum(), GetParam().maxAfter);
    EXPECT_EQ(form->lbRpmMax->text(), QString::fromLatin1(GetParam().label));
    EXPECT_EQ(form->pbRPM->value(), GetParam().position);
    EXPECT_EQ(form->lbRpm->text(), QString::fromLatin1(GetParam().rpmText));
}

// 7250 rpm = 0x7148 quarters; 7000 = 0x6d60; 12000 = 0xbb80.
INSTANTIATE_TEST_SUITE_P(Table, Gauge,
                         ::testing::Values(GaugeCase{"410c7148", 800, "8000", 725, "7250tr/mn"},
                                           GaugeCase{"410c6d60", 700, "7000", 700, "7000tr/mn"},
                                           GaugeCase{"410cbb80", 1300, "13000", 1200, "12000tr/mn"},
                                           GaugeCase{"410c0000", 700, "7000", 0, "0tr/mn"}));

TEST_F(StreamWindow, GaugeShowsTheEngineSpeedAndNeverShrinks)
{
    Stream();
    // 1726 rpm puts the bar at 172 tens.
    Step("410c1af8");
    EXPECT_EQ(form->pbRPM->maximum(), 700);
    EXPECT_EQ(form->pbRPM->value(), 172);
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("1726tr/mn"));
    Step("410c7148");
    // 7250 rpm raised the top to 800; then 0x0fa0, 1000 rpm, brings the bar back to 100 while the
    // top stays.
    Step("410c0fa0");
    EXPECT_EQ(form->pbRPM->maximum(), 800);
    EXPECT_EQ(form->pbRPM->value(), 100);
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("1000tr/mn"));
}

TEST_F(StreamWindow, StopThresholdRunsStopperThenDrawsAndTheNextRequestRestartsToTimer)
{
    Stream();
    form->edRstop->setText(QStringLiteral("3000"));
    form->LinkRecord.Acquiring = true;
    form->LinkRecord.RunSamples[0] = {0.0f, 3000};
    form->LinkRecord.RunSamples[1] = {1.0f, 3000};
    form->LinkRecord.RunSampleCount = 2;
    form->img1->Picture().fill(Qt::blue);
    // The reply is above the stop threshold, so Stopper runs and the new sample is not added; the
    // count stays at 2.
    Step("410c2ee4");  // 3001
    EXPECT_FALSE(form->LinkRecord.Acquiring);
    EXPECT_FALSE(form->LinkRecord.RpmViewOn);
    EXPECT_FALSE(form->LinkRecord.AcquisitionArmed);
    EXPECT_TRUE(form->btRrpm->isEnabled());
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 2);
    EXPECT_EQ(Status().last(), QStringLiteral("Arrêt d'acquisition"));
    // The run is drawn after "Stopper".
    EXPECT_EQ(form->img1->Picture().pixelColor(398, 0), QColor(Qt::white));
    // The pass that stopped still sends the next request, and starts toTimer again.
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    EXPECT_TRUE(form->toTimer->Enabled());
}

TEST_F(StreamWindow, FullBufferRunsStopperBeforeItsOwnLine)
{
    Stream();
    form->LinkRecord.Acquiring = true;
    // One slot is left. This step fills it, and the full buffer then runs Stopper, whose stop line
    // precedes the buffer-full line.
    form->LinkRecord.RunSampleCount = RunSampleCapacity - 1;
    Step("410c1af8");
    EXPECT_EQ(form->LinkRecord.RunSampleCount, RunSampleCapacity);
    EXPECT_FALSE(form->LinkRecord.Acquiring);
    EXPECT_FALSE(form->LinkRecord.RpmViewOn);
    const QStringList s = Status();
    ASSERT_GE(s.size(), 2);
    EXPECT_EQ(s[s.size() - 2], QStringLiteral("Arrêt d'acquisition"));
    EXPECT_EQ(s.last(), QStringLiteral("Tampon d'acquisition plein"));
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
    EXPECT_TRUE(form->toTimer->Enabled());
}

TEST_F(StreamWindow, LiveViewDrawsHeldSamplesBeforeAddingTheNewOne)
{
    Stream();
    form->LinkRecord.Acquiring = true;
    form->LinkRecord.RunSamples[0] = {0.0f, 3000};
    form->LinkRecord.RunSamples[1] = {1.0f, 3000};
    form->LinkRecord.RunSampleCount = 2;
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

} // namespace
