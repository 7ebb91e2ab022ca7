// Road-load constants, per-sample power and the term plot.
#include <gtest/gtest.h>

#include "curves/curve_store.h"
#include "curves/roadload.h"
#include "curves/roadload_plot.h"
#include "platform/sysutils.h"

namespace {

RoadLoadInputs Defaults()
{
    RoadLoadInputs in;
    in.altitude = "990";
    in.temp = "20";
    in.scx = "0,63";
    in.masse = "1000";
    in.smasse = "0";
    in.f = "0,015";
    in.pt = "15";
    in.humidite = "50";
    return in;
}

InertiaInputs DefaultInertia() { return {"0,16", "1,8144", "15"}; }

TRoadLoadConstants DefaultConstants()
{
    TRoadLoadConstants c;
    ComputeRoadLoadConstants(Defaults(), c);
    return c;
}

} // namespace

TEST(RoadLoadConstants, FormDefaultsGiveTheDocumentedValues)
{
    const TRoadLoadConstants c = DefaultConstants();
    EXPECT_NEAR(c.rho, 1.17862, 1e-4);
    EXPECT_FLOAT_EQ(c.SCx, 0.63f);
    EXPECT_FLOAT_EQ(c.m, 1000.f);
    EXPECT_FLOAT_EQ(c.f, 0.015f);
    EXPECT_NEAR(c.K1, 7.957e-3, 2e-6);
    // K2 = 1000 * 9.8f * 0.015f / 3.6, stored in single precision.
    EXPECT_EQ(c.K2, 40.83333206176758f);
    EXPECT_NEAR(c.K3, 77.1605, 1e-3);
    EXPECT_FLOAT_EQ(c.LossFraction, 0.15f);
    EXPECT_NEAR(c.SaeFactor, 1.0523, 1e-3);
    EXPECT_EQ(c.g, 9.8f);
}

TEST(RoadLoadConstants, GravityIsNeverWrittenAndMassAddsTheLoad)
{
    TRoadLoadConstants c;
    c.g = 9.8f;
    RoadLoadInputs in = Defaults();
    in.masse = "1200";
    in.smasse = "150,5";
    ComputeRoadLoadConstants(in, c);
    EXPECT_EQ(c.g, 9.8f);
    EXPECT_FLOAT_EQ(c.m, 1350.5f);
    EXPECT_NEAR(c.K3, 1350.5 / (3.6 * 3.6), 1e-3);
}

TEST(RoadLoadConstants, SaeFactorIsOneAtStandardConditions)
{
    RoadLoadInputs in = Defaults();
    in.temp = "25";
    in.altitude = "1040";
    in.humidite = "50";  // dry-air pressure 990 mbar
    TRoadLoadConstants c;
    ComputeRoadLoadConstants(in, c);
    EXPECT_FLOAT_EQ(c.SaeFactor, 1.0f);
}

TEST(RoadLoadConstants, ConstantLabelsShowEverySinglePrecisionDigit)
{
    const TRoadLoadConstants c = DefaultConstants();
    EXPECT_EQ(RoadLoadK2Caption(c), QString::fromUtf8("= 40,8333320617676 W/(km/h)"));
    EXPECT_TRUE(RoadLoadK1Caption(c).startsWith("= 0,00795")) << RoadLoadK1Caption(c).toStdString();
    EXPECT_TRUE(RoadLoadK1Caption(c).endsWith(" W/(km/h)^3"));
    EXPECT_TRUE(RoadLoadK3Caption(c).startsWith("= 77,16"));
    EXPECT_TRUE(RoadLoadK3Caption(c).endsWith(QString::fromUtf8(" W/(km²/h^3)")));
    EXPECT_TRUE(RoadLoadSaeCaption(c).startsWith("1,052"));
    EXPECT_FALSE(RoadLoadSaeCaption(c).contains(' '));
}

// A failing step leaves the constants of the later steps as they were.
TEST(RoadLoadConstants, AFailingStepStopsThereAndKeepsTheRest)
{
    struct Case {
        const char* what;
        void (*edit)(RoadLoadInputs&);
        bool rhoChanged, k1Changed, lossChanged;
    };
    const Case cases[] = {
        {"temperature -273 divides by zero", [](RoadLoadInputs& in) { in.temp = "-273"; }, false, false, false},
        {"bad drag area", [](RoadLoadInputs& in) { in.scx = "abc"; }, true, false, false},
        {"pressure equal to vapour pressure", [](RoadLoadInputs& in) { in.humidite = "990"; }, true, true, true},
        {"bad losses", [](RoadLoadInputs& in) { in.pt = "15 %"; }, true, true, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        TRoadLoadConstants c;  // start values
        const TRoadLoadConstants start = c;
        RoadLoadInputs in = Defaults();
        cs.edit(in);
        EXPECT_THROW(ComputeRoadLoadConstants(in, c), vcl::Exception);
        EXPECT_EQ(c.rho != start.rho, cs.rhoChanged);
        EXPECT_EQ(c.K1 != start.K1, cs.k1Changed);
        EXPECT_EQ(c.LossFraction != start.LossFraction, cs.lossChanged);
        EXPECT_EQ(c.SaeFactor, start.SaeFactor);
    }
}

TEST(RoadLoadConstants, ErrorKindsMatchTheCause)
{
    TRoadLoadConstants c;
    RoadLoadInputs in = Defaults();
    in.temp = "-273";
    EXPECT_THROW(ComputeRoadLoadConstants(in, c), vcl::EZeroDivide);
    in = Defaults();
    in.scx = "0.63";  // a point is not the French decimal separator
    EXPECT_THROW(ComputeRoadLoadConstants(in, c), vcl::EConvertError);
    // Below absolute zero the correction has no value: refused, not a NaN.
    in = Defaults();
    in.temp = "-300";
    c = TRoadLoadConstants();
    EXPECT_THROW(ComputeRoadLoadConstants(in, c), vcl::EInvalidOp);
    EXPECT_EQ(c.SaeFactor, 0.f);
}

TEST(RoadLoadPower, SpeedFromRpmScalesByTheGear)
{
    EXPECT_FLOAT_EQ(SpeedFromRpm(3000, 30), 90.f);
    EXPECT_FLOAT_EQ(SpeedFromRpm(300, 30), 9.f);
    EXPECT_FLOAT_EQ(SpeedFromRpm(2500, 0), 0.f);
}

TEST(RoadLoadPower, WorkedSampleGivesAbout116Cv)
{
    const TRoadLoadConstants c = DefaultConstants();
    const float road = RoadLoadPower(3000, 300, 30, c, false, DefaultInertia());
    const float total = RoadLoadPower(3000, 300, 30, c, true, DefaultInertia());
    EXPECT_NEAR(road, 115.2, 0.3);
    // wheel term about 1231 W, engine term about 1579 W, times 0.15 and in cv
    EXPECT_NEAR(total - road, (1231.0 + 1579.0) * 1.3596193065941535e-3 * 0.15, 0.01);
    EXPECT_NEAR(total, 115.8, 0.3);
}

TEST(RoadLoadPower, SteadySpeedIsDragAndFrictionWithLosses)
{
    const TRoadLoadConstants c = DefaultConstants();
    const double v = 90;
    const double expected = (double(c.K1) * v * v * v + double(c.K2) * v) * 1.3596193065941535e-3 / (1 - double(c.LossFraction));
    EXPECT_NEAR(RoadLoadPower(3000, 0, 30, c, true, DefaultInertia()), expected, 1e-3);
}

TEST(RoadLoadPower, ZeroGearSpeedLeavesOnlyTheEngineInertia)
{
    const TRoadLoadConstants c = DefaultConstants();
    const double alpha = 300 / 60.0 * 2 * M_PI, omega = 3000 / 60.0 * 2 * M_PI;
    const double expected = alpha * omega * 0.16 * 1.3596193065941535e-3 * 0.15;
    EXPECT_NEAR(RoadLoadPower(3000, 300, 0, c, true, DefaultInertia()), expected, 1e-4);
}

TEST(RoadLoadPower, DivisionsByZeroAndBadTextsRaise)
{
    TRoadLoadConstants c = DefaultConstants();
    EXPECT_THROW(RoadLoadPower(3000, 300, 30, c, true, {"0,16", "0", "15"}), vcl::EMathError);
    EXPECT_THROW(RoadLoadPower(3000, 300, 30, c, true, {"x", "1,8144", "15"}), vcl::EConvertError);
    c.LossFraction = 1;  // losses of 100 %
    EXPECT_THROW(RoadLoadPower(3000, 300, 30, c, false, DefaultInertia()), vcl::EZeroDivide);
}

TEST(TermPlot, DragScaleAndReadoutFollowTheWorkedExample)
{
    const TRoadLoadConstants c = DefaultConstants();
    const TermPlotScale s = MakeTermScale(RoadLoadTerm::Aero, "100", 513, 177, c);
    EXPECT_EQ(s.n, 3);
    EXPECT_EQ(s.unit, "kW");
    EXPECT_EQ(TermReadout(s, "256", "kW"), "Vitesse : 49km/h ; P/En : 0kW");
    EXPECT_EQ(TermReadout(s, "512", "kW"), "Vitesse : 99km/h ; P/En : 7kW");
    EXPECT_EQ(TermReadout(s, "abc", "kW"), "Vitesse : 0km/h ; P/En : 0kW");

    QImage plot(513, 177, QImage::Format_RGB32), strip(57, 177, QImage::Format_RGB32);
    plot.fill(Qt::red);
    strip.fill(Qt::red);
    vcl::TCanvas pc(&plot), sc(&strip);
    DrawTermPlot(s, pc, 513, 177, sc, 57, 177);
    // Cleared to white, curve from the bottom-left corner up to the top edge.
    EXPECT_EQ(plot.pixelColor(300, 5), QColor(Qt::white));
    EXPECT_EQ(plot.pixelColor(1, 176), QColor(Qt::black));
    EXPECT_EQ(plot.pixelColor(1, 170), QColor(Qt::white));
    // The last segment ends at (512, 3), its end point left out as the canvas does.
    bool topReached = false;
    for (int y = 0; y < 8; ++y) topReached |= plot.pixelColor(511, y) == QColor(Qt::black);
    EXPECT_TRUE(topReached);
    // Scale strip: its right edge line and ticks.
    EXPECT_EQ(strip.pixelColor(56, 100), QColor(Qt::black));
    EXPECT_EQ(strip.pixelColor(53, 30), QColor(Qt::black));
}

TEST(TermPlot, ScaleLabelsAreTheTermInTenthsOfKw)
{
    const TRoadLoadConstants c = DefaultConstants();
    const TermPlotScale s = MakeTermScale(RoadLoadTerm::Aero, "100", 513, 177, c);
    QImage plot(513, 177, QImage::Format_RGB32), strip(57, 177, QImage::Format_RGB32);
    vcl::TCanvas pc(&plot), sc(&strip);
    DrawTermPlot(s, pc, 513, 177, sc, 57, 177);

    // The same strip drawn by hand with the labels the drag power gives at
    // 100 km/h (about 7957 W) and at each tick below it.
    QImage ref(57, 177, QImage::Format_RGB32);
    ref.fill(Qt::white);
    vcl::TCanvas rc(&ref);
    rc.MoveTo(56, 0);
    rc.LineTo(56, 177);
    const char* labels[] = {"7,9", "6,6", "5,2", "3,9", "2,5", "1,2"};
    for (int i = 0; i < 6; ++i) {
        rc.MoveTo(53, i * 30);
        rc.LineTo(57, i * 30);
        rc.TextOut(20, i * 30 - 6, labels[i]);
    }
    EXPECT_EQ(strip, ref);
}

TEST(TermPlot, CurveShapeDoesNotDependOnTheVehicle)
{
    TRoadLoadConstants a = DefaultConstants();
    RoadLoadInputs in = Defaults();
    in.scx = "1,2";
    in.masse = "1800";
    TRoadLoadConstants b;
    ComputeRoadLoadConstants(in, b);
    for (RoadLoadTerm t : {RoadLoadTerm::Aero, RoadLoadTerm::Frot, RoadLoadTerm::Ec}) {
        QImage pa(513, 177, QImage::Format_RGB32), pb(513, 177, QImage::Format_RGB32), sa(57, 177, QImage::Format_RGB32),
            sb(57, 177, QImage::Format_RGB32);
        vcl::TCanvas ca(&pa), cb(&pb), csa(&sa), csb(&sb);
        const TermPlotScale scA = MakeTermScale(t, "100", 513, 177, a);
        const TermPlotScale scB = MakeTermScale(t, "100", 513, 177, b);
        DrawTermPlot(scA, ca, 513, 177, csa, 57, 177);
        DrawTermPlot(scB, cb, 513, 177, csb, 57, 177);
        EXPECT_EQ(pa, pb);
        EXPECT_NE(scA.sy, scB.sy);
    }
}

TEST(TermPlot, KineticTermUsesHalfK3AndKiloJoules)
{
    const TRoadLoadConstants c = DefaultConstants();
    const TermPlotScale s = MakeTermScale(RoadLoadTerm::Ec, "100", 513, 177, c);
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(s.unit, "kJ");
    EXPECT_FLOAT_EQ(s.K, c.K3 * 0.5f);
    // 1/2 m v^2 at 99.8 km/h for 1000 kg is about 384 kJ
    EXPECT_EQ(TermReadout(s, "512", "kJ"), "Vitesse : 99km/h ; P/En : 384kJ");
}

TEST(TermPlot, ZeroConstantOrZeroVmaxRaises)
{
    TRoadLoadConstants c = DefaultConstants();
    EXPECT_THROW(MakeTermScale(RoadLoadTerm::Aero, "0", 513, 177, c), vcl::EMathError);
    EXPECT_THROW(MakeTermScale(RoadLoadTerm::Aero, "cent", 513, 177, c), vcl::EConvertError);
    c.K2 = 0;  // rolling coefficient 0
    EXPECT_THROW(MakeTermScale(RoadLoadTerm::Frot, "100", 513, 177, c), vcl::EMathError);
}
