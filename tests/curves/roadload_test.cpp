// Road-load constants and per-sample power.
#include <gtest/gtest.h>

#include "curves/curve_store.h"
#include "curves/roadload.h"
#include "platform/sysutils.h"
#include "roadload_inputs.h"

// With the defaults (990 mbar, 20 °C, SCx 0,63, 1000 kg), K1 ≈ 0.5 × 1.1786 × 0.63 / 3.6³ ≈
// 7.957e-3 and K3 = 1000 / 3.6² ≈ 77.16.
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
    // g is compared exactly, not to a tolerance.
    EXPECT_EQ(c.g, 9.8f);
}

TEST(RoadLoadConstants, GravityIsNeverWrittenAndMassAddsTheLoad)
{
    // g is set before the call, so the check below proves the computation leaves it alone.
    TRoadLoadConstants c;
    c.g = 9.8f;
    RoadLoadInputs in = Defaults();
    in.masse = "1200";
    in.smasse = "150,5";
    ComputeRoadLoadConstants(in, c);
    EXPECT_EQ(c.g, 9.8f);
    // The mass used is masse plus smasse: 1200 + 150,5 = 1350,5.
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
    // 25 °C with 990 mbar of dry air are the reference conditions, so the correction factor comes
    // out as exactly 1.
    EXPECT_FLOAT_EQ(c.SaeFactor, 1.0f);
}

TEST(RoadLoadConstants, ConstantLabelsShowEverySinglePrecisionDigit)
{
    const TRoadLoadConstants c = DefaultConstants();
    // The K2 caption shows the single-precision value widened to double, with a comma decimal and
    // its unit.
    EXPECT_EQ(RoadLoadK2Caption(c), QString::fromUtf8("= 40,8333320617676 W/(km/h)"));
    EXPECT_TRUE(RoadLoadK1Caption(c).startsWith("= 0,00795")) << RoadLoadK1Caption(c).toStdString();
    EXPECT_TRUE(RoadLoadK1Caption(c).endsWith(" W/(km/h)^3"));
    EXPECT_TRUE(RoadLoadK3Caption(c).startsWith("= 77,16"));
    EXPECT_TRUE(RoadLoadK3Caption(c).endsWith(QString::fromUtf8(" W/(km²/h^3)")));
    EXPECT_TRUE(RoadLoadSaeCaption(c).startsWith("1,052"));
    // The SAE caption carries no unit, so it holds no space at all.
    EXPECT_FALSE(RoadLoadSaeCaption(c).contains(' '));
}

// A failing step leaves the constants of the later steps as they were.
TEST(RoadLoadConstants, AFailingStepStopsThereAndKeepsTheRest)
{
    // Each case records which of rho, K1 and LossFraction differ from their start values once the
    // failing call has thrown.
    struct Case {
        const char* what;
        void (*edit)(RoadLoadInputs&);
        bool rhoChanged, k1Changed, lossChanged;
    };
    // Read together, the cases give the order of the steps: rho, then K1, then the losses, then
    // the SAE factor; a failure at one step keeps every later value.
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
        // The SAE factor is the last step, so it never differs from its start value in any of
        // these cases.
        EXPECT_EQ(c.SaeFactor, start.SaeFactor);
    }
}

// Each cause raises its own exception type: temperature + 273 = 0 divides by zero, a point fails
// to convert, and below −273 the operation is invalid.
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
    // The constants are reset so that the value the failed correction leaves behind is checked
    // from a known start.
    c = TRoadLoadConstants();
    EXPECT_THROW(ComputeRoadLoadConstants(in, c), vcl::EInvalidOp);
    EXPECT_EQ(c.SaeFactor, 0.f);
}

// Speed is rpm × v1000 / 1000, so 3000 rpm in a gear of 30 km/h per 1000 rpm gives 90 km/h.
TEST(RoadLoadPower, SpeedFromRpmScalesByTheGear)
{
    EXPECT_FLOAT_EQ(SpeedFromRpm(3000, 30), 90.f);
    EXPECT_FLOAT_EQ(SpeedFromRpm(300, 30), 9.f);
    EXPECT_FLOAT_EQ(SpeedFromRpm(2500, 0), 0.f);
}

// At 3000 rpm climbing 300 rpm/s in a gear of 30, the car runs 90 km/h and gains 9 km/h/s; (5801 +
// 3675 + 62500 W) / 0.85 × 1/735.5 ≈ 115.1 cv.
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

// A rate of 0 cancels the kinetic and inertia terms, leaving drag and rolling over the
// transmission's efficiency.
TEST(RoadLoadPower, SteadySpeedIsDragAndFrictionWithLosses)
{
    const TRoadLoadConstants c = DefaultConstants();
    const double v = 90;
    const double expected = (double(c.K1) * v * v * v + double(c.K2) * v) * 1.3596193065941535e-3 / (1 - double(c.LossFraction));
    EXPECT_NEAR(RoadLoadPower(3000, 0, 30, c, true, DefaultInertia()), expected, 1e-3);
}

// A gear of 0 makes speed and acceleration 0, so only the engine's spin-up, times the losses,
// remains.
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
    // A circumference of "0" raises a math error before any power is returned.
    EXPECT_THROW(RoadLoadPower(3000, 300, 30, c, true, {"0,16", "0", "15"}), vcl::EMathError);
    EXPECT_THROW(RoadLoadPower(3000, 300, 30, c, true, {"x", "1,8144", "15"}), vcl::EConvertError);
    // Losses of 1 make the efficiency 1 − 1 = 0, and the road term divides by it.
    c.LossFraction = 1;  // losses of 100 %
    EXPECT_THROW(RoadLoadPower(3000, 300, 30, c, false, DefaultInertia()), vcl::EZeroDivide);
}
