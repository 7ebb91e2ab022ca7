// Adding a curve without the window: the samples' figures, the fit points,
// the maxima and the coefficients from the run records and the vehicle's figures;
// the scan of a curve for maxima; the statistics as numbers; the curves' record.
#include <gtest/gtest.h>

#include <cmath>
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
    TCurveStore noTorque;
    AddCurve(noTorque, MakeCurve({150}), RpmRange{2000, 6000}, CurveMaxima{1234, 5500, 1180, 0, 3000});
    EXPECT_THROW(ComputeCurveStatistics(noTorque, CurveReader{noTorque, false, 1}, [] { return 1600.0L; }, record),
                 vcl::EMathError);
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

// --- the curve store's own functions ---------------------------------------------

// A store holding two curves, maxima, a selection and scales, so that every
// function below has something to keep or to change.
TCurveStore TwoCurves()
{
    TCurveStore s;
    AddCurve(s, MakeCurve({0.01, 100}, {1500, 5000}), RpmRange{1500, 5000}, CurveMaxima{900, 4000, 1600, 1700, 2500});
    AddCurve(s, MakeCurve({120}, {2000, 6000}), RpmRange{1500, 6000});
    s.SelectCurve(1);
    s.SetScales(538, 240);
    return s;
}

TEST(CurveStore, StartsAsTheProgramStarts)
{
    const TCurveStore s;
    EXPECT_EQ(s.CurveCount(), 0);
    EXPECT_EQ(s.CoeffCount(), 10);
    EXPECT_EQ(s.CurveRpmMin(), 32000);
    EXPECT_EQ(s.CurveRpmMax(), 0);
    EXPECT_EQ(s.SelectedCurve(), 0);
    EXPECT_FALSE(s.CurveDrawn() || s.CurveAvailable());
    for (int c = 0; c < CurveColumns; ++c) {
        EXPECT_EQ(s.CurveCoeffCounts(c), -1) << c;
        for (int i = 0; i < CurveCoeffRows; ++i) EXPECT_EQ(s.CurveCoefficients(i, c), 0) << c;
    }
    EXPECT_EQ(s, TCurveStore());
}

// Take commits every part an add holds, and only those.
TEST(CurveStore, TakeWritesThePartsTheAddHolds)
{
    const TCurveStore before = TwoCurves();
    struct Case {
        const char* name;
        CurveAdd add;
        QStringList changed;   // field names, in the order FieldsOf lists them
    };
    CurveAdd shown;
    shown.shown = true;
    CurveAdd count;
    count.coeffCount = 4;
    CurveAdd range;
    range.range = RpmRange{1000, 7000};
    CurveAdd maxima;
    maxima.maxima = CurveMaxima{950, 4500, 1500, 1800, 3500};
    CurveAdd uncounted;
    uncounted.curve = MakeCurve({5, 6}, {3000, 4000});
    const Case cases[] = {
        {"nothing", CurveAdd(), {}},
        {"flags already set", shown, {}},
        {"coefficient count", count, {"CoeffCount"}},
        {"common range", range, {"CurveRpmMax", "CurveRpmMin"}},
        {"maxima", maxima,
         {"CurvePowerMax", "CurvePowerMaxRpm", "CurveTorqueAtPowerMax", "CurveTorqueMax", "CurveTorqueMaxRpm"}},
        // A curve not counted goes to the next column and stays out of the count.
        {"curve not counted", uncounted,
         {"CurveCoeffCounts[2]", "CurveCoefficients[0][2]", "CurveCoefficients[1][2]", "CurveOwnRpmMax[2]",
          "CurveOwnRpmMin[2]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCurveStore s = before;
        s.Take(c.add);
        QStringList changed;
        for (const QString& d : StoreDifferences(before, s)) changed << d.section(':', 0, 0);
        EXPECT_EQ(changed, c.changed) << StoreDifferences(before, s).join(" | ").toStdString();
    }

    // A whole add: the curve counted in the next column, its count, the range,
    // the maxima and the flags of a curve shown, all at once.
    TCurveStore fresh;
    CurveAdd whole;
    whole.shown = true;
    whole.coeffCount = 2;
    whole.curve = MakeCurve({0.5, 80}, {2500, 4500});
    whole.counted = true;
    whole.range = RpmRange{2500, 4500};
    whole.maxima = CurveMaxima{700, 4450, 1250, 1200, 2500};
    fresh.Take(whole);
    EXPECT_EQ(fresh.CurveCount(), 1);
    EXPECT_EQ(fresh.CoeffCount(), 2);
    EXPECT_EQ(fresh.CurveCoeffCounts(0), 2);
    EXPECT_EQ(fresh.CurveCoefficients(0, 0), 0.5);
    EXPECT_EQ(fresh.CurveCoefficients(1, 0), 80);
    EXPECT_EQ(fresh.CurveOwnRpmMin(0), 2500);
    EXPECT_EQ(fresh.CurveOwnRpmMax(0), 4500);
    EXPECT_EQ(fresh.CurveRpmMin(), 2500);
    EXPECT_EQ(fresh.CurveRpmMax(), 4500);
    EXPECT_EQ(fresh.CurvePowerMax(), 700);
    EXPECT_EQ(fresh.CurveTorqueMaxRpm(), 2500);
    EXPECT_TRUE(fresh.CurveDrawn() && fresh.CurveAvailable());
}

// Rows past a curve's count keep what the column held: a shorter curve over a
// cleared longer one leaves the longer one's upper rows, never read.
TEST(CurveStore, ACurveWritesOnlyTheRowsOfItsCount)
{
    TCurveStore s;
    AddCurve(s, MakeCurve({1, 2, 3, 4}));
    s.Clear();
    AddCurve(s, MakeCurve({9, 8}));
    EXPECT_EQ(s.CurveCoefficients(0, 0), 9);
    EXPECT_EQ(s.CurveCoefficients(1, 0), 8);
    EXPECT_EQ(s.CurveCoefficients(2, 0), 3);
    EXPECT_EQ(s.CurveCoefficients(3, 0), 4);
    EXPECT_EQ(CurveValue(s, 0, 10, false, false, 1), (9 * 10 + 8) * 10);
}

TEST(CurveStore, AnEighthCurveIsRefusedBeforeAnythingChanges)
{
    TCurveStore s;
    for (int c = 0; c < MaxCurves; ++c) AddCurve(s, MakeCurve({100.0 + c}));
    ASSERT_TRUE(s.Full());
    EXPECT_EQ(s.NextColumn(), MaxCurves);
    const TCurveStore before = s;
    CurveAdd add;
    add.shown = true;
    add.coeffCount = 3;
    add.curve = MakeCurve({1, 2, 3});
    add.counted = true;
    add.range = RpmRange{1, 2};
    try {
        s.Take(add);
        ADD_FAILURE() << "taken";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Nombre maximal de courbes atteint, veuillez effacer.");
    }
    EXPECT_EQ(s, before) << StoreDifferences(before, s).join(" | ").toStdString();
    // Counted without a curve is no add either.
    CurveAdd empty;
    empty.counted = true;
    TCurveStore none;
    EXPECT_THROW(none.Take(empty), vcl::Exception);
    EXPECT_EQ(none, TCurveStore());
}

// "Effacer": no curve, no selection, range and maxima as at start; the
// coefficients, their counts, the scales and the flags stay.
TEST(CurveStore, ClearEmptiesWhatTheClearingEmpties)
{
    const TCurveStore before = TwoCurves();
    TCurveStore s = before;
    s.Clear();
    QStringList changed;
    for (const QString& d : StoreDifferences(before, s)) changed << d.section(':', 0, 0);
    EXPECT_EQ(changed, (QStringList{"CurveCount", "CurvePowerMax", "CurvePowerMaxRpm", "CurveRpmMax", "CurveRpmMin",
                                    "CurveTorqueAtPowerMax", "CurveTorqueMax", "CurveTorqueMaxRpm", "SelectedCurve"}));
    EXPECT_EQ(s.CurveCount(), 0);
    EXPECT_EQ(s.CurveRpmMin(), 32000);
    EXPECT_EQ(s.CurveRpmMax(), 0);
    EXPECT_EQ(s.SelectedCurve(), 0);
    EXPECT_EQ(s.CurvePowerMax(), 0);
    EXPECT_EQ(s.CurveTorqueAtPowerMax(), 0);
}

// The scales in their order; a zero divisor stops there, the scales before it set.
TEST(CurveStore, ScalesAreSetInOrderUntilAZeroDivisor)
{
    TCurveStore s = TwoCurves();
    EXPECT_FLOAT_EQ(s.CurveScaleRpm(), 538.0f / 4500);
    EXPECT_FLOAT_EQ(s.CurveScaleTorque(), 240.0f / 1700);
    EXPECT_FLOAT_EQ(s.CurveScalePower(), 240.0f / 900);

    TCurveStore flat;
    AddCurve(flat, MakeCurve({100}), RpmRange{1000, 3000}, CurveMaxima{500, 2000, 1000, 0, 0});
    EXPECT_THROW(flat.SetScales(538, 240), vcl::EMathError);
    EXPECT_FLOAT_EQ(flat.CurveScaleRpm(), 538.0f / 2000);
    EXPECT_EQ(flat.CurveScaleTorque(), 0);
    EXPECT_EQ(flat.CurveScalePower(), 0);
}

TEST(CurveStore, TheHandOverAndTheLegendChangeOnlyTheirField)
{
    const TCurveStore before;
    TCurveStore s;
    s.MarkAvailable();
    EXPECT_EQ(StoreDifferences(before, s), QStringList({"CurveAvailable: false -> true"}));
    TCurveStore legend;
    legend.SelectCurve(7);
    EXPECT_EQ(StoreDifferences(before, legend), QStringList({"SelectedCurve: 0 -> 7"}));
}

// Two stores are equal when every field is, coefficients of unused rows
// included; a NaN equals the same NaN.
TEST(CurveStore, EqualMeansEveryField)
{
    EXPECT_EQ(TwoCurves(), TwoCurves());
    TCurveStore a = TwoCurves(), b = TwoCurves();
    b.SelectCurve(0);
    EXPECT_NE(a, b);
    TCurveStore c, d;
    AddCurve(c, MakeCurve({std::nan("")}));
    AddCurve(d, MakeCurve({std::nan("")}));
    EXPECT_EQ(c, d);
    TCurveStore e, f;
    AddCurve(e, MakeCurve({1, 2}));
    AddCurve(f, MakeCurve({1, 2}));
    f.Clear();
    AddCurve(f, MakeCurve({1, 2}));
    EXPECT_EQ(e.CurveCount(), f.CurveCount());
    EXPECT_EQ(e, f);
}

// --- the stored curve through the store ----------------------------------------------

TEST(CurveStore, ACarriedStoredCurveTakesTheLastColumnAndTheRange)
{
    const StoredCurve stored = MakeStored({-1.5e-6, 0.12, 45.5}, 1500, 6500);

    // Two curves: the second is the one carried through.
    TCurveStore s = TwoCurves();
    const TCurveStore before = s;
    s.CarryStoredCurve(stored);
    EXPECT_EQ(s.CoeffCount(), 3);
    EXPECT_EQ(s.CurveCount(), 2);
    EXPECT_EQ(s.CurveCoeffCounts(1), 3);
    EXPECT_EQ(s.CurveCoefficients(2, 1), 45.5);
    EXPECT_EQ(s.CurveRpmMin(), 1500);
    EXPECT_EQ(s.CurveRpmMax(), 6500);
    EXPECT_EQ(s.CurveOwnRpmMin(1), 1500);
    EXPECT_EQ(s.CurveOwnRpmMax(1), 6500);
    for (int i = 0; i < CurveCoeffRows; ++i) EXPECT_EQ(s.CurveCoefficients(i, 0), before.CurveCoefficients(i, 0)) << i;
    EXPECT_EQ(s.Maxima().power10, before.Maxima().power10);

    // Given back whole for the save.
    const std::optional<StoredCurve> carried = s.CarriedStoredCurve();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->coeffCount, 3);
    EXPECT_EQ(carried->rpmFrom, 1500);
    EXPECT_EQ(carried->rpmTo, 6500);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(carried->coefficients[i], stored.coefficients[i]) << i;

    // None carried: the count says so, the rest stays.
    const TCurveStore withCurve = s;
    s.CarryStoredCurve(std::nullopt);
    EXPECT_EQ(StoreDifferences(withCurve, s), QStringList({"CoeffCount: 3 -> -1"}));
    EXPECT_FALSE(s.CarriedStoredCurve());

    // An empty store carries it through its first column.
    TCurveStore empty;
    empty.CarryStoredCurve(stored);
    EXPECT_EQ(empty.CurveCount(), 0);
    EXPECT_EQ(empty.CurveCoefficients(0, 0), -1.5e-6);
    EXPECT_EQ(empty.CarriedStoredCurve()->rpmTo, 6500);
}

TEST(CurveStore, TheLastCurveAsAVehicleKeepsIt)
{
    struct Case {
        const char* name;
        RpmRange own, common;
        int from, to;
    };
    const Case cases[] = {
        {"its own range, truncated", {2217.5f, 6493.9f}, {1497, 6800}, 2217, 6493},
        {"no range of its own: the common one", {0, -1}, {1497.6f, 6452.9f}, 1497, 6452},
        {"one engine speed", {3013, 3013}, {1000, 6000}, 3013, 3013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCurveStore s;
        AddCurve(s, MakeCurve({7}));
        AddCurve(s, MakeCurve({-0.004, 120.25}, c.own), c.common);
        const StoredCurve last = s.LastStoredCurve();
        EXPECT_EQ(last.coeffCount, 2);
        EXPECT_EQ(last.rpmFrom, c.from);
        EXPECT_EQ(last.rpmTo, c.to);
        EXPECT_EQ(last.coefficients[0], -0.004);
        EXPECT_EQ(last.coefficients[1], 120.25);
        EXPECT_EQ(last.coefficients[2], 0);
    }
}

// --- an add computed before the store changes ---------------------------------------

TEST(CurveAdd, AStoredCurveIsCountedWithItsRangeAndTheStoresMaxima)
{
    const TCurveStore s = TwoCurves();
    CurveAdd add = StoredCurveAdd(s, MakeStored({300}, 2000, 2200));
    EXPECT_TRUE(add.shown && add.counted);
    EXPECT_EQ(*add.coeffCount, 1);
    EXPECT_EQ(add.curve->coefficients[0], 300);
    EXPECT_EQ(add.range->lo, 2000);
    EXPECT_EQ(add.range->hi, 2200);
    ExpectMaxima(*add.maxima, s.Maxima());

    // 300 Nm over 2000, 2050 .. 2150: more torque than held, the power highest
    // at 2150 rpm, 2150 x 300 / 7021 = 91.87 cv.
    EXPECT_TRUE(ScanAddedCurve(add, false, 1));
    EXPECT_EQ(add.maxima->torque10, 3000);
    EXPECT_EQ(add.maxima->torqueRpm, 2000);
    EXPECT_EQ(add.maxima->powerRpm, 2150);
    EXPECT_NEAR(add.maxima->power10, 918.67, 0.01);
    // The store has not moved.
    EXPECT_EQ(s, TwoCurves());
}

// The steps of an add from a run fill the add as they are done: after an
// error it holds what the add keeps at that step, and taking it changes
// those fields alone.
TEST(CurveAdd, ARunAddStoppedAtEachStepHoldsWhatItKeeps)
{
    // One curve over 1000 .. 3000 rpm, below the run's speeds and figures.
    TCurveStore before;
    AddCurve(before, MakeCurve({100}, {1000, 3000}), RpmRange{1000, 3000}, CurveMaxima{900, 4000, 1600, 1700, 2500});
    struct Case {
        const char* name;
        int zeroRecord;        // a record whose engine speed is 0: its torque divides by it
        float halfRecord;      // an engine speed with a fraction: the fit refuses it
        QStringList changed;
    };
    const QStringList maxima = {"CurvePowerMax", "CurvePowerMaxRpm", "CurveTorqueAtPowerMax", "CurveTorqueMax",
                                "CurveTorqueMaxRpm"};
    const Case cases[] = {
        // The first sample fails: only the count asked for is kept.
        {"first sample", 1, 0, {"CoeffCount"}},
        // The third: the maxima of the first two move.
        {"third sample", 3, 0, QStringList{"CoeffCount"} + maxima},
        // Every sample done, the fit refuses: the maxima and the widened range too.
        {"fit", 0, 3000.5f, QStringList{"CoeffCount"} + maxima + QStringList{"CurveRpmMax"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkedRun run;
        run.in.smoothing = 2;
        if (c.zeroRecord) run.records[c.zeroRecord].Rpm = 0;
        if (c.halfRecord > 0) run.records[2].Rpm = c.halfRecord;
        CurveAdd add;
        CurveAddResult result;
        EXPECT_THROW(ComputeRunAdd(before, run.in, add, result), vcl::Exception);
        EXPECT_FALSE(add.curve);
        EXPECT_FALSE(add.counted);
        EXPECT_EQ(result.sampled, c.halfRecord > 0);
        TCurveStore s = before;
        s.Take(add);
        QStringList changed;
        for (const QString& d : StoreDifferences(before, s)) changed << d.section(':', 0, 0);
        changed.sort();
        QStringList expected = c.changed;
        expected.sort();
        EXPECT_EQ(changed, expected) << StoreDifferences(before, s).join(" | ").toStdString();
        EXPECT_EQ(s.CoeffCount(), 2);
        EXPECT_EQ(s.CurveCount(), before.CurveCount());
        if (c.halfRecord > 0) {
            // 1000 .. 3000 widened up to the highest whole speed of records 0 to 4.
            EXPECT_EQ(s.CurveRpmMin(), 1000);
            EXPECT_EQ(s.CurveRpmMax(), 3290);
        }
    }

    // Done whole: the curve counted in the second column with the range and
    // the maxima of its samples, the scan still to come.
    WorkedRun run;
    run.in.smoothing = 1;
    CurveAdd add;
    add.shown = true;
    CurveAddResult result;
    ComputeRunAdd(before, run.in, add, result);
    ASSERT_TRUE(add.curve && add.counted);
    EXPECT_NEAR(add.curve->coefficients[0], 259.48, 1e-9);
    EXPECT_EQ(add.curve->ownRpmMin, 2700);
    EXPECT_EQ(add.curve->ownRpmMax, 3290);
    ExpectMaxima(*add.maxima, {1190, 3000, 2776, 2776, 3000});
    EXPECT_EQ(add.range->lo, 1000);
    EXPECT_EQ(add.range->hi, 3290);
    EXPECT_EQ(before.CurveCount(), 1);
    TCurveStore s = before;
    s.Take(add);
    EXPECT_EQ(s.CurveCount(), 2);
    EXPECT_EQ(s.CurveCoefficients(0, 1), add.curve->coefficients[0]);
    EXPECT_EQ(s.CurveOwnRpmMax(1), 3290);
}
