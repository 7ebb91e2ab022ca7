#include "diagnostics/dashboard.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/encoding.h"

using vcl::Extended;

const Mode01Value& DashboardRow(int item)
{
    // Item order: the request codes 0104 to 0111, then 012C and 012F.
    static const char* const codes[DashboardItemCount] = {"0104", "0105", "0106", "0107", "0108", "0109",
                                                          "010A", "010B", "010C", "010D", "010E", "010F",
                                                          "0110", "0111", "012C", "012F"};
    static const auto rows = [] {
        std::array<const Mode01Value*, DashboardItemCount> r{};
        for (int i = 0; i < DashboardItemCount; ++i) r[static_cast<size_t>(i)] = mode01::Find(codes[i]);
        return r;
    }();
    return *rows.at(static_cast<size_t>(item));
}

int DashboardItemOf(const QByteArray& reply)
{
    for (int i = 0; i < DashboardItemCount; ++i)
        if (DashboardRow(i).Answers(reply)) return i;
    return -1;
}

int NextDashboardRequest(int lastRequested, const std::array<bool, DashboardItemCount>& ticked)
{
    for (int i = lastRequested + 1; i < DashboardRequestedItems; ++i)
        if (i >= 0 && ticked[static_cast<size_t>(i)]) return i;
    for (int i = 0; i <= lastRequested && i < DashboardRequestedItems; ++i)
        if (ticked[static_cast<size_t>(i)]) return i;
    return -1;
}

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
    const Extended m = R <= n ? R : static_cast<Extended>(n);
    const Extended scaled = P * load * static_cast<Extended>(0.01L);
    if (m != 0) {
        e.powerValid = true;
        e.power = vcl::CheckFloat(scaled * R / m);
        if (n != 0) {
            e.torqueValid = true;
            e.torque = vcl::CheckFloat(scaled * 7000 / n * R / m);
        }
    }
    return e;
}

QString DashboardCaption(const QString& label, float value)
{
    return label + (value == -1 ? QStringLiteral(" : N/A") : QStringLiteral(" : ") + vcl::FloatToStr(value));
}

QString EstimateCaption(const QString& label, bool valid, Extended value)
{
    return label + QStringLiteral(" : ") + (valid ? vcl::FloatToStr(value) : QStringLiteral("N/A"));
}

QString DiagTraceLine(const QString& code, vcl::TDateTime now, float value)
{
    return code + QLatin1Char('>') + vcl::FloatToStr(now) + QLatin1Char('<') + vcl::FloatToStr(value);
}

QByteArray DiagLogLine(vcl::TDateTime now, const QString& code, const QString& valueText)
{
    return vcl::ToAnsi(vcl::FloatToStr(now) + QLatin1Char('<') + code + QLatin1Char('>') + valueText) + "\r\n";
}

QString NextDiagLogName(const QString& folder)
{
    for (int n = 1;; ++n) {
        const QString path = folder + QStringLiteral("logdiag") + QString::number(n) + QStringLiteral(".log");
        if (!vcl::FileExists(path)) return path;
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
