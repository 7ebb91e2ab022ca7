#pragma once
// Unit-wide state of the main window unit: the run selection, dashboard and live read-out state.
// (The link's state is the main window's own record, TForm1::LinkRecord.)
#include <QByteArray>
#include <QString>
#include <array>
#include "acquisition/run_selection.h"
#include "platform/sysutils.h"

// The time window chosen on the run drawing (acquisition/run_selection.h).
extern RunSelection UnitSelection;
extern bool& Selecting;
extern int& SelectionStartX;
extern float& SelectionStart;
extern float& SelectionEnd;

// The dashboard's state (its items' codes, labels and values, the item
// requested last, the log file) and that of the live read-outs (the mode that
// runs, the performance timing, the acceleration read-out), each one record
// that the diagnostics logic works on (diagnostics/dashboard.h, diagnostics/live.h).
struct DashboardData;
struct LiveData;
extern DashboardData UnitDashboard;
extern LiveData UnitLive;
extern int SimCounter;

// Static initialiser and finaliser of the unit; the program calls them around
// the application, tests call them to start from the initial state.
void InitMainUnitGlobals();
void FinalizeMainUnitGlobals();
