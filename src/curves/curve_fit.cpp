#include "curves/curve_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "curves/curve_store.h"
#include "platform/sysutils.h"

namespace {

// Largest gap between the stored form and the well-conditioned curve that a
// degree may leave, in Nm.
constexpr double kStoredTolerance = 0.01;
// Steps of the check's grid of whole speeds over the points' range.
constexpr int kCheckSteps = 450;

using LongPoly = std::vector<long double>;  // coefficient of power k at index k

struct Workspace {
    std::vector<double> sorted, powers;
    std::vector<int> checkRpm;
    Eigen::MatrixXd basis;
    Eigen::VectorXd values, projected;
    Eigen::HouseholderQR<Eigen::MatrixXd> qr;
};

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
    // The digits FloatToStr writes, read back as StrToFloat reads them (to
    // extended precision, then stored as a double).
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long double>(v), std::chars_format::scientific, 14).ptr;
    long double back = 0;
    std::from_chars(buf, end, back);
    return static_cast<double>(back);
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

    // Working storage kept from one fit to the next: allocating and freeing it
    // each time costs more than the fit itself.
    thread_local Workspace w;
    std::vector<double>& sorted = w.sorted;
    sorted.assign(x, x + n);
    std::sort(sorted.begin(), sorted.end());
    const int distinct = static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    const double xmin = sorted.front(), xmax = sorted[static_cast<size_t>(distinct - 1)];
    const int maxDegree = std::min(count - 1, distinct - 1);

    // Speeds scaled to [-1, 1]; a single speed leaves only the constant.
    const double centre = 0.5 * (xmin + xmax);
    const double half = 0.5 * (xmax - xmin);
    auto scaled = [&](double v) { return half > 0 ? (v - centre) / half : 0.0; };

    Eigen::MatrixXd& basis = w.basis;
    Eigen::VectorXd& values = w.values;
    basis.resize(n, maxDegree + 1);
    values.resize(n);
    for (int i = 0; i < n; ++i) {
        const double t = scaled(x[i]);
        values[i] = y[i];
        basis(i, 0) = 1;
        if (maxDegree >= 1) basis(i, 1) = t;
        for (int k = 2; k <= maxDegree; ++k) basis(i, k) = 2 * t * basis(i, k - 1) - basis(i, k - 2);
    }

    // One QR serves every degree: the basis is nested, so the fit of degree d
    // solves the leading (d+1) x (d+1) block of R against the first d+1 entries
    // of Q'y. A column that adds nothing (points too close together for the
    // degree) ends the degrees tried there.
    Eigen::HouseholderQR<Eigen::MatrixXd>& qr = w.qr;
    qr.compute(basis);
    const Eigen::MatrixXd r = qr.matrixQR().topRows(maxDegree + 1).triangularView<Eigen::Upper>();
    Eigen::VectorXd& projected = w.projected;
    projected = values;
    projected.applyOnTheLeft(qr.householderQ().adjoint());   // reflections only, Q never formed
    const Eigen::VectorXd qty = projected.head(maxDegree + 1);
    int fullRank = maxDegree;
    const double rankTolerance = 1e-11 * std::fabs(r(0, 0));
    for (int k = 1; k <= maxDegree; ++k)
        if (!(std::fabs(r(k, k)) > rankTolerance)) {
            fullRank = k - 1;
            break;
        }
    detail.maxDegree = fullRank;

    // Whole speeds of the check: a fine grid over the points' range, with the
    // powers the evaluation takes there computed once. Powers above the
    // highest degree tried only ever meet a zero coefficient.
    std::vector<int>& checkRpm = w.checkRpm;
    checkRpm.clear();
    const int lo = static_cast<int>(std::ceil(xmin)), hi = static_cast<int>(std::floor(xmax));
    const int step = std::max(1, (hi - lo) / kCheckSteps);
    for (int rpm = lo; rpm <= hi; rpm += step) checkRpm.push_back(rpm);
    if (hi >= lo && checkRpm.back() != hi) checkRpm.push_back(hi);
    const size_t checks = checkRpm.size();
    const int used = fullRank + 1;
    std::vector<double>& powers = w.powers;
    powers.resize(checks * static_cast<size_t>(used));
    for (size_t g = 0; g < checks; ++g)
        for (int k = 0; k < used; ++k)
            powers[g * static_cast<size_t>(used) + static_cast<size_t>(k)] = std::pow(static_cast<double>(checkRpm[g]), k);

    std::vector<double> stored(static_cast<size_t>(count));
    for (int d = fullRank; d >= 0; --d) {
        const Eigen::VectorXd cheb =
            r.topLeftCorner(d + 1, d + 1).triangularView<Eigen::Upper>().solve(qty.head(d + 1));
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
            // Highest power first, as the curve is read; the zero rows above
            // the degrees tried add nothing.
            const double* p = &powers[g * static_cast<size_t>(used)];
            double s = 0;
            for (int k = used - 1; k >= 0; --k) s += p[k] * stored[static_cast<size_t>(count - 1 - k)];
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
