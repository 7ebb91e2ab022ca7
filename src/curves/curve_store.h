#pragma once
// Torque curves kept by the main window and the run table they are fitted from.
#include <array>
#include <optional>

#include "platform/sysutils.h"

constexpr int CurveCoeffRows = 20;   // polynomial coefficients per curve, at most
constexpr int CurveColumns = 8;      // curves the table can hold
constexpr int MaxCurves = 7;         // curves shown at once; the last column takes a refused one

// The engine speeds a curve was made over, or the range the curves share.
struct RpmRange {
    float lo;
    float hi;
};

// The maxima the curves share, tenths of cv and of Nm.
struct CurveMaxima {
    float power10 = 0;
    int powerRpm = 0;
    float torqueAtPower10 = 0;
    float torque10 = 0;
    int torqueRpm = 0;
};

// One torque curve as an add makes it: its polynomial and the engine speeds it
// was made over (a run's, or a stored curve's "r0" .. "rfin"). A polynomial
// says nothing outside them, so the curve is not drawn, scanned or read out
// there. No whole speed from trunc(ownRpmMin) to ownRpmMax: no range of its
// own, the common range stands for it.
struct TorqueCurve {
    int coeffCount = 0;                          // 0 .. CurveCoeffRows
    double coefficients[CurveCoeffRows] = {};    // highest power first
    float ownRpmMin = 0;
    float ownRpmMax = -1;
};

// A torque curve kept with a vehicle in vehicules.ini.
struct StoredCurve {
    int coeffCount = 0;                          // "nbcoeff", 0 .. CurveCoeffRows
    int rpmFrom = 0;                             // "r0"
    int rpmTo = 32000;                           // "rfin"
    double coefficients[CurveCoeffRows] = {};    // "coeff0" ..., highest power first
};

// The curve a stored curve gives: its count, coefficients and range.
TorqueCurve CurveOfStored(const StoredCurve& stored);

// What adding a curve changes in the store, computed before the store
// changes; TCurveStore::Take commits it in one step. An add that completes
// fills every part. An add that stops on an error keeps what the program keeps
// at that point (btGraphCClick says what): the parts filled by then.
struct CurveAdd {
    bool shown = false;                    // CurveDrawn and CurveAvailable become true
    std::optional<int> coeffCount;         // CoeffCount
    std::optional<TorqueCurve> curve;      // into the next column
    bool counted = false;                  // the curve joins those shown (CurveCount + 1)
    std::optional<RpmRange> range;         // the common range
    std::optional<CurveMaxima> maxima;
};

// The curves shown on the power tab. Only its own functions change it: adding
// (Take), clearing, the legend's choice, the run hand-over's flag, the drawing
// scales and the carriage of a stored curve through the last column.
class TCurveStore {
public:
    TCurveStore();
    // A copy is a snapshot; a store is changed by its functions only, never
    // by assigning another one over it.
    TCurveStore(const TCurveStore&) = default;
    TCurveStore& operator=(const TCurveStore&) = delete;

    int CurveCount() const { return curveCount_; }     // curves added since the last clearing
    int CoeffCount() const { return coeffCount_; }     // count last set by a fit or a stored curve; -1: none carried
    double CurveCoefficients(int row, int c) const { return columns_[c].coefficients[row]; }
    // Column c whole: coefficients, count and own range.
    const TorqueCurve& Curve(int c) const { return columns_[c]; }
    // Coefficient count column c was made with; -1: never made, it follows CoeffCount.
    int CurveCoeffCounts(int c) const { return columns_[c].coeffCount; }
    float CurveOwnRpmMin(int c) const { return columns_[c].ownRpmMin; }
    float CurveOwnRpmMax(int c) const { return columns_[c].ownRpmMax; }
    int SelectedCurve() const { return selectedCurve_; }
    float CurveRpmMin() const { return rpmMin_; }     // common rpm range of the curves shown
    float CurveRpmMax() const { return rpmMax_; }
    float CurvePowerMax() const { return maxima_.power10; }           // tenths of cv
    int CurvePowerMaxRpm() const { return maxima_.powerRpm; }
    float CurveTorqueAtPowerMax() const { return maxima_.torqueAtPower10; }
    float CurveTorqueMax() const { return maxima_.torque10; }         // tenths of Nm
    int CurveTorqueMaxRpm() const { return maxima_.torqueRpm; }
    const CurveMaxima& Maxima() const { return maxima_; }
    RpmRange CommonRange() const { return {rpmMin_, rpmMax_}; }
    float CurveScaleRpm() const { return scaleRpm_; }
    float CurveScalePower() const { return scalePower_; }
    float CurveScaleTorque() const { return scaleTorque_; }
    bool CurveDrawn() const { return drawn_; }
    bool CurveAvailable() const { return available_; }

    // Seven curves held: an add is refused.
    bool Full() const { return curveCount_ >= MaxCurves; }
    // The column a new curve goes into; when the store is full, the one past
    // the curves shown, which a refused stored curve takes.
    int NextColumn() const { return curveCount_ < CurveColumns ? curveCount_ : CurveColumns - 1; }
    // The last curve's column, the first one while the store is empty: the
    // column a stored curve is carried through and a link reads.
    int LastColumn() const;

    // Commits an add, every part it holds at once. A counted curve when the
    // store is full is refused before anything changes.
    void Take(const CurveAdd& add);
    // "Effacer": no curve, the selection, the range and the maxima back to
    // their start; coefficients, counts, scales and flags stay.
    void Clear();
    // A click on legend row `row`: the read-out's curve.
    void SelectCurve(int row);
    // The run hand-over: a curve is available to the dashboard.
    void MarkAvailable() { available_ = true; }
    // The drawing's scales for curves of width x height pixels, in this order:
    // engine speed over the common range, torque and power over their maxima.
    // A zero divisor raises the floating-point error there, the scales before
    // it set.
    void SetScales(int width, int height);

    // The export and the import carry a vehicle's stored curve through the
    // store: CoeffCount takes its count (-1 without one); with one, the last
    // column takes its coefficients, count and range, and the common range
    // becomes its range.
    void CarryStoredCurve(const std::optional<StoredCurve>& curve);
    // The stored curve carried last, as the save then writes it; none when
    // CoeffCount is -1.
    std::optional<StoredCurve> CarriedStoredCurve() const;
    // The last curve as a vehicle keeps it: its count, the range it was made
    // over, truncated, and its coefficients.
    StoredCurve LastStoredCurve() const;

    friend bool operator==(const TCurveStore& a, const TCurveStore& b);
    friend bool operator!=(const TCurveStore& a, const TCurveStore& b) { return !(a == b); }

private:
    void WriteColumn(int c, const TorqueCurve& curve);

    int curveCount_ = 0;
    int coeffCount_ = 10;
    TorqueCurve columns_[CurveColumns];
    int selectedCurve_ = 0;
    float rpmMin_ = 32000;
    float rpmMax_ = 0;
    CurveMaxima maxima_;
    float scaleRpm_ = 0;
    float scalePower_ = 0;
    float scaleTorque_ = 0;
    bool drawn_ = false;
    bool available_ = false;
};

// One sample of the run being turned into a curve.
struct RunRecord {
    float Time;
    float Rpm;
    float RpmRate;   // rpm/s, central difference
    float Power10;   // tenths of cv
    float Torque10;  // tenths of Nm
};
constexpr int RunTableSize = 1024;
using RunTableArray = std::array<RunRecord, RunTableSize>;

// The engine speeds curve c was made over: from its run's first engine speed
// to the highest whole speed of its run's fitted part, or a stored curve's
// "r0" .. "rfin". A column whose range holds no whole speed from trunc(lo) to
// hi has no range of its own and gives the common range.
RpmRange CurveRange(const TCurveStore& store, int c);
// The same for a curve not yet in a store, beside the common range.
RpmRange CurveRange(const TorqueCurve& curve, const RpmRange& common);

// Whether rpm is one of the whole speeds curve c is scanned over: from
// trunc(lo) while at most hi.
bool CurveCovers(const TCurveStore& store, int c, long long rpm);

// The first and the last whole engine speed of curve c's range, both truncated.
struct WholeRpmRange {
    long long from;
    long long to;
};
WholeRpmRange CurveWholeRange(const TCurveStore& store, int c);

// Coefficient count column c is read with; a column the store cannot hold
// raises an error that says so.
int CurveCoeffCountOf(const TCurveStore& store, int c);

// Torque of curve c at rpm in tenths of Nm, or its power in tenths of cv,
// corrected by saeFactor when sae is set. Raises the floating-point error for
// a curve that overflows.
vcl::Extended CurveValue(const TCurveStore& store, int c, int rpm, bool wantPower, bool sae, float saeFactor);
// The same for a curve not yet in a store.
vcl::Extended CurveValue(const TorqueCurve& curve, int rpm, bool wantPower, bool sae, float saeFactor);

// Reads curves as the window's SAE box asks.
struct CurveReader {
    const TCurveStore& store;
    bool sae;
    float saeFactor;
    vcl::Extended operator()(int c, int rpm, bool wantPower) const
    {
        return CurveValue(store, c, rpm, wantPower, sae, saeFactor);
    }
};
