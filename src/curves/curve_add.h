#pragma once
// The steps of adding a curve that do not need the window: a sample's power
// and torque, the maxima, the common rpm range, the log line, and the add they
// make, computed before the store takes it.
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

// Moves the maxima on a strictly greater power or torque found at rpm; true
// when one moved.
bool TakeMaxima(CurveMaxima& m, float power10, float torque10, int rpm);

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
    bool sampled = false;                 // every sample computed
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

// The curve r's fit makes, over the range of its samples.
TorqueCurve CurveOfFit(const CurveAddResult& r);

// An add of a stored curve once it passed its checks: the curve shown and
// counted in the next column, CoeffCount its count, its range replacing the
// common range, the store's maxima to scan from.
CurveAdd StoredCurveAdd(const TCurveStore& store, const StoredCurve& stored);

// The steps of an add from a run once it passed its checks, from the store as
// it is: CoeffCount from the smoothing, each sample's figures and the maxima
// they move (into result), the common range widened to the curve's, the fit,
// the curve counted. add gains each part as its step is done, so after an
// error it holds what the add keeps then: the count asked for, the maxima of
// the samples before the error and, once every sample is done, the widened
// range. add.shown is left as the caller set it.
void ComputeRunAdd(const TCurveStore& store, const CurveAddInputs& in, CurveAdd& add, CurveAddResult& result);

// Scans add's new curve for maxima above add's, every 50 rpm over the curve's
// range from trunc(lo) while below hi; true when one moved. The maxima move as
// they are found, so after an overflow add holds those found before it.
bool ScanAddedCurve(CurveAdd& add, bool sae, float saeFactor);

// "R:3000 P:115,2 C:268,8"
QString SampleLogLine(float rpm, float power10, float torque10);

// The range of a curve of samples samples (records 1 .. samples): from the
// first record's engine speed, as it is, to the largest truncated engine speed
// of records 0 .. samples-1 (0 when there is none).
RpmRange RunCurveRange(const RunRecord* records, int samples);

// The common range widened to take in a curve's range.
RpmRange WidenedRange(const RpmRange& common, const RpmRange& curve);

// Why samples processed samples cannot give a curve of wanted coefficients
// (a fit needs as many samples as coefficients, and a curve at least one);
// empty when they can.
QString FitSampleProblem(int samples, int wanted);

// Scans curve for maxima above m every 50 rpm over range, from trunc(lo)
// while below hi; true when one moved. m moves as they are found.
bool ScanCurveMaxima(const TorqueCurve& curve, const RpmRange& range, bool sae, float saeFactor, CurveMaxima& m);

// The vehicle name in the status panel's "Véhicule sélectionné : name".
QString SelectedVehicleName(const QString& panelText);
