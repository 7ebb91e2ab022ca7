/*
 * One CurveData object holds the curve state. The global names refer into it, so each of them sees
 * every change made to it.
 */
#include "curves/curve_data.h"

CurveData UnitCurveData;
TCurveStore& CurveStore = UnitCurveData.Store;
RunTableArray& RunTable = UnitCurveData.Runs;
TRoadLoadConstants& RoadLoadConstants = UnitCurveData.RoadLoad;

void ResetCurveState()
{
    UnitCurveData.ResetCurves();
}
