#pragma once
// The nine statistics of the curves as numbers, and the text each label shows.
#include <QString>
#include <functional>

#include "curves/curve_store.h"
#include "platform/sysutils.h"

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
// its last curve, read every 10 rpm over that curve's range. displacement (cm3)
// is read for each statistic that uses it. After each statistic, done is called
// with it, so a zero divisor or a bad displacement met later raises its error
// with the earlier ones already given.
CurveStatistics ComputeCurveStatistics(const TCurveStore& store, const CurveReader& read,
                                       const std::function<vcl::Extended()>& displacement,
                                       const std::function<void(CurveStat, const CurveStatistics&)>& done = {});

// The label text of one statistic.
QString CurveStatText(CurveStat stat, const CurveStatistics& s);
