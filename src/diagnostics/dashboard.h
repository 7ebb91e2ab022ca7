#pragma once
// The diagnostics dashboard without widgets: its state record, its items (the
// rows of the mode 01 table), decoding into the value slots, the request
// rotation, the power estimates and the texts of the trace and of the log file.
#include <QByteArray>
#include <QString>
#include <array>
#include <stdexcept>

#include "curves/curve_store.h"
#include "link/mode01.h"
#include "platform/sysutils.h"

// One item per row of the mode 01 table, in its order.
constexpr int DashboardItemCount = mode01::RowCount;

namespace dashboard_detail {
constexpr bool SameCode(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
} // namespace dashboard_detail

// Index of the item of a request code; a code that is not in the table does
// not compile where the index is a constant.
constexpr int DashboardSlot(const char* code)
{
    for (int i = 0; i < DashboardItemCount; ++i)
        if (dashboard_detail::SameCode(mode01::Rows[i].Code, code)) return i;
    throw std::logic_error("no dashboard item of this code");
}
// Index of the item whose line shows an estimate.
constexpr int DashboardSlot(DashboardShows shows)
{
    for (int i = 0; i < DashboardItemCount; ++i)
        if (mode01::Rows[i].Shows == shows) return i;
    throw std::logic_error("no dashboard item shows this");
}

// Items with a role of their own.
constexpr int ItemLoad = DashboardSlot("0104");
constexpr int ItemShortTrim = DashboardSlot("0106");
constexpr int ItemManifold = DashboardSlot("010B");
constexpr int ItemRpm = DashboardSlot("010C");
constexpr int ItemSpeed = DashboardSlot("010D");
constexpr int ItemIntakeTemp = DashboardSlot("010F");
constexpr int ItemAirFlow = DashboardSlot("0110");
constexpr int ItemThrottle = DashboardSlot("0111");
constexpr int ItemPowerEstimate = DashboardSlot(DashboardShows::PowerEstimate);
constexpr int ItemTorqueEstimate = DashboardSlot(DashboardShows::TorqueEstimate);

// The dashboard's state: the codes and labels of its items, their last
// decoded values, the item requested last and the open log file.
struct DashboardData {
    std::array<QString, DashboardItemCount> PidCodes;    // request code per item, upper case
    std::array<QString, DashboardItemCount> PidLabels;   // label per item
    std::array<float, DashboardItemCount> PidValues{};   // last decoded value per item
    int LastRequestedPid = -1;                           // item of the last request sent
    int DiagLogHandle = -1;                              // the open log file, -1 when none

    // Built in the start state.
    DashboardData() { Reset(); }
    // The start state: codes and labels from the table, values 0, nothing
    // requested yet, no log file (an open one is not closed).
    void Reset();
    // Releases the texts.
    void Clear();
};

using DashboardTicks = std::array<bool, DashboardItemCount>;

// The mode 01 row of an item: its request code, label, answer prefix and decoder.
const Mode01Value& DashboardRow(int item);
// The item is polled (its line shows its value, not an estimate).
bool DashboardPolled(int item);

// Item whose prefix starts the reply, -1 for none.
int DashboardItemOf(const QByteArray& reply);
// Decodes a reply into its item's value slot and returns the item; -1, and
// nothing changed, when no item answers. Raises the conversion error when the
// data characters are missing or not hexadecimal.
int DecodeDashboardReply(DashboardData& d, const QByteArray& reply);

// Item of the next request after lastRequested among the ticked polled items,
// wrapping round; -1 when none of them is ticked.
int NextDashboardRequest(int lastRequested, const DashboardTicks& ticked);
// The next request's command ("010C\r", the code as the table writes it), the
// item becoming the last requested one; empty, and nothing changed, when no
// polled item is ticked.
QByteArray TakeNextDashboardRequest(DashboardData& d, const DashboardTicks& ticked);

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
// The estimates from the dashboard's engine speed and load, the run table and R.
DashboardEstimates ComputeEstimates(const DashboardData& d, const std::array<RunRecord, RunTableSize>& table,
                                    vcl::Extended R);

// The caption of a dashboard label: "N/A" for the value -1.
QString DashboardCaption(const QString& label, float value);
// Caption of an estimate label, "N/A" when it has no value.
QString EstimateCaption(const QString& label, bool valid, vcl::Extended value);

// Trace line of a decoded value: code ">" date-time "<" value.
QString DiagTraceLine(const QString& code, vcl::TDateTime now, float value);
// Log line: date-time "<" code ">" value, CR LF, in the ANSI code page.
QByteArray DiagLogLine(vcl::TDateTime now, const QString& code, const QString& valueText);

// First free log file name in folder (with its trailing '/'): logdiag1.log,
// logdiag2.log, ... A name held by anything, a FIFO or a folder included, is
// not free.
QString NextDiagLogName(const QString& folder);

// The log file: created new (never an existing file), each line written at
// once with one system call, so a crash loses at most the line being written.
int OpenDiagLog(const QString& path);       // handle, or -1 with errno set
bool WriteDiagLog(int handle, const QByteArray& line);
void CloseDiagLog(int handle);
