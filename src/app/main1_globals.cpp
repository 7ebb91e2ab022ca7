#include "app/main1_globals.h"

#include "diagnostics/dashboard.h"
#include "diagnostics/live.h"

RunSelection UnitSelection;
bool& Selecting = UnitSelection.Selecting;
int& SelectionStartX = UnitSelection.SelectionStartX;
float& SelectionStart = UnitSelection.SelectionStart;
float& SelectionEnd = UnitSelection.SelectionEnd;
DashboardData UnitDashboard;
LiveData UnitLive;
int SimCounter = 0;

void InitMainUnitGlobals()
{
    UnitSelection.Reset();
    UnitDashboard.Reset();
    UnitLive.Reset();
    SimCounter = 0;
}

void FinalizeMainUnitGlobals()
{
    UnitDashboard.Clear();
}
