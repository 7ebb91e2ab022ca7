#include "curves/curve_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

#include "curves/curve_store.h"
#include "platform/sysutils.h"

namespace {

// Largest gap between the stored form and the well-conditioned curve that a
// degree may leave, in Nm.
constexpr double kStoredTolerance = 0.01;
// Whole speeds the check looks at between the run's ends, besides the points.
constexpr int kCheckSteps = 800;

using LongPoly = std::vector<long double>;  // coefficient of power k at index k

// Chebyshev coefficients a[0..d] of t to powers of t.
LongPoly ChebyshevToPowers(const Eigen::VectorXd& a)
{
    const int d = static_cast<int>(a.size()) - 1;
    LongPoly out(static_cast<size_t>(d + 1), 0.0L);
    LongPoly prev{1.0L}, cur{0.0L, 1.0L};  // T0, T1
    out[0] += a[0];
    if (d >= 1) out[1] += a[1];
    for (int k = 2; k <= d; ++k) {
        LongPoly next(static_cast<size_t>(k + 1), 0.0L);
        for (size_t j = 0; j < cur.size(); ++j) next[j + 1] += 2 * cur[j];
        for (size_t j = 0; j < prev.size(); ++j) next[j] -= prev[j];
        for (int j = 0; j <= k; ++j) out[static_cast<size_t>(j)] += a[k] * next[static_cast<size_t>(j)];
        prev.swap(cur);
        cur.swap(next);
    }
    return out;
}

// Powers of t = (x - centre) / half to powers of x.
LongPoly ScaledToRaw(const LongPoly& b, long double centre, long double half)
{
    const int d = static_cast<int>(b.size()) - 1;
    LongPoly q{b[static_cast<size_t>(d)]};
    for (int k = d - 1; k >= 0; --k) {
        // q := q * (x - centre) / half + b[k]
        LongPoly next(q.size() + 1, 0.0L);
        for (size_t j = 0; j < q.size(); ++j) {
            next[j + 1] += q[j] / half;
            next[j] -= q[j] * centre / half;
        }
        next[0] += b[static_cast<size_t>(k)];
        q.swap(next);
    }
    return q;
}

// Clenshaw sum of Chebyshev coefficients at t.
double Clenshaw(const Eigen::VectorXd& a, double t)
{
    double b1 = 0, b2 = 0;
    for (Eigen::Index k = a.size() - 1; k >= 1; --k) {
        const double b0 = a[k] + 2 * t * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return a[0] + t * b1 - b2;
}

} // namespace

double AsStoredCoefficient(double v)
{
    if (v == 0 || !std::isfinite(v)) return v;
    return static_cast<double>(vcl::StrToFloat(vcl::FloatToStr(v)));
}

double RawTorque(const double* coeffs, int stride, int count, int rpm)
{
    double s = 0;
    for (int i = 0; i < count; ++i) s += std::pow(static_cast<double>(rpm), count - 1 - i) * coeffs[i * stride];
    return s;
}

TorqueFitDetail FitTorqueCoefficients(const double* x, const double* y, int n, int count, double* coeffs)
{
    TorqueFitDetail detail;
    count = std::clamp(count, 0, CurveCoeffRows);
    n = std::clamp(n, 0, FitPointCapacity);
    std::fill(coeffs, coeffs + count, 0.0);
    if (count == 0 || n == 0) return detail;

    std::vector<double> sorted(x, x + n);
    std::sort(sorted.begin(), sorted.end());
    const int distinct = static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    const double xmin = sorted.front(), xmax = sorted[static_cast<size_t>(distinct - 1)];
    const int maxDegree = std::min(count - 1, distinct - 1);
    detail.maxDegree = maxDegree;

    // Speeds scaled to [-1, 1]; a single speed leaves only the constant.
    const double centre = 0.5 * (xmin + xmax);
    const double half = 0.5 * (xmax - xmin);
    auto scaled = [&](double v) { return half > 0 ? (v - centre) / half : 0.0; };

    Eigen::MatrixXd basis(n, maxDegree + 1);
    Eigen::VectorXd values(n);
    for (int i = 0; i < n; ++i) {
        const double t = scaled(x[i]);
        values[i] = y[i];
        basis(i, 0) = 1;
        if (maxDegree >= 1) basis(i, 1) = t;
        for (int k = 2; k <= maxDegree; ++k) basis(i, k) = 2 * t * basis(i, k - 1) - basis(i, k - 2);
    }

    // Whole speeds of the check: the points and a fine grid between the ends,
    // with their powers taken once as the evaluation takes them.
    std::vector<int> checkRpm;
    const int lo = static_cast<int>(std::ceil(xmin)), hi = static_cast<int>(std::floor(xmax));
    const int step = std::max(1, (hi - lo) / kCheckSteps);
    for (int r = lo; r <= hi; r += step) checkRpm.push_back(r);
    if (hi >= lo) checkRpm.push_back(hi);
    for (double v : sorted) if (v == std::floor(v)) checkRpm.push_back(static_cast<int>(v));
    const size_t checks = checkRpm.size();
    std::vector<double> powers(checks * static_cast<size_t>(count));
    for (size_t g = 0; g < checks; ++g)
        for (int k = 0; k < count; ++k) powers[g * static_cast<size_t>(count) + static_cast<size_t>(k)] =
            std::pow(static_cast<double>(checkRpm[g]), k);

    std::vector<double> stored(static_cast<size_t>(count));
    for (int d = maxDegree; d >= 0; --d) {
        const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> solver(basis.leftCols(d + 1));
        const Eigen::VectorXd cheb = solver.solve(values);
        const LongPoly raw = ScaledToRaw(ChebyshevToPowers(cheb), centre, half > 0 ? half : 1);

        std::fill(stored.begin(), stored.end(), 0.0);
        bool finite = true;
        for (int k = 0; k <= d; ++k) {
            const double c = AsStoredCoefficient(static_cast<double>(raw[static_cast<size_t>(k)]));
            finite = finite && std::isfinite(c);
            stored[static_cast<size_t>(count - 1 - k)] = c;
        }
        double worst = 0;
        bool carried = finite;
        for (size_t g = 0; g < checks && carried; ++g) {
            const double* p = &powers[g * static_cast<size_t>(count)];
            double s = 0;
            for (int i = 0; i < count; ++i) s += p[count - 1 - i] * stored[static_cast<size_t>(i)];
            const double gap = std::fabs(s - Clenshaw(cheb, scaled(checkRpm[g])));
            carried = gap <= kStoredTolerance;  // false for a NaN too
            worst = std::max(worst, gap);
        }
        if (carried) {
            std::copy(stored.begin(), stored.end(), coeffs);
            detail.degree = d;
            detail.storedError = worst;
            return detail;
        }
    }
    return detail;
}
