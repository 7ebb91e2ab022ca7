#pragma once
// The curves' state in one record: the curves shown, the run they are fitted
// from and the vehicle's road-load constants. The main window owns one; the
// handlers' CurveStore, RunTable and RoadLoadConstants are references into it.
#include "curves/curve_store.h"
#include "curves/roadload.h"

struct CurveData {
    TCurveStore Store;
    RunTableArray Runs{};
    TRoadLoadConstants RoadLoad;
};
