// Adding a curve without the window: the samples' figures, the fit points,
// the maxima and the coefficients from the run records and the vehicle's figures;
// the scan of a curve for maxima; the statistics as numbers; the curves' record.
#include <gtest/gtest.h>

#include <cstring>

#include "curves/curve_add.h"
#include "curves/curve_data.h"
#include "curves/curve_statistics.h"
#include "curves/curve_fit.h"
#include "curves/roadload.h"
#include "curves/run_loader.h"
#include "platform/sysutils.h"
#include "support/curve_store_fixture.h"

namespace {

// The form's default vehicle in fourth gear (30 km/h at 1000 rpm) and a run of
// seven lines half a second apart; samples 1 to 5 carry central-difference
// rates of 300, 310, 290, 270 and 250 rpm/s.
struct WorkedRun {
    RunRecord records[7] = {};
    CurveAddInputs in;
    WorkedRun()
    {
        const float rpm[] = {2700, 2840, 3000, 3150, 3290, 3420, 3540};
        const float rate[] = {0, 300, 310, 290, 270, 250, 0};
        for (int i = 0; i < 7; ++i) records[i] = {static_cast<float>(i * 0.5), rpm[i], rate[i], 0, 0};
        RoadLoadInputs v{"990", "20", "0,63", "1000", "0", "0,015", "15", "50"};
        ComputeRoadLoadConstants(v, in.constants);
        in.records = records;
        in.lineCount = 7;
        in.v1000 = 30;
        in.smoothing = 1;
        in.withInertia = true;
        in.inertia = {"0,16", "1,8144", "15"};
    }
};

// Each of the five maxima, field by field.
void ExpectMaxima(const CurveMaxima& m, const CurveMaxima& expected)
{
    EXPECT_EQ(m.power10, expected.power10);
    EXPECT_EQ(m.powerRpm, expected.powerRpm);
    EXPECT_EQ(m.torqueAtPower10, expected.torqueAtPower10);
    EXPECT_EQ(m.torque10, expected.torque10);
    EXPECT_EQ(m.torqueRpm, expected.torqueRpm);
}

} // namespace

TEST(AddCurveFromRun, WorkedExampleGivesSamplesFitPointsMaximaAndTheMean)
{
    WorkedRun run;
    const CurveAddResult r = AddCurveFromRun(run.in, CurveMaxima{});
    // Sample 2 by hand: v = 90 km/h, a = 9.3 km/h/s; drag 5800.8 W + rolling
    // 3675.0 W + kinetic 64583 W over 0.85, plus 0.15 x (wheels 1272.1 W +
    // engine 1631.8 W): 87564 W / 735.5 = 119.05 cv, 1190 tenths; 1190 x 7000 /
    // 3000 = 2776.7, 2776 tenths of Nm. The others the same way.
    const CurveSample expected[] = {
        {2840, 1086, 2676}, {3000, 1190, 2776}, {3150, 1189, 2642}, {3290, 1179, 2508}, {3420, 1159, 2372}};
    ASSERT_EQ(r.samples.size(), 5u);
    ASSERT_EQ(r.fitRpm.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.samples[i].rpm, expected[i].rpm);
        EXPECT_EQ(r.samples[i].power10, expected[i].power10);
        EXPECT_EQ(r.samples[i].torque10, expected[i].torque10);
        EXPECT_EQ(r.fitRpm[i], expected[i].rpm);
        EXPECT_EQ(r.fitTorque[i], expected[i].torque10 * 0.1);
    }
    // Both maxima at 3000 rpm, moved from zero.
    EXPECT_TRUE(r.newMaximum);
    ExpectMaxima(r.maxima, {1190, 3000, 2776, 2776, 3000});
    // One coefficient: the mean torque, (267.6 + 277.6 + 264.2 + 250.8 + 237.2) / 5.
    EXPECT_TRUE(r.fitted);
    EXPECT_EQ(r.coeffCount, 1);
    EXPECT_NEAR(r.coefficients[0], 259.48, 1e-9);
    // The curve's range: from record 0, to the largest engine speed of
    // records 0 to 4 (as many as the samples).
    EXPECT_EQ(r.ownRpmMin, 2700);
    EXPECT_EQ(r.ownRpmMax, 3290);
}

TEST(AddCurveFromRun, TheFitIsTheOneOfItsPointsToTheBit)
{
    WorkedRun run;
    run.in.smoothing = 3;
    const CurveAddResult r = AddCurveFromRun(run.in, CurveMaxima{});
    double x[5], y[5], coeffs[CurveCoeffRows] = {};
    for (int i = 0; i < 5; ++i) {
        x[i] = r.samples[static_cast<size_t>(i)].rpm;
        y[i] = static_cast<int>(r.samples[static_cast<size_t>(i)].torque10) * 0.1;
    }
    FitTorqueCoefficients(x, y, 5, 3, coeffs);
    EXPECT_EQ(r.coeffCount, 3);
    EXPECT_EQ(std::memcmp(r.coefficients, coeffs, sizeof coeffs), 0);

    // Into the third column, as the third curve of a store.
    TCurveStore store;
    for (int c = 0; c < 2; ++c) AddCurve(store, MakeCurve({1, 2, 3, 4}));
    CurveAdd add;
    add.coeffCount = r.coeffCount;
    add.curve = CurveOfFit(r);
    add.counted = true;
    store.Take(add);
    EXPECT_EQ(store.CoeffCount(), 3);
    EXPECT_EQ(store.CurveCoeffCounts(2), 3);
    EXPECT_EQ(store.CurveOwnRpmMin(2), 2700);
    EXPECT_EQ(store.CurveOwnRpmMax(2), 3290);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store.CurveCoefficients(i, 2), coeffs[i]);
    EXPECT_EQ(store.CurveCoeffCounts(3), -1);
}

TEST(AddCurveFromRun, HigherMaximaAlreadyHeldAreKept)
{
    WorkedRun run;
    // A power equal to the one held is not greater.
    const CurveMaxima start{1190, 5000, 2000, 3000, 4000};
    const CurveAddResult r = AddCurveFromRun(run.in, start);
    EXPECT_FALSE(r.newMaximum);
    ExpectMaxima(r.maxima, start);
}

TEST(AddCurveFromRun, AFailingSampleLeavesTheOnesBeforeIt)
{
    WorkedRun run;
    run.records[3].Rpm = 0;   // the torque divides by it
    CurveAddResult r;
    EXPECT_THROW(ComputeCurveSamples(run.in, r), vcl::EMathError);
    ASSERT_EQ(r.samples.size(), 2u);
    EXPECT_EQ(r.samples[1].torque10, 2776);
    EXPECT_EQ(r.maxima.power10, 1190);
    EXPECT_FALSE(r.fitted);

    WorkedRun bad;
    bad.in.inertia.circ = "1.8x";
    CurveAddResult none;
    EXPECT_THROW(ComputeCurveSamples(bad.in, none), vcl::EConvertError);
    EXPECT_TRUE(none.samples.empty());
    // Without the inertia part its texts are not read.
    bad.in.withInertia = false;
    EXPECT_NO_THROW(ComputeCurveSamples(bad.in, none));
    EXPECT_EQ(none.samples.size(), 5u);
}

TEST(AddCurveFromRun, TheFitTakesWholeFiguresOnly)
{
    struct Case {
        float rpm;
        float torque10;
        bool refused;
    };
    const Case cases[] = {
        {3000, 2776, false},
        {3000.5f, 2776, true},       // an engine speed of a fraction
        {4e9f, 2776, true},          // beyond what the fit's whole numbers hold
        {3000, 3e9f, true},          // a torque beyond them
        {-5, -12, false},            // whole, however odd
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        CurveAddResult r;
        r.samples = {{2000, 1000, 2000}, {c.rpm, 1000, c.torque10}};
        if (c.refused) {
            EXPECT_THROW(FitCurveSamples(r, 1), vcl::EConvertError);
            EXPECT_FALSE(r.fitted);
        } else {
            FitCurveSamples(r, 1);
            EXPECT_EQ(r.fitRpm[1], c.rpm);
            EXPECT_EQ(r.fitTorque[1], c.torque10 * 0.1);
        }
    }
}

// The scan every 50 rpm of a curve of constant torque 100 Nm: its torque is
// 1000 tenths everywhere, its power rpm x 100 / 7021 cv, highest at the last
// speed scanned.
TEST(ScanCurveMaxima, TableOfCases)
{
    struct Case {
        const char* name;
        float rangeMin, rangeMax;     // common range
        float ownMin, ownMax;         // where the curve was made
        CurveMaxima start;
        bool found;
        float power10;
        int powerRpm;
        float torque10;
        int torqueRpm;
    };
    const Case cases[] = {
        // 1000, 1050 .. 2950 (the top itself is not scanned): 2950 x 100 / 7021 = 42.0168 cv.
        {"no own range", 1000, 3000, 0, -1, {}, true, 420.168f, 2950, 1000, 1000},
        // Only 1500 .. 1950, below the curve's top: 1950 x 100 / 7021 = 27.7738 cv.
        {"own range", 1000, 3000, 1500, 2000, {}, true, 277.738f, 1950, 1000, 1500},
        // The curve's own start is truncated too: 1500, 1550 .. 1950.
        {"fractional own start", 1000, 3000, 1500.6f, 2000, {}, true, 277.738f, 1950, 1000, 1500},
        // A curve of one engine speed has nothing below its top.
        {"one engine speed", 1000, 3000, 2000, 2000, {}, false, 0, 0, 0, 0},
        // A fractional start is truncated: 1012, 1062 .. 2962, 42.1877 cv.
        {"fractional start", 1012.7f, 3000, 0, -1, {}, true, 421.877f, 2962, 1000, 1012},
        // Maxima above what the curve reaches stay.
        {"higher maxima", 1000, 3000, 0, -1, {500, 4000, 900, 1200, 3500}, false, 500, 4000, 1200, 3500},
        // Equal torque is not a new maximum; the power still moves.
        {"equal torque", 1000, 3000, 0, -1, {100, 900, 900, 1000, 3500}, true, 420.168f, 2950, 1000, 3500},
        // An empty common range scans nothing.
        {"empty range", 3000, 3000, 0, -1, {}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TorqueCurve curve = MakeCurve({100}, {c.ownMin, c.ownMax});
        CurveMaxima m = c.start;
        const bool found = ScanCurveMaxima(curve, CurveRange(curve, {c.rangeMin, c.rangeMax}), false, 0, m);
        EXPECT_EQ(found, c.found);
        EXPECT_NEAR(m.power10, c.power10, 2e-3);
        EXPECT_EQ(m.powerRpm, c.powerRpm);
        EXPECT_EQ(m.torque10, c.torque10);
        EXPECT_EQ(m.torqueRpm, c.torqueRpm);

        // The same scan of the curve as an add's: the maxima it takes.
        CurveAdd add;
        add.curve = curve;
        add.range = RpmRange{c.rangeMin, c.rangeMax};
        add.maxima = c.start;
        EXPECT_EQ(ScanAddedCurve(add, false, 0), c.found);
        ExpectMaxima(*add.maxima, m);
    }
}

// The statistics of one constant-torque curve with maxima set by hand.
TEST(CurveStatistics, TableOfCases)
{
    struct Case {
        const char* name;
        double torque;                     // Nm, the last curve
        float rangeMin, rangeMax, ownMin, ownMax;
        CurveMaxima maxima;
        vcl::Extended displacement;        // cm3
        CurveStatistics expected;
    };
    const Case cases[] = {
        // 1234 / 13.6 = 90.735 kW; elasticity 5500 x 100 / 3000 x 1180 / 1567 =
        // 138.06, cut to 1.38; 100 x 1180 / 1567 = 75.30 %; 1567 x 1.256 / 16 =
        // 123.0, 12.3 bar; 123.4 / 1.6 = 77.125 cv/L, 90.735 / 1.6 = 56.710 kW/L,
        // 156.7 / 1.6 = 97.94 Nm/L. Power grows with rpm: mean at 4000 over top
        // at 6000 = 2/3; top 6000 x 150 / 7021 = 128.18 cv; 2/3 of it 85.45, 85.4.
        {"worked example", 150, 2000, 6000, 0, -1, {1234, 5500, 1180, 1567, 3000}, 1600,
         {123.4L, 90.735294L, 5500, 156.7L, 3000, 1.38L, 75.303127L, 12.3L, 77.125L, 56.709559L, 97.9375L,
          2.f / 3, 85.4L, 1281.8687f}},
        // 6000 x 100 / 4000 x 1500 / 2000 = 112.5, 1.12; 75 %; 2000 x 1.256 / 20 =
        // 125.6, 12.5 bar; mean 3000 over top 5000 = 0.6 of 142.43 cv = 85.46.
        {"two litres", 200, 1000, 5000, 0, -1, {1000, 6000, 1500, 2000, 4000}, 2000,
         {100, 73.529412L, 6000, 200, 4000, 1.12L, 75, 12.5L, 50, 36.764706L, 100, 0.6f, 85.4L, 1424.2985f}},
        // Made over 2000..4000 only: mean 3000 over top 4000 = 0.75 of 85.46 cv = 64.09.
        {"own range", 150, 2000, 6000, 2000, 4000, {1234, 5500, 1180, 1567, 3000}, 1600,
         {123.4L, 90.735294L, 5500, 156.7L, 3000, 1.38L, 75.303127L, 12.3L, 77.125L, 56.709559L, 97.9375L, 0.75f,
          64.0L, 854.57913f}},
        // One engine speed, off the 10 rpm steps of the common range (a three-line
        // run beside a longer one): scanned once, 3013 x 150 / 7021 = 64.37 cv.
        {"one engine speed", 150, 2217, 6493, 3013, 3013, {1234, 5500, 1180, 1567, 3000}, 1600,
         {123.4L, 90.735294L, 5500, 156.7L, 3000, 1.38L, 75.303127L, 12.3L, 77.125L, 56.709559L, 97.9375L, 1,
          64.3L, 643.71172f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCurveStore s;
        AddCurve(s, MakeCurve({c.torque}, {c.ownMin, c.ownMax}), RpmRange{c.rangeMin, c.rangeMax}, c.maxima);
        const CurveStatistics got = ComputeCurveStatistics(s, CurveReader{s, false, 1}, [&] { return c.displacement; });
        const CurveStatistics& e = c.expected;
        EXPECT_NEAR(got.powerCv, e.powerCv, 1e-9);
        EXPECT_NEAR(got.powerKw, e.powerKw, 1e-5);
        EXPECT_EQ(got.powerRpm, e.powerRpm);
        EXPECT_NEAR(got.torqueNm, e.torqueNm, 1e-9);
        EXPECT_EQ(got.torqueRpm, e.torqueRpm);
        EXPECT_NEAR(got.elasticity, e.elasticity, 1e-12);
        EXPECT_NEAR(got.powerTorqueRatio, e.powerTorqueRatio, 1e-5);
        EXPECT_NEAR(got.meanPressureBar, e.meanPressureBar, 1e-12);
        EXPECT_NEAR(got.cvPerLitre, e.cvPerLitre, 1e-5);
        EXPECT_NEAR(got.kwPerLitre, e.kwPerLitre, 1e-5);
        EXPECT_NEAR(got.nmPerLitre, e.nmPerLitre, 1e-9);
        EXPECT_NEAR(got.fillRatio, e.fillRatio, 1e-4);
        EXPECT_NEAR(got.effectivePowerCv, e.effectivePowerCv, 1e-12);
        EXPECT_NEAR(got.topPower10, e.topPower10, 1e-3);
    }
}

TEST(CurveStatistics, EachIsGivenInOrderUntilAZeroDivisor)
{
    TCurveStore s;
    AddCurve(s, MakeCurve({150}), RpmRange{2000, 6000}, CurveMaxima{1234, 5500, 1180, 1567, 3000});
    std::vector<CurveStat> given;
    QStringList texts;
    const auto record = [&](CurveStat st, const CurveStatistics& v) {
        given.push_back(st);
        texts << CurveStatText(st, v);
    };
    ComputeCurveStatistics(s, CurveReader{s, false, 1}, [] { return 1600.0L; }, record);
    const std::vector<CurveStat> all = {CurveStat::Pmax,  CurveStat::Cmax, CurveStat::Elasticite,
                                        CurveStat::PCratio, CurveStat::MeanPsi, CurveStat::Pspe,
                                        CurveStat::Cspe,  CurveStat::CoeffRempl, CurveStat::PowEff};
    EXPECT_EQ(given, all);
    EXPECT_EQ(texts, QStringList({"123cv (90kW) - 5500tr/mn", "156Nm - 3000tr/mn", "1,38", "75%", "12,3bar",
                                  "77cv/L (56kW/L)", "97Nm/L", "66%", "85,4cv"}));

    // No displacement: the mean pressure divides by it, after four statistics.
    given.clear();
    texts.clear();
    EXPECT_THROW(ComputeCurveStatistics(s, CurveReader{s, false, 1}, [] { return 0.0L; }, record), vcl::EMathError);
    EXPECT_EQ(given, std::vector<CurveStat>(all.begin(), all.begin() + 4));
    // No torque maximum: the elasticity divides by it, after two.
    given.clear();
    s = TCurveStore();
    AddCurve(s, MakeCurve({150}), RpmRange{2000, 6000}, CurveMaxima{1234, 5500, 1180, 0, 3000});
    EXPECT_THROW(ComputeCurveStatistics(s, CurveReader{s, false, 1}, [] { return 1600.0L; }, record), vcl::EMathError);
    EXPECT_EQ(given, std::vector<CurveStat>(all.begin(), all.begin() + 2));
}

TEST(CurveData, ARunLoadsIntoTheTableItIsGiven)
{
    CurveData own, other;
    const RunTextLoad load = LoadRunRecords({"0;2000", "0,5;2100", "1;2300"}, own.Runs);
    EXPECT_EQ(load.kept.size(), 3);
    EXPECT_EQ(own.Runs[2].Rpm, 2300);
    // 2300 - 2000 over 1 s.
    EXPECT_EQ(own.Runs[1].RpmRate, 300);
    EXPECT_EQ(other.Runs[2].Rpm, 0);
    EXPECT_EQ(other.Runs[1].RpmRate, 0);
}
