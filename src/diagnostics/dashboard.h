#pragma once
// The diagnostics dashboard without widgets: its items among the mode 01
// values, the request rotation, the power estimates and the texts of the
// trace and of the log file.
#include <QByteArray>
#include <QString>
#include <array>

#include "curves/curve_store.h"
#include "link/mode01.h"
#include "platform/sysutils.h"

constexpr int DashboardItemCount = 16;
// Items the dashboard requests in turn; the last two are estimates only.
constexpr int DashboardRequestedItems = 14;
// Items with a role of their own.
enum DashboardItem {
    ItemLoad = 0, ItemShortTrim = 2, ItemManifold = 7, ItemRpm = 8, ItemSpeed = 9,
    ItemIntakeTemp = 11, ItemAirFlow = 12, ItemThrottle = 13, ItemPowerEstimate = 14, ItemTorqueEstimate = 15
};

// The mode 01 row of an item: its request code, label, answer prefix and decoder.
const Mode01Value& DashboardRow(int item);

// Item whose prefix starts the reply, -1 for none.
int DashboardItemOf(const QByteArray& reply);

// Item of the next request after lastRequested among the ticked items 0 to 13,
// wrapping round; -1 when none of them is ticked.
int NextDashboardRequest(int lastRequested, const std::array<bool, DashboardItemCount>& ticked);

// Power in cv of the first record of a run table whose neighbours bracket rpm;
// 0 when none does. The whole table is searched, whatever the run's length.
vcl::Extended RunPowerAtRpm(float rpm, const std::array<RunRecord, RunTableSize>& table);

// The two estimates of a load or engine-speed reply: from engine speed n, load
// (%) and power P at n, with the engine speed R of the vehicle. m is the
// smaller of R and n. An estimate whose divisor is 0 (engine stopped, R of 0)
// has no value.
struct DashboardEstimates {
    bool powerValid = false;
    bool torqueValid = false;
    vcl::Extended power = 0;    // P x L x 0.01 x R / m
    vcl::Extended torque = 0;   // P x L x 0.01 x 7000 / n x R / m
};
DashboardEstimates ComputeEstimates(float n, float load, vcl::Extended P, vcl::Extended R);

// The caption of a dashboard label: "N/A" for the value -1.
QString DashboardCaption(const QString& label, float value);
// Caption of an estimate label, "N/A" when it has no value.
QString EstimateCaption(const QString& label, bool valid, vcl::Extended value);

// Trace line of a decoded value: code ">" date-time "<" value.
QString DiagTraceLine(const QString& code, vcl::TDateTime now, float value);
// Log line: date-time "<" code ">" value, CR LF, in the ANSI code page.
QByteArray DiagLogLine(vcl::TDateTime now, const QString& code, const QString& valueText);

// First free log file name in folder (with its trailing '/'): logdiag1.log,
// logdiag2.log, ...
QString NextDiagLogName(const QString& folder);

// The log file: created new (never an existing file), each line written at
// once with one system call, so a crash loses at most the line being written.
int OpenDiagLog(const QString& path);       // handle, or -1 with errno set
bool WriteDiagLog(int handle, const QByteArray& line);
void CloseDiagLog(int handle);
