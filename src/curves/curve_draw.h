#pragma once
// Drawing the curves of the store: power and torque curves, legend rows,
// statistics and the axes on the transparent image over the curves.
#include <QColor>
#include <QString>
#include <functional>

#include "curves/curve_statistics.h"
#include "curves/curve_store.h"
#include "platform/canvas.h"

struct CurveImage {
    vcl::TCanvas& canvas;
    int width;
    int height;
};

struct CurveView {
    CurveImage curves;   // Image1, 538 x 240
    CurveImage legend;   // imLeg, 199 x 88, 8 rows
    CurveImage axes;     // img2, 599 x 263, over the curves
};

struct ShowCurvesOptions {
    bool power = true;          // cbPower
    bool torque = true;         // cbCouple
    bool grid = true;           // cbGrille
    QString vehicleName;        // written beside the last curve's legend row
    std::function<vcl::Extended()> displacement;   // edCyl in cm3, read for each label that uses it
    std::function<void(CurveStat, const QString&)> setStat;
};

// Colours of curve k (0 .. 6): blue shades for power, red shades for torque,
// lighter for later curves; the seventh curve takes a dark shade.
QColor CurvePowerColour(int k);
QColor CurveTorqueColour(int k);

// Fills each image with its brush colour, the outline falling outside it.
void BlankCurveImages(const CurveView& view);

// Sets the three scales, draws every curve with its legend row, sets the
// statistics and, after a new maximum, redraws the axes. A zero scale or
// statistics divisor raises the floating-point error where it is met, the
// labels set before it keeping their new text.
void ShowCurves(TCurveStore& store, const CurveReader& read, const CurveView& view, const ShowCurvesOptions& options,
                bool newMaximum);
