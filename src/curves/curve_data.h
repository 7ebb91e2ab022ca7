#pragma once
// The curves' state in one record: the curves shown, the run they are fitted
// from and the vehicle's road-load constants. CurveStore, RunTable and
// RoadLoadConstants are references into the program's one record.
#include "curves/curve_store.h"
#include "curves/roadload.h"

struct CurveData {
    TCurveStore Store;
    RunTableArray Runs{};
    TRoadLoadConstants RoadLoad;
    // The curves and the run back to the values at program start; the
    // constants follow the vehicle and stay.
    void ResetCurves()
    {
        Store = TCurveStore();
        Runs.fill(RunRecord{});
    }
};
extern CurveData UnitCurveData;
extern TCurveStore& CurveStore;
extern RunTableArray& RunTable;
extern TRoadLoadConstants& RoadLoadConstants;

// The program's curves and run back to the values at program start (tests).
void ResetCurveState();
