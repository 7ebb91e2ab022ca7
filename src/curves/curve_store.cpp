/*
 * Holds up to eight torque-curve columns with the common speed range, maxima, scales and flags,
 * and reads curve values back out of them. Take commits a CurveAdd that was prepared beforehand,
 * and Clear resets the part that describes which curves are shown. CarryStoredCurve,
 * CarriedStoredCurve and LastStoredCurve pass a vehicle's stored curve through the last column.
 * The free functions resolve a column's range and coefficient count, falling back to the store's
 * common range or CoeffCount when the column has none of its own. Equality compares every field
 * bit for bit.
 */
#include "curves/curve_store.h"

#include <algorithm>
#include <cstring>

#include "curves/curve_fit.h"
#include "platform/units.h"

namespace {

// Bit for bit, so that two stores holding the same NaN are the same.
template <typename T>
bool Same(T a, T b)
{
    // memcmp on the object bytes makes equal NaNs match and keeps +0 and -0 apart, which == would
    // not do.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const TorqueCurve& a, const TorqueCurve& b)
{
    if (a.coeffCount != b.coeffCount || !Same(a.ownRpmMin, b.ownRpmMin) || !Same(a.ownRpmMax, b.ownRpmMax)) return false;
    // All twenty rows are compared, even those past coeffCount, because WriteColumn leaves them
    // holding what they held before.
    for (int i = 0; i < CurveCoeffRows; ++i)
        if (!Same(a.coefficients[i], b.coefficients[i])) return false;
    return true;
}

bool Same(const CurveMaxima& a, const CurveMaxima& b)
{
    return Same(a.power10, b.power10) && a.powerRpm == b.powerRpm && Same(a.torqueAtPower10, b.torqueAtPower10) &&
           Same(a.torque10, b.torque10) && a.torqueRpm == b.torqueRpm;
}

vcl::Extended ValueOf(const double* coefficients, int count, int rpm, bool wantPower, bool sae, float saeFactor)
{
    // The count is capped at CurveCoeffRows, so a count of -1 or a count above 20 never reads
    // outside the array.
    vcl::Extended s = RawTorque(coefficients, 1, std::min(count, CurveCoeffRows), rpm);
    // Power comes from torque times rpm over units::TorqueRpmPerCv; the SAE factor scales torque
    // and power alike.
    if (wantPower) s = rpm * s * (1.0L / units::TorqueRpmPerCv);
    if (sae) s = s * saeFactor;
    // Scaling by 10 gives tenths, and CheckFloat raises the floating-point error when the result
    // overflows.
    return vcl::CheckFloat(s * 10);
}

} // namespace

TCurveStore::TCurveStore()
{
    // A column never made reads with the store's count.
    for (TorqueCurve& c : columns_) c.coeffCount = -1;
}

// Clamped to 0..7: with no curves it gives column 0, and with 9 counted it gives 7.
int TCurveStore::LastColumn() const { return std::clamp(curveCount_ - 1, 0, CurveColumns - 1); }

// A count of -1 copies no rows but is still stored, so the column goes on following the store's
// CoeffCount.
void TCurveStore::WriteColumn(int c, const TorqueCurve& curve)
{
    TorqueCurve& column = columns_[c];
    // Rows past the count keep what they held.
    for (int i = 0; i < std::clamp(curve.coeffCount, 0, CurveCoeffRows); ++i) column.coefficients[i] = curve.coefficients[i];
    column.coeffCount = curve.coeffCount;
    column.ownRpmMin = curve.ownRpmMin;
    column.ownRpmMax = curve.ownRpmMax;
}

// Both checks come before any field is written, so a refused add leaves the store unchanged. The
// column is NextColumn read before curveCount_ is incremented: with 3 curves held, the new one
// goes into column 3 and the count becomes 4.
void TCurveStore::Take(const CurveAdd& add)
{
    if (add.counted && !add.curve) throw vcl::Exception(QStringLiteral("Aucune courbe à ajouter"));
    if (add.counted && Full())
        throw vcl::Exception(QStringLiteral("Nombre maximal de courbes atteint, veuillez effacer."));
    if (add.shown) drawn_ = available_ = true;
    if (add.coeffCount) coeffCount_ = *add.coeffCount;
    if (add.curve) WriteColumn(NextColumn(), *add.curve);
    if (add.counted) ++curveCount_;
    if (add.range) {
        rpmMin_ = add.range->lo;
        rpmMax_ = add.range->hi;
    }
    if (add.maxima) maxima_ = *add.maxima;
}

// Columns, coeffCount_, scales, drawn_ and available_ are kept. rpmMin_ 32000 and rpmMax_ 0 give
// an empty range for the next add to widen.
void TCurveStore::Clear()
{
    selectedCurve_ = 0;
    maxima_ = CurveMaxima();
    rpmMax_ = 0;
    curveCount_ = 0;
    rpmMin_ = 32000;
}

void TCurveStore::SelectCurve(int row) { selectedCurve_ = row; }

void TCurveStore::SetScales(int width, int height)
{
    // Example: width 600 over a common range of 1000..7000 gives 0.1 px per rpm. A zero span or a
    // zero maximum raises there, and the scales computed before it stay set.
    scaleRpm_ = vcl::Single(vcl::FDiv(width, vcl::Extended(rpmMax_) - rpmMin_));
    scaleTorque_ = vcl::Single(vcl::FDiv(height, maxima_.torque10));
    scalePower_ = vcl::Single(vcl::FDiv(height, maxima_.power10));
}

TorqueCurve CurveOfStored(const StoredCurve& stored)
{
    TorqueCurve t;
    t.coeffCount = stored.coeffCount;
    std::copy(stored.coefficients, stored.coefficients + CurveCoeffRows, t.coefficients);
    t.ownRpmMin = static_cast<float>(stored.rpmFrom);
    t.ownRpmMax = static_cast<float>(stored.rpmTo);
    return t;
}

void TCurveStore::CarryStoredCurve(const std::optional<StoredCurve>& curve)
{
    // The count is set before the early return, so an empty optional still writes -1.
    // CarriedStoredCurve then reports none.
    coeffCount_ = curve ? curve->coeffCount : -1;
    if (!curve) return;
    const TorqueCurve t = CurveOfStored(*curve);
    WriteColumn(LastColumn(), t);
    rpmMin_ = t.ownRpmMin;
    rpmMax_ = t.ownRpmMax;
}

std::optional<StoredCurve> TCurveStore::CarriedStoredCurve() const
{
    if (coeffCount_ == -1) return std::nullopt;
    return LastStoredCurve();
}

StoredCurve TCurveStore::LastStoredCurve() const
{
    const int c = LastColumn();
    StoredCurve s;
    s.coeffCount = CurveCoeffCountOf(*this, c);
    // The curve's own range, not the one of all the curves shown: read back,
    // it is the range the curve is drawn, scanned and read over.
    const WholeRpmRange range = CurveWholeRange(*this, c);
    s.rpmFrom = static_cast<int>(range.from);
    s.rpmTo = static_cast<int>(range.to);
    // Rows from the count up to 20 keep the zeros StoredCurve starts with.
    for (int i = 0; i < std::min(s.coeffCount, CurveCoeffRows); ++i) s.coefficients[i] = columns_[c].coefficients[i];
    return s;
}

bool operator==(const TCurveStore& a, const TCurveStore& b)
{
    for (int c = 0; c < CurveColumns; ++c)
        if (!Same(a.columns_[c], b.columns_[c])) return false;
    return a.curveCount_ == b.curveCount_ && a.coeffCount_ == b.coeffCount_ && a.selectedCurve_ == b.selectedCurve_ &&
           Same(a.rpmMin_, b.rpmMin_) && Same(a.rpmMax_, b.rpmMax_) && Same(a.maxima_, b.maxima_) &&
           Same(a.scaleRpm_, b.scaleRpm_) && Same(a.scalePower_, b.scalePower_) &&
           Same(a.scaleTorque_, b.scaleTorque_) && a.drawn_ == b.drawn_ && a.available_ == b.available_;
}

RpmRange CurveRange(const TorqueCurve& curve, const RpmRange& common)
{
    // The defaults 0 and -1 fail this test, so a column never given a range falls back to the
    // common range. With 1500.7..1500.2, trunc gives 1500, which is at most 1500.2, so the column
    // keeps its own range.
    if (vcl::Trunc(curve.ownRpmMin) > curve.ownRpmMax) return common;
    return {curve.ownRpmMin, curve.ownRpmMax};
}

RpmRange CurveRange(const TCurveStore& store, int c) { return CurveRange(store.Curve(c), store.CommonRange()); }

bool CurveCovers(const TCurveStore& store, int c, long long rpm)
{
    const RpmRange r = CurveRange(store, c);
    // With lo 1500.7 and hi 6000.5, the whole speeds 1500 through 6000 are covered.
    return vcl::Trunc(r.lo) <= rpm && rpm <= r.hi;
}

WholeRpmRange CurveWholeRange(const TCurveStore& store, int c)
{
    const RpmRange r = CurveRange(store, c);
    return {vcl::Trunc(r.lo), vcl::Trunc(r.hi)};
}

int CurveCoeffCountOf(const TCurveStore& store, int c)
{
    if (c < 0) throw vcl::Exception(QStringLiteral("Aucune courbe en mémoire"));
    if (c >= CurveColumns)
        throw vcl::Exception(QStringLiteral("Pas de courbe n° %1 : la mémoire tient %2 courbes au plus")
                                 .arg(c + 1)
                                 .arg(CurveColumns));
    const int own = store.CurveCoeffCounts(c);
    // A count of -1 marks a column never made, and it reads with the store's CoeffCount instead.
    return own >= 0 ? own : store.CoeffCount();
}

vcl::Extended CurveValue(const TCurveStore& store, int c, int rpm, bool wantPower, bool sae, float saeFactor)
{
    const int count = CurveCoeffCountOf(store, c);
    return ValueOf(store.Curve(c).coefficients, count, rpm, wantPower, sae, saeFactor);
}

vcl::Extended CurveValue(const TorqueCurve& curve, int rpm, bool wantPower, bool sae, float saeFactor)
{
    return ValueOf(curve.coefficients, curve.coeffCount, rpm, wantPower, sae, saeFactor);
}
