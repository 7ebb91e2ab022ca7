/*
 * Keeps the dashboard's per-item codes, labels and decoded values, and runs its polling cycle.
 * Each request is the next ticked, polled item after the last one asked, and each reply is matched
 * to its row and decoded into PidValues. Power and torque are estimated from the current engine
 * speed and load with the run table's power. The diagnostic log goes through a raw descriptor: a
 * free logdiag name is found, opened exclusively, written whole lines at a time, then closed.
 */
#include "diagnostics/dashboard.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/encoding.h"
#include "platform/units.h"

using vcl::Extended;

// LastRequestedPid -1 starts the next search at item 0, and DiagLogHandle -1 makes WriteDiagLog
// refuse and CloseDiagLog do nothing.
void DashboardData::Reset()
{
    for (int i = 0; i < DashboardItemCount; ++i) {
        PidCodes[static_cast<size_t>(i)] = QString::fromLatin1(DashboardRow(i).Code);
        PidLabels[static_cast<size_t>(i)] = DashboardRow(i).LabelText();
    }
    PidValues.fill(0);
    LastRequestedPid = -1;
    DiagLogHandle = -1;
}

// Only the texts are emptied; the values, the last request and the log handle stay.
void DashboardData::Clear()
{
    for (auto& s : PidLabels) s.clear();
    for (auto& s : PidCodes) s.clear();
}

const Mode01Value& DashboardRow(int item)
{
    if (item < 0 || item >= DashboardItemCount) throw std::out_of_range("dashboard item out of range");
    return mode01::Rows[item];
}

bool DashboardPolled(int item) { return DashboardRow(item).Shows == DashboardShows::Value; }

// The first row that answers wins; -1 when none does.
int DashboardItemOf(const QByteArray& reply)
{
    for (int i = 0; i < DashboardItemCount; ++i)
        if (DashboardRow(i).Answers(reply)) return i;
    return -1;
}

// A reply that no row answers leaves every value as it was.
int DecodeDashboardReply(DashboardData& d, const QByteArray& reply)
{
    const int item = DashboardItemOf(reply);
    if (item >= 0) d.PidValues[static_cast<size_t>(item)] = DashboardRow(item).Decode(reply);
    return item;
}

// Searches from the item after lastRequested to the end, then wraps from 0. For example, with 3
// last asked and only item 3 wanted, the first loop finds nothing and the second returns 3 again.
// It returns -1 when no item is both ticked and polled.
int NextDashboardRequest(int lastRequested, const DashboardTicks& ticked)
{
    auto wanted = [&ticked](int i) { return ticked[static_cast<size_t>(i)] && DashboardPolled(i); };
    for (int i = std::max(lastRequested + 1, 0); i < DashboardItemCount; ++i)
        if (wanted(i)) return i;
    for (int i = 0; i <= lastRequested && i < DashboardItemCount; ++i)
        if (wanted(i)) return i;
    return -1;
}

QByteArray TakeNextDashboardRequest(DashboardData& d, const DashboardTicks& ticked)
{
    const int next = NextDashboardRequest(d.LastRequestedPid, ticked);
    if (next < 0) return QByteArray();
    // LastRequestedPid moves only when an item is found.
    d.LastRequestedPid = next;
    return d.PidCodes[static_cast<size_t>(next)].toLatin1() + '\r';
}

// Returns the first inner record whose two neighbours bracket rpm, with Power10 read in tenths.
// The first and last records are never returned, and 0 comes back when no record matches.
Extended RunPowerAtRpm(float rpm, const std::array<RunRecord, RunTableSize>& table)
{
    for (size_t i = 1; i + 1 < table.size(); ++i)
        if (table[i - 1].Rpm <= rpm && rpm <= table[i + 1].Rpm)
            return table[i].Power10 * static_cast<Extended>(0.1L);
    return 0;
}

DashboardEstimates ComputeEstimates(float n, float load, Extended P, Extended R)
{
    DashboardEstimates e;
    // m is the smaller of R and n, so R/m is 1 from n = R up. For example, P 100, load 50, R 1000
    // and n 500 give scaled 50 and power 50*1000/500 = 100.
    const Extended m = R <= n ? R : static_cast<Extended>(n);
    const Extended scaled = P * load * static_cast<Extended>(0.01L);
    if (m != 0) {
        e.powerValid = true;
        e.power = vcl::CheckFloat(scaled * R / m);
        // Torque divides by n, so it also needs a nonzero n; m can be nonzero with n zero when R
        // is negative.
        if (n != 0) {
            e.torqueValid = true;
            e.torque = vcl::CheckFloat(scaled * units::SampleTorqueRpmPerCv / n * R / m);
        }
    }
    return e;
}

DashboardEstimates ComputeEstimates(const DashboardData& d, const std::array<RunRecord, RunTableSize>& table, Extended R)
{
    const float n = d.PidValues[ItemRpm];
    return ComputeEstimates(n, d.PidValues[ItemLoad], RunPowerAtRpm(n, table), R);
}

QString DashboardCaption(const QString& label, float value)
{
    // A value of -1 is shown as N/A.
    return label + (value == -1 ? QStringLiteral(" : N/A") : QStringLiteral(" : ") + vcl::FloatToStr(value));
}

QString EstimateCaption(const QString& label, bool valid, Extended value)
{
    return label + QStringLiteral(" : ") + (valid ? vcl::FloatToStr(value) : QStringLiteral("N/A"));
}

QString DiagTraceLine(const QString& code, vcl::TDateTime now, float value)
{
    // The trace puts the code first; the log line below puts the time first and ends with CR LF.
    return code + QLatin1Char('>') + vcl::FloatToStr(now) + QLatin1Char('<') + vcl::FloatToStr(value);
}

QByteArray DiagLogLine(vcl::TDateTime now, const QString& code, const QString& valueText)
{
    return vcl::ToAnsi(vcl::FloatToStr(now) + QLatin1Char('<') + code + QLatin1Char('>') + valueText) + "\r\n";
}

QString NextDiagLogName(const QString& folder)
{
    // Tries 1, 2, 3 and so on, and takes the first number whose name lstat cannot find.
    for (int n = 1;; ++n) {
        const QString path = folder + QStringLiteral("logdiag") + QString::number(n) + QStringLiteral(".log");
        // Whatever holds the name (a FIFO, a folder, a link to nowhere) takes
        // the number; a name that cannot be looked at is left to the opening
        // to tell why.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return path;
    }
}

int OpenDiagLog(const QString& path)
{
    // O_EXCL: a file that appeared since the name was chosen is never overwritten.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool WriteDiagLog(int handle, const QByteArray& line)
{
    if (handle < 0) return false;
    qsizetype done = 0;
    // Partial writes are continued and EINTR is retried. A zero or failed write returns false, and
    // bytes already written stay in the file.
    while (done < line.size()) {
        const ssize_t n = ::write(handle, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

void CloseDiagLog(int handle)
{
    if (handle >= 0) ::close(handle);
}
