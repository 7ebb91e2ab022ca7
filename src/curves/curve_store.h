#pragma once
// Torque curves kept by the main window and the run table they are fitted from.
#include <array>

constexpr int CurveCoeffRows = 20;   // polynomial coefficients per curve, at most
constexpr int CurveColumns = 8;      // curves the table can hold

struct TCurveStore {
    int CurveCount = 0;              // curves added since the last clearing; last = column CurveCount - 1
    int CoeffCount = 10;             // coefficients per curve, one value for the whole store
    double CurveCoefficients[CurveCoeffRows][CurveColumns] = {};  // [row][curve], highest power first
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
extern TCurveStore CurveStore;

// One sample of the run being turned into a curve.
struct RunRecord {
    float Time;
    float Rpm;
    float RpmRate;   // rpm/s, central difference
    float Power10;   // tenths of cv
    float Torque10;  // tenths of Nm
};
constexpr int RunTableSize = 1024;
extern std::array<RunRecord, RunTableSize> RunTable;

// Back to the values at program start (tests).
void ResetCurveState();
