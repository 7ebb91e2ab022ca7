#include "diagnostics/dashboard.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/encoding.h"

namespace {

using vcl::Extended;

int HexText(const QByteArray& reply, int length)
{
    return vcl::StrToInt(QStringLiteral("$") + QString::fromLatin1(reply.mid(4, length)));
}

// Percentages of a byte (load, throttle, EGR, fuel level).
float Percent(const QByteArray& r) { return static_cast<float>(ReplyByteA(r) * 100 / static_cast<Extended>(255)); }
float Minus40(const QByteArray& r) { return static_cast<float>(ReplyByteA(r) - 40); }
float Trim(const QByteArray& r) { return static_cast<float>((ReplyByteA(r) - 128) * 100 / static_cast<Extended>(128)); }
float Word(const QByteArray& r) { return static_cast<float>(ReplyWordH(r)); }
float Byte(const QByteArray& r) { return static_cast<float>(ReplyByteA(r)); }
float RailPressure(const QByteArray& r) { return static_cast<float>(ReplyByteA(r) * 3); }
float EngineSpeed(const QByteArray& r) { return static_cast<float>(ReplyWordH(r) / 4); }
float Advance(const QByteArray& r) { return static_cast<float>((ReplyByteA(r) - 128) / 2); }
float AirFlow(const QByteArray& r) { return static_cast<float>(ReplyWordH(r) * static_cast<Extended>(0.01L)); }

} // namespace

const std::array<Mode01Row, DashboardItemCount> DashboardRows = {{
    {"0104", "Charge calculée (%)", "4104", Percent},
    {"0105", "T° liq. refr.(°C)", "4105", Minus40},
    {"0106", "Richesse court terme 1-3", "4106", Trim},
    {"0107", "Richesse long terme 1-3", "4107", Word},
    {"0108", "Richesse court terme 2-4", "4108", Word},
    {"0109", "Richesse long terme 2-4", "4109", Word},
    {"010A", "Pression rampe carburant (kPa)", "410a", RailPressure},
    {"010B", "Psi collecteur adm. (kPa)", "410b", Byte},
    {"010C", "Régime (tr/mn)", "410c", EngineSpeed},
    {"010D", "Vitesse (km/h)", "410d", Byte},
    {"010E", "Avance à l'allumage (°)", "410e", Advance},
    {"010F", "T° air admis (°C)", "410f", Minus40},
    {"0110", "Débit massique air (g/s)", "4110", AirFlow},
    {"0111", "Ouverture papillon (%)", "4111", Percent},
    {"012C", "Commande EGR (%)", "412c", Percent},
    {"012F", "Niveau d'essence (%)", "412f", Percent},
}};

int ReplyByteA(const QByteArray& reply) { return HexText(reply, 2); }
int ReplyWordH(const QByteArray& reply) { return HexText(reply, 4); }

int DashboardItemOf(const QByteArray& reply)
{
    const QByteArray prefix = reply.left(4);
    for (int i = 0; i < DashboardItemCount; ++i)
        if (prefix == DashboardRows[static_cast<size_t>(i)].prefix) return i;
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
