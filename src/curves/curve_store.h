#pragma once
// Torque curves kept by the main window and the run table they are fitted from.
#include <array>

#include "platform/sysutils.h"

constexpr int CurveCoeffRows = 20;   // polynomial coefficients per curve, at most
constexpr int CurveColumns = 8;      // curves the table can hold

struct TCurveStore {
    int CurveCount = 0;              // curves added since the last clearing; last = column CurveCount - 1
    int CoeffCount = 10;             // coefficient count last set by a fit or a stored curve
    double CurveCoefficients[CurveCoeffRows][CurveColumns] = {};  // [row][curve], highest power first
    // Coefficient count of each column as its curve was made, so curves of
    // different counts can be shown together; -1: the column follows CoeffCount.
    int CurveCoeffCounts[CurveColumns] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Engine speeds each column was made over (its run's, or a stored curve's
    // range). A polynomial says nothing outside them, so it is not drawn, scanned
    // or read out there. No whole speed from trunc(min) to max: no range of its
    // own (see CurveRange).
    float CurveOwnRpmMin[CurveColumns] = {};
    float CurveOwnRpmMax[CurveColumns] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int SelectedCurve = 0;
    float CurveRpmMin = 32000;       // common rpm range of the curves shown
    float CurveRpmMax = 0;
    float CurvePowerMax = 0;         // tenths of cv
    float CurveTorqueMax = 0;        // tenths of Nm
    int CurvePowerMaxRpm = 0;
    int CurveTorqueMaxRpm = 0;
    float CurveTorqueAtPowerMax = 0;
    float CurveScaleRpm = 0;
    float CurveScalePower = 0;
    float CurveScaleTorque = 0;
    bool CurveDrawn = false;
    bool CurveAvailable = false;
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
struct RpmRange {
    float lo;
    float hi;
};
RpmRange CurveRange(const TCurveStore& store, int c);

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
