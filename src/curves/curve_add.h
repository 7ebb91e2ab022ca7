#pragma once
// The steps of adding a curve that do not need the window: a sample's power
// and torque, the maxima, the common rpm range, the log line.
#include <QString>

#include "curves/curve_store.h"

struct SampleFigures {
    float power10;    // tenths of cv, whole
    float torque10;   // tenths of Nm, whole
};

// Tenths of cv and of Nm of a sample of powerCv at rpm (7000 x P / rpm);
// a zero engine speed raises the floating-point error.
SampleFigures FiguresOfSample(float powerCv, float rpm);

// Moves the maxima on a strictly greater power or torque found at rpm; true
// when one moved.
bool TakeMaxima(TCurveStore& store, float power10, float torque10, int rpm);

// "R:3000 P:115,2 C:268,8"
QString SampleLogLine(float rpm, float power10, float torque10);

// Widens the common range with the first record and the largest truncated
// engine speed of records 0 .. count-1.
void WidenCurveRange(TCurveStore& store, const RunRecord* records, int count);

// Why samples processed samples cannot give a curve of wanted coefficients
// (a fit needs as many samples as coefficients, and a curve at least one);
// empty when they can.
QString FitSampleProblem(int samples, int wanted);

// Scans curve c every 50 rpm over the common range, where the curve was
// made, for new maxima.
bool ScanCurveMaxima(TCurveStore& store, const CurveReader& read, int c);

// The vehicle name in the status panel's "Véhicule sélectionné : name".
QString SelectedVehicleName(const QString& panelText);
