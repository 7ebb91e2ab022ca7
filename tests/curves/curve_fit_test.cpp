// The torque fit and the evaluation of stored curves.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "curves/curve_fit.h"
#include "curves/curve_store.h"
#include "platform/inifile.h"
#include "support/curve_store_fixture.h"
#include "support/locale_guard.h"
#include "support/temp_folder.h"
#include "vehicle/profile_file.h"

namespace {

// Paired samples: x holds engine speeds and y the torque recorded at the same index, so both
// vectors must stay the same length.
struct Points {
    std::vector<double> x, y;
};

// A full-throttle run as the acquisition records it: whole engine speeds
// rising unevenly (some repeated), a torque hump, measurement noise.
Points NoisyRun(int points, double from, double to, unsigned seed, double noise = 2.5)
{
    // A fixed seed makes each run repeatable, so a failing case can be rerun with the same points.
    std::mt19937 gen(seed);
    std::normal_distribution<double> err(0, noise);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    Points r;
    for (int i = 0; i < points; ++i) {
        // Each speed is the i-th of evenly spaced positions, shifted by up to 0.4 of a step and
        // then rounded. For 402 points over 2200..6500 a step is 4300/401 ≈ 10.7 rpm, so a shift
        // of up to 4.3 rpm can make neighbouring rounded speeds equal or out of order.
        const double rpm = std::round(from + (to - from) * (i + jitter(gen)) / (points - 1));
        // Centres the shape on 4200 rpm and scales it by 2300. At 4200, u = 0 and the torque is
        // 160. At 6500, u = 1 and the torque is 160 - 35 + 8 + 6 sin 3 ≈ 133.8.
        const double u = (rpm - 4200) / 2300;
        const double torque = 160 - 35 * u * u + 8 * u * u * u + 6 * std::sin(3 * u);
        // The jitter can push the first or last speed just outside from..to, so the stored speed
        // is clamped back into the range.
        r.x.push_back(std::clamp(rpm, from, to));
        // Adds the noise and rounds to a tenth, which is the resolution of the recorded torque.
        r.y.push_back(std::round((torque + err(gen)) * 10) * 0.1);
    }
    return r;
}

// Least squares of the given degree, computed independently of the program:
// powers of the speed centred on the mean and scaled, orthonormalised by
// Gram-Schmidt run twice, in long double.
class ReferenceFit {
public:
    // Needs a non-empty run, because the mean divides by n. Speeds are mapped into [-1, 1] by
    // subtracting the mean and dividing by the largest deviation. When all speeds are equal, the
    // scale falls back to 1 so the powers stay finite.
    ReferenceFit(const Points& run, int degree)
    {
        const size_t n = run.x.size();
        long double mean = 0, spread = 0;
        for (double v : run.x) mean += v;
        mean_ = mean / n;
        for (double v : run.x) spread = std::max(spread, std::fabs(v - mean_));
        scale_ = spread > 0 ? spread : 1;
        const int m = degree + 1;
        // q holds one column of n values per power and is orthonormalised in place. r collects the
        // upper-triangular factor, so that the original columns equal q times r.
        std::vector<std::vector<long double>> q(static_cast<size_t>(m), std::vector<long double>(n));
        std::vector<std::vector<long double>> r(static_cast<size_t>(m), std::vector<long double>(static_cast<size_t>(m), 0));
        for (int k = 0; k < m; ++k) {
            auto& col = q[static_cast<size_t>(k)];
            for (size_t i = 0; i < n; ++i) col[i] = std::pow((run.x[i] - mean_) / scale_, static_cast<long double>(k));
            // A second Gram-Schmidt pass removes what rounding left of the earlier directions
            // after the first pass. Both passes add into r, so the factorisation stays exact.
            for (int pass = 0; pass < 2; ++pass)
                for (int j = 0; j < k; ++j) {
                    long double dot = 0;
                    for (size_t i = 0; i < n; ++i) dot += q[static_cast<size_t>(j)][i] * col[i];
                    for (size_t i = 0; i < n; ++i) col[i] -= dot * q[static_cast<size_t>(j)][i];
                    r[static_cast<size_t>(j)][static_cast<size_t>(k)] += dot;
                }
            long double norm = 0;
            for (long double v : col) norm += v * v;
            norm = std::sqrt(norm);
            r[static_cast<size_t>(k)][static_cast<size_t>(k)] = norm;
            for (long double& v : col) v /= norm;
        }
        // Projects the torques onto the orthonormal columns. Back substitution with r then gives
        // coef_[k], the coefficient of u to the power k.
        std::vector<long double> qty(static_cast<size_t>(m), 0);
        for (int k = 0; k < m; ++k)
            for (size_t i = 0; i < n; ++i) qty[static_cast<size_t>(k)] += q[static_cast<size_t>(k)][i] * run.y[i];
        coef_.assign(static_cast<size_t>(m), 0);
        for (int k = m - 1; k >= 0; --k) {
            long double s = qty[static_cast<size_t>(k)];
            for (int j = k + 1; j < m; ++j) s -= r[static_cast<size_t>(k)][static_cast<size_t>(j)] * coef_[static_cast<size_t>(j)];
            coef_[static_cast<size_t>(k)] = s / r[static_cast<size_t>(k)][static_cast<size_t>(k)];
        }
    }
    // Evaluates the reference at a speed with Horner's rule, highest power first, in the same
    // centred and scaled variable as the fit.
    double operator()(double rpm) const
    {
        const long double u = (rpm - mean_) / scale_;
        long double s = 0;
        for (size_t k = coef_.size(); k-- > 0;) s = s * u + coef_[k];
        return static_cast<double>(s);
    }
private:
    long double mean_ = 0, scale_ = 1;
    std::vector<long double> coef_;
};

// Evaluates a coefficient vector through the program's RawTorque at a whole speed, taking the
// count from the vector. The exact-cubic test shows the stored order: highest power first, in raw
// rpm.
double StoredTorque(const std::vector<double>& coeffs, int rpm)
{
    return RawTorque(coeffs.data(), 1, static_cast<int>(coeffs.size()), rpm);
}

// Largest gap between the stored curve and a reference over every whole speed of the run.
template <class F> double WorstGap(const std::vector<double>& coeffs, const F& ref, int from, int to)
{
    // Starts at zero and checks every whole speed from `from` to `to` inclusive, so a curve that
    // swings between samples is caught too.
    double worst = 0;
    for (int rpm = from; rpm <= to; ++rpm) worst = std::max(worst, std::fabs(StoredTorque(coeffs, rpm) - ref(rpm)));
    return worst;
}

// Sum of squared residuals at the recorded points. NoisyRun gives whole speeds, so the cast to int
// loses nothing there.
double SquaredError(const std::vector<double>& coeffs, const Points& run)
{
    double s = 0;
    for (size_t i = 0; i < run.x.size(); ++i) {
        const double e = StoredTorque(coeffs, static_cast<int>(run.x[i])) - run.y[i];
        s += e * e;
    }
    return s;
}

std::vector<double> Fit(const Points& run, int count, TorqueFitDetail* detail = nullptr)
{
    // Fills the vector with -99 beforehand, so any coefficient the fit fails to write shows up in
    // the checks.
    std::vector<double> coeffs(static_cast<size_t>(count), -99);
    const TorqueFitDetail d = FitTorqueCoefficients(run.x.data(), run.y.data(), static_cast<int>(run.x.size()), count,
                                                    coeffs.data());
    if (detail) *detail = d;
    return coeffs;
}

struct RunCase {
    const char* name;
    int points;
    double from, to;
    unsigned seed;
};

// Makes gtest print a case by its name rather than as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class FitAtEveryCount : public ::testing::TestWithParam<RunCase> {};

TEST_P(FitAtEveryCount, MatchesIndependentLeastSquaresWhereverTheStoredFormCarriesIt)
{
    const RunCase rc = GetParam();
    const Points run = NoisyRun(rc.points, rc.from, rc.to, rc.seed);
    // The test ranges are whole numbers, so truncating them loses nothing.
    const int lo = static_cast<int>(rc.from), hi = static_cast<int>(rc.to);
    TempProgramFolder folder;
    vcl::TIniFile ini(folder.Path("vehicules.ini"));

    // -1 and infinity let the first count pass both the monotonicity checks.
    int previousDegree = -1;
    double previousError = INFINITY;
    for (int count = 1; count <= 20; ++count) {
        SCOPED_TRACE(count);
        TorqueFitDetail detail;
        const std::vector<double> coeffs = Fit(run, count, &detail);
        ASSERT_GE(detail.degree, 0);
        // The kept degree can fall below count - 1 but never above it. The count - 1 - degree
        // leading entries are the unused high powers; for example, count 20 with degree 12 leaves
        // seven zeros at the front.
        ASSERT_LE(detail.degree, count - 1);
        // The powers above the degree kept are 0.
        for (int i = 0; i < count - 1 - detail.degree; ++i) EXPECT_EQ(coeffs[static_cast<size_t>(i)], 0.0);

        // Kept: the optimum of this count. Reduced: the optimum of the degree kept.
        const ReferenceFit reference(run, detail.degree);
        // Within 0.01 Nm at every whole speed of the range, which checks the stored form as it is
        // read back, not only the fit at the points.
        EXPECT_LE(WorstGap(coeffs, reference, lo, hi), 0.01);
        // Requires a strict gap from the full-degree optimum only when the degree was reduced, so
        // a reduction that changed nothing counts as a failure.
        if (detail.degree < count - 1) {
            const ReferenceFit full(run, count - 1);
            EXPECT_GT(WorstGap(coeffs, full, lo, hi), 0.0) << "reduced without need";
        }

        // Never worse than a lower count, never blowing up.
        EXPECT_GE(detail.degree, previousDegree);
        const double error = SquaredError(coeffs, run);
        // The error must not grow with the count. The slack of one part in 1e9 absorbs rounding
        // between nearly equal fits.
        EXPECT_LE(error, previousError * (1 + 1e-9));
        previousDegree = detail.degree;
        previousError = error;
        // Checks every 10 rpm that the curve stays under 400 Nm in magnitude, which catches
        // oscillation between the points.
        for (int rpm = lo; rpm <= hi; rpm += 10) EXPECT_LT(std::fabs(StoredTorque(coeffs, rpm)), 400);

        // The curve read back from the vehicle file is the one in memory.
        TCurveStore store;
        // Round trip through the vehicle file under the section "Essai". Equality is exact, so
        // writing and reading must keep every stored digit.
        AddCurve(store, MakeCurve(coeffs), RpmRange{static_cast<float>(rc.from), static_cast<float>(rc.to)});
        WriteStoredCurve(ini, "Essai", store.LastStoredCurve());
        TCurveStore back;
        // The second store first holds a one-coefficient curve. Reading back count coefficients
        // afterwards shows that the carried curve brings its own count.
        AddCurve(back, MakeCurve({0}));
        back.CarryStoredCurve(ReadStoredCurve(ini, "Essai"));
        ASSERT_EQ(back.CoeffCount(), count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(back.CurveCoefficients(i, 0), coeffs[static_cast<size_t>(i)]) << i;
    }
    // The raw form cannot carry twenty coefficients over such a range.
    EXPECT_LT(previousDegree, 19);
    // previousDegree is the degree kept at count 20, so it must lie between 10 and 18.
    EXPECT_GE(previousDegree, 10);
}

// Three runs: 402 points over 2200..6500, 40 points over 3000..5200 and 512 over 1500..7200, each
// with a fixed seed. The lambda names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Runs, FitAtEveryCount,
                         ::testing::Values(RunCase{"Full402", 402, 2200, 6500, 7}, RunCase{"Short40", 40, 3000, 5200, 11},
                                           RunCase{"Long512", 512, 1500, 7200, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TorqueFit, RecoversAKnownPolynomialExactly)
{
    // 40 + 0.05 rpm - 6e-6 rpm^2 + 2e-10 rpm^3
    Points run;
    // 201 exact samples, one every 25 rpm from 1500 to 6500, with no noise.
    for (int rpm = 1500; rpm <= 6500; rpm += 25) {
        const double r = rpm;
        run.x.push_back(r);
        run.y.push_back(40 + 0.05 * r - 6e-6 * r * r + 2e-10 * r * r * r);
    }
    // Every count from 4 upwards must keep its full degree. The extra high powers come out near
    // zero, so the values match within 1e-6, checked every 7 rpm.
    for (int count : {4, 6, 9}) {
        SCOPED_TRACE(count);
        TorqueFitDetail detail;
        const std::vector<double> c = Fit(run, count, &detail);
        EXPECT_EQ(detail.degree, count - 1);
        for (int rpm = 1500; rpm <= 6500; rpm += 7) {
            const double r = rpm;
            EXPECT_NEAR(StoredTorque(c, rpm), 40 + 0.05 * r - 6e-6 * r * r + 2e-10 * r * r * r, 1e-6);
        }
        // With four coefficients, c[0] is the cube's 2e-10 and c[3] is the constant 40, confirming
        // the highest-power-first order in raw rpm.
        if (count == 4) {
            EXPECT_NEAR(c[0], 2e-10, 1e-18);
            EXPECT_NEAR(c[1], -6e-6, 1e-13);
            EXPECT_NEAR(c[2], 0.05, 1e-9);
            EXPECT_NEAR(c[3], 40, 1e-6);
        }
    }
}

TEST(TorqueFit, FewDistinctSpeedsGiveAFiniteLowerDegree)
{
    struct Case {
        std::vector<double> x, y;
        int count, degree;
    };
    // The degree kept is capped by the number of distinct speeds minus one, whatever the count: 1
    // speed gives 0, 2 speeds give 1 and 3 speeds give 2.
    const Case cases[] = {
        {{3000, 3000, 3000, 3000, 3000}, {100, 102, 98, 101, 99}, 10, 0},
        {{2000, 2000, 4000, 4000, 6000, 6000}, {100, 100, 150, 150, 120, 120}, 20, 2},
        {{2500, 3500}, {90, 110}, 2, 1},
        {{2500}, {90}, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> coeffs(static_cast<size_t>(c.count));
        const TorqueFitDetail d =
            FitTorqueCoefficients(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.count, coeffs.data());
        EXPECT_EQ(d.degree, c.degree);
        for (double v : coeffs) EXPECT_TRUE(std::isfinite(v));
        double mean = 0;
        for (double v : c.y) mean += v;
        mean /= c.y.size();
        // A degree-0 fit is the mean torque. For the first case, (100+102+98+101+99)/5 = 100; for
        // the last, 90.
        if (c.degree == 0) {
            EXPECT_NEAR(StoredTorque(coeffs, 3000), mean, 1e-9);
        }
    }
    // Three distinct speeds: the parabola through their means.
    std::vector<double> coeffs(20);
    const Case& c = cases[1];
    // Each of the three speeds appears twice with equal torques, so the parabola passes exactly
    // through 100, 150 and 120.
    FitTorqueCoefficients(c.x.data(), c.y.data(), 6, 20, coeffs.data());
    EXPECT_NEAR(StoredTorque(coeffs, 2000), 100, 1e-6);
    EXPECT_NEAR(StoredTorque(coeffs, 4000), 150, 1e-6);
    EXPECT_NEAR(StoredTorque(coeffs, 6000), 120, 1e-6);
}

TEST(TorqueFit, CountZeroAndNoPointLeaveZeroCurves)
{
    const Points run = NoisyRun(50, 2000, 6000, 5);
    double none[1] = {7};
    // With a count of 0 the fit reports degree -1 and leaves the output untouched.
    EXPECT_EQ(FitTorqueCoefficients(run.x.data(), run.y.data(), 50, 0, none).degree, -1);
    EXPECT_EQ(none[0], 7);  // nothing written
    std::vector<double> coeffs(5, 7);
    // With no points it reports -1 and zeroes all five coefficients.
    EXPECT_EQ(FitTorqueCoefficients(run.x.data(), run.y.data(), 0, 5, coeffs.data()).degree, -1);
    for (double v : coeffs) EXPECT_EQ(v, 0);
}

TEST(TorqueFit, StoredCoefficientsHaveFifteenSignificantDigits)
{
    // Rounds to 15 significant digits: 0.123456789012345|6789 rounds up to ...346. Applying it a
    // second time changes nothing.
    EXPECT_EQ(AsStoredCoefficient(0.1234567890123456789), 0.123456789012346);
    EXPECT_EQ(AsStoredCoefficient(-1.23456789012345678e-40), -1.23456789012346e-40);
    EXPECT_EQ(AsStoredCoefficient(0), 0);
    const double once = AsStoredCoefficient(3.14159265358979323);
    EXPECT_EQ(AsStoredCoefficient(once), once);
}

TEST(TorqueFit, StoredCoefficientsWhateverTheCLibraryLocale)
{
    // Under a C locale whose decimal separator is a comma, the rounding must give the same values.
    // The test is skipped where no such locale is installed.
    ScopedFrenchCNumbers french;
    if (!french.Active()) GTEST_SKIP() << "no French locale for the C library";
    EXPECT_EQ(AsStoredCoefficient(0.1234567890123456789), 0.123456789012346);
    EXPECT_EQ(AsStoredCoefficient(-1.23456789012345678e-40), -1.23456789012346e-40);
    EXPECT_EQ(AsStoredCoefficient(2.5), 2.5);
}

// EvaluateCurve's arithmetic on a column of the store.
TEST(CurveValue, TorqueAndPowerInTenths)
{
    // As the fourth curve of a store.
    TCurveStore store;
    // Three filler curves put the curve under test in column 3.
    for (int c = 0; c < 3; ++c) AddCurve(store, MakeCurve({7, 8, 9}));
    // A torque of 0.1 rpm + 50 gives 150 Nm at 1000 rpm, returned in tenths as 1500. Power in
    // tenths is 1000 × 150 / 7021 × 10 ≈ 213.65, and SAE multiplies either value by the factor
    // 1.05. At 0 rpm the torque is 50 Nm (500) and the power is 0.
    AddCurve(store, MakeCurve({0.1, 50}));
    const TorqueCurve alone = MakeCurve({0.1, 50});
    struct Case {
        int rpm;
        bool power, sae;
        long double expected;
    };
    const Case cases[] = {
        {1000, false, false, 1500},
        {1000, true, false, 1000 * 150.0L / 7021 * 10},
        {1000, false, true, 1500 * 1.05L},
        {1000, true, true, 1000 * 150.0L / 7021 * 10 * 1.05L},
        {0, true, false, 0},
        {0, false, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        EXPECT_NEAR(static_cast<double>(CurveValue(store, 3, c.rpm, c.power, c.sae, 1.05f)), static_cast<double>(c.expected),
                    1e-4);
        // Evaluating a lone curve must give bit-for-bit the result of the same curve held in a
        // column.
        EXPECT_EQ(CurveValue(alone, c.rpm, c.power, c.sae, 1.05f), CurveValue(store, 3, c.rpm, c.power, c.sae, 1.05f));
    }
    EXPECT_NEAR(static_cast<double>(CurveValue(store, 3, 1000, true, false, 1)), 213.65, 0.01);
    // A curve with no coefficients evaluates to 0 for torque, and for power with SAE.
    AddCurve(store, MakeCurve({}));
    EXPECT_EQ(CurveValue(store, 4, 4000, false, false, 1), 0);
    EXPECT_EQ(CurveValue(store, 4, 4000, true, true, 1.05f), 0);
}

TEST(CurveValue, EachColumnKeepsTheCountItWasMadeWith)
{
    TCurveStore store;
    AddCurve(store, MakeCurve({0.1, 50}));   // 0.1 rpm + 50
    AddCurve(store, MakeCurve({120}));       // constant
    // A 20-coefficient curve raises the store's count to 20. Columns 0 and 1 still evaluate with
    // their own 2 and 1 coefficients: 150 Nm and 120 Nm, shown as 1500 and 1200.
    AddCurve(store, MakeCurve(std::vector<double>(20, 0.0)));
    EXPECT_EQ(store.CoeffCount(), 20);
    EXPECT_EQ(CurveValue(store, 0, 1000, false, false, 1), 1500);
    EXPECT_EQ(CurveValue(store, 1, 1000, false, false, 1), 1200);
    // A column never made follows the store's count.
    EXPECT_EQ(store.CurveCoeffCounts(3), -1);
    // An unmade column reports -1 on its own but is counted with the store's 20. After
    // CarryStoredCurve(std::nullopt) it reports -1, while column 1 keeps its 1.
    EXPECT_EQ(CurveCoeffCountOf(store, 3), 20);
    store.CarryStoredCurve(std::nullopt);
    EXPECT_EQ(CurveCoeffCountOf(store, 3), -1);
    EXPECT_EQ(CurveCoeffCountOf(store, 1), 1);
}

TEST(CurveValue, AnOverflowingCurveRaises)
{
    std::vector<double> wild(20, 0.0);
    // 1e300 on the highest power at 30000 rpm overflows a double; the evaluation must raise
    // EMathError rather than return infinity.
    wild[0] = 1e300;
    TCurveStore store;
    AddCurve(store, MakeCurve(wild));
    EXPECT_THROW(CurveValue(store, 0, 30000, false, false, 1), vcl::EMathError);
    EXPECT_THROW(CurveValue(MakeCurve(wild), 30000, false, false, 1), vcl::EMathError);
}

// A curve the store does not hold is an error of ours, with a text: the
// application shows it instead of an empty box.
TEST(CurveValue, ACurveOutsideTheStoreSaysSo)
{
    TCurveStore store;
    struct Case {
        int column;
        const char* message;
    };
    // An empty store refuses both column -1 and column 8, for torque and for power. The second
    // message counts curves from 1, so column 8 is called curve 9.
    const Case cases[] = {{-1, "Aucune courbe en mémoire"},
                          {8, "Pas de courbe n° 9 : la mémoire tient 8 courbes au plus"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        for (bool power : {false, true}) {
            try {
                CurveValue(store, c.column, 3000, power, false, 1);
                ADD_FAILURE() << "read";
            } catch (const vcl::Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            }
        }
        EXPECT_THROW(CurveCoeffCountOf(store, c.column), vcl::Exception);
    }
}

TEST(CurveWholeRange, TheWholeSpeedsACurveIsScannedOver)
{
    TCurveStore store;
    // A curve's whole range runs from its low end truncated to the largest whole speed not above
    // its high end: 2208.4..6482.7 gives 2208..6482.
    AddCurve(store, MakeCurve({150}, {3511, 4788}));
    AddCurve(store, MakeCurve({150}, {2208.4f, 6482.7f}));
    AddCurve(store, MakeCurve({150}));   // no range of its own
    // A range of one engine speed, and one whose start lies above its only
    // whole speed (a run starting at 3000,5 rpm whose fitted part tops at 3000).
    AddCurve(store, MakeCurve({150}, {3000, 3000}));
    // The low end 3000.5 truncates to 3000, which still lies within the high end 3000, so the
    // range holds one speed. The RpmRange passed here also sets the common range that column 2
    // falls back on.
    AddCurve(store, MakeCurve({150}, {3000.5f, 3000}), RpmRange{1497.6f, 6452.9f});
    struct Case {
        int column;
        long long from, to;
    };
    // Scans start at the truncated low end and go while at most the high end.
    const Case cases[] = {{0, 3511, 4788}, {1, 2208, 6482}, {3, 3000, 3000}, {4, 3000, 3000},
                          // Without a range of its own: the common range, truncated.
                          {2, 1497, 6452}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const WholeRpmRange r = CurveWholeRange(store, c.column);
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(r.to, c.to);
        // Coverage is inclusive at both ends and stops exactly one rpm outside them.
        EXPECT_FALSE(CurveCovers(store, c.column, c.from - 1));
        EXPECT_TRUE(CurveCovers(store, c.column, c.from));
        EXPECT_TRUE(CurveCovers(store, c.column, c.to));
        EXPECT_FALSE(CurveCovers(store, c.column, c.to + 1));
    }
    EXPECT_EQ(CurveRange(store, 1).lo, 2208.4f);
    // Column 2 has no range of its own, so CurveRange reports the common range, 1497.6..6452.9.
    EXPECT_EQ(CurveRange(store, 2).hi, 6452.9f);
    // A stored range upside down holds no whole speed: the common range.
    AddCurve(store, MakeCurve({150}, {5000, 4000}));
    // 5000 down to 4000 holds no whole speed, so column 5 takes the common range, which starts at
    // 1497.
    EXPECT_EQ(CurveWholeRange(store, 5).from, 1497);
}

} // namespace
