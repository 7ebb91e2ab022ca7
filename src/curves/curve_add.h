#pragma once
// The steps of adding a curve that do not need the window: a sample's power
// and torque, the maxima, the common rpm range, the log line.
#include <QString>
#include <vector>

#include "curves/curve_store.h"
#include "curves/roadload.h"

struct SampleFigures {
    float power10;    // tenths of cv, whole
    float torque10;   // tenths of Nm, whole
};

// Tenths of cv and of Nm of a sample of powerCv at rpm (7000 x P / rpm);
// a zero engine speed raises the floating-point error.
SampleFigures FiguresOfSample(float powerCv, float rpm);

// The maxima the curves share, tenths of cv and of Nm.
struct CurveMaxima {
    float power10 = 0;
    int powerRpm = 0;
    float torqueAtPower10 = 0;
    float torque10 = 0;
    int torqueRpm = 0;
};
CurveMaxima MaximaOf(const TCurveStore& store);
void StoreMaxima(TCurveStore& store, const CurveMaxima& m);

// Moves the maxima on a strictly greater power or torque found at rpm; true
// when one moved.
bool TakeMaxima(CurveMaxima& m, float power10, float torque10, int rpm);
bool TakeMaxima(TCurveStore& store, float power10, float torque10, int rpm);

// What adding a curve from a run reads from the run table and the window.
struct CurveAddInputs {
    const RunRecord* records = nullptr;   // the run table
    int lineCount = 0;                    // lines of the run text: samples 1 .. lineCount-2
    float v1000 = 0;                      // gear speed, km/h at 1000 rpm
    int smoothing = 0;                    // coefficients asked for (tbLisse)
    TRoadLoadConstants constants;
    bool withInertia = false;             // cb2
    InertiaInputs inertia;                // converted afresh for every sample
};

struct CurveSample {
    float rpm;
    float power10;    // tenths of cv, whole
    float torque10;   // tenths of Nm, whole
};

// What adding a curve from a run gives.
struct CurveAddResult {
    std::vector<CurveSample> samples;     // samples 1 .. lineCount-2, in order
    CurveMaxima maxima;                   // the store's maxima moved by the samples
    bool newMaximum = false;
    bool fitted = false;
    std::vector<double> fitRpm;           // fit points: rpm, torque in Nm
    std::vector<double> fitTorque;
    int coeffCount = 0;                   // coefficients of the fit
    double coefficients[CurveCoeffRows] = {};   // highest power first
    float ownRpmMin = 0;                  // the curve's range (RunCurveRange)
    float ownRpmMax = -1;
};

// The curve's range, then the figures of every sample and the maxima they
// move, from out.maxima on. Samples are appended as they are computed, so after
// a failure (a bad inertia text, a zero engine speed) out holds the samples
// before it.
void ComputeCurveSamples(const CurveAddInputs& in, CurveAddResult& out);

// Fits a torque polynomial of min(smoothing, CurveCoeffRows) coefficients to the
// samples. The fit takes whole engine speeds and whole tenths of Nm; a figure
// that is not a whole number the fit can hold raises the conversion error of its
// text.
void FitCurveSamples(CurveAddResult& r, int smoothing);

// Both steps: a curve from a run, the maxima starting from start.
CurveAddResult AddCurveFromRun(const CurveAddInputs& in, const CurveMaxima& start);

// The fit of r into column c of the store.
void StoreCurveFit(TCurveStore& store, int c, const CurveAddResult& r);

// "R:3000 P:115,2 C:268,8"
QString SampleLogLine(float rpm, float power10, float torque10);

// The range of a curve of samples samples (records 1 .. samples): from the
// first record's engine speed, as it is, to the largest truncated engine speed
// of records 0 .. samples-1 (0 when there is none).
RpmRange RunCurveRange(const RunRecord* records, int samples);

// Widens the common range to take in a curve's range.
void WidenCurveRange(TCurveStore& store, const RpmRange& range);

// Why samples processed samples cannot give a curve of wanted coefficients
// (a fit needs as many samples as coefficients, and a curve at least one);
// empty when they can.
QString FitSampleProblem(int samples, int wanted);

// Scans curve c for new maxima every 50 rpm over its range, from trunc(lo)
// while below hi.
bool ScanCurveMaxima(TCurveStore& store, const CurveReader& read, int c);

// The vehicle name in the status panel's "Véhicule sélectionné : name".
QString SelectedVehicleName(const QString& panelText);
