#pragma once
// Drawing the curves of the store: power and torque curves, legend rows,
// statistics and the axes on the transparent image over the curves.
#include <QColor>
#include <QString>
#include <functional>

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

// The nine statistics labels, in the order they are set.
enum class CurveStat { Pmax, Cmax, Elasticite, PCratio, MeanPsi, Pspe, Cspe, CoeffRempl, PowEff };

// The nine statistics as numbers, in the units shown; each is the figure its
// label shows before it is cut to whole units or to its decimals.
struct CurveStatistics {
    vcl::Extended powerCv = 0, powerKw = 0;   // Pmax
    vcl::Extended powerRpm = 0;
    vcl::Extended torqueNm = 0;               // Cmax
    vcl::Extended torqueRpm = 0;
    vcl::Extended elasticity = 0;             // to the hundredth
    vcl::Extended powerTorqueRatio = 0;       // % of the maximum torque at the power peak
    vcl::Extended meanPressureBar = 0;        // to the tenth
    vcl::Extended cvPerLitre = 0, kwPerLitre = 0;
    vcl::Extended nmPerLitre = 0;
    float fillRatio = 0;                      // mean power of the last curve over its highest
    vcl::Extended effectivePowerCv = 0;       // to the tenth
    float topPower10 = 0;                     // highest power of the last curve, tenths of cv
};

// Computes the statistics in the order of CurveStat from the store's maxima and
// its last curve, read every 10 rpm over the common range. displacement (cm3)
// is read for each statistic that uses it. After each statistic, done is called
// with it, so a zero divisor or a bad displacement met later raises its error
// with the earlier ones already given.
CurveStatistics ComputeCurveStatistics(const TCurveStore& store, const CurveReader& read,
                                       const std::function<vcl::Extended()>& displacement,
                                       const std::function<void(CurveStat, const CurveStatistics&)>& done = {});

// The label text of one statistic.
QString CurveStatText(CurveStat stat, const CurveStatistics& s);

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
