#include "curves/curve_store.h"

TCurveStore CurveStore;
std::array<RunRecord, RunTableSize> RunTable{};

void ResetCurveState()
{
    CurveStore = TCurveStore();
    RunTable.fill(RunRecord{});
}
