#include "diagram/diagram_calc.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/sysutils.h"
#include "platform/units.h"

using vcl::Extended;

int FindSpeedRow(const DiagramData& d, float speed, int gear)
{
    for (int i = 0; i < DiagramRows; ++i)
        if (d.DiagramSpeedTable[i][gear] >= speed) return i == 0 ? -1 : i + 1;
    return DiagramRows;
}

SpeedRowFinder::SpeedRowFinder(const DiagramData& d, int gear)
{
    float m = d.DiagramSpeedTable[0][gear];
    for (int i = 0; i < DiagramRows; ++i) runningMax_[i] = m = std::max(m, d.DiagramSpeedTable[i][gear]);
}

int SpeedRowFinder::Find(float speed) const
{
    // The first row reaching the speed is the first whose running maximum does.
    const int i = static_cast<int>(std::lower_bound(runningMax_, runningMax_ + DiagramRows, speed) - runningMax_);
    if (i == DiagramRows) return DiagramRows;
    return i == 0 ? -1 : i + 1;
}

DiagramLineFields SplitDiagramLine(const QString& line)
{
    DiagramLineFields out;
    int separators = 0;
    for (QChar ch : line) {
        if (ch == QLatin1Char('.')) ch = vcl::DecimalSeparator();
        if (ch == QLatin1Char(';') || ch == QLatin1Char(' ')) {
            if (++separators == 2) break;
            continue;
        }
        (separators == 0 ? out.reg : out.value) += ch;
    }
    return out;
}

QStringList SplitFileLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty()) return {};
    // A final line break ends the last line; it does not open another.
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t.split(QLatin1Char('\n'));
}

namespace {

// A value stored in single precision; one too large for it raises the overflow.
float Single(Extended x)
{
    const float f = static_cast<float>(vcl::CheckFloat(x));
    vcl::CheckFloat(f);
    return f;
}

// The numbers of a memo's lines, each converted the first time a gear reads it,
// so a bad line stops the computation where it is first met. Engine speeds
// must be positive: a speed of zero or below gives no road speed to divide by.
class LineNumbers {
public:
    enum class Kind { EngineSpeed, Value };
    LineNumbers(const QStringList& lines, int rows, Kind kind)
        : lines_(lines), kind_(kind), values_(static_cast<size_t>(rows)), done_(values_.size()) {}
    Extended operator[](int i)
    {
        const auto k = static_cast<size_t>(i);
        if (!done_[k]) {
            values_[k] = vcl::StrToFloat(i < lines_.size() ? lines_[i] : QString());
            if (kind_ == Kind::EngineSpeed && !(values_[k] > 0))
                throw vcl::Exception(QStringLiteral("régime nul ou négatif"));
            done_[k] = true;
        }
        return values_[k];
    }
private:
    const QStringList& lines_;
    Kind kind_;
    std::vector<Extended> values_;
    std::vector<char> done_;
};

// Runs step for row i; an error met there names the row's line, as the memos
// and the value file they were read from number it ("ligne 5 : ...").
template <class Step> auto AtLine(int i, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (vcl::Exception& e) {
        e.SetMessage(QStringLiteral("ligne %1 : ").arg(i + 1) + e.Message());
        throw;
    }
}

// Drag and rolling resistance of the car at v m/s, as a deceleration in m/s².
Extended Resistance(const DiagramInput& in, float v)
{
    const TRoadLoadConstants& c = in.c;
    const Extended drag = vcl::FDiv(static_cast<Extended>(c.rho) * c.SCx * v * v * 0.5L, c.m);
    return drag + (in.rolling ? static_cast<Extended>(c.f) * c.g : 0.0L);
}

Extended MaxY(const DiagramPoints& points)
{
    if (points.empty()) return 0;
    double m = points.front().y();
    for (const QPointF& p : points) m = std::max(m, p.y());
    return m;
}

} // namespace

int DiagramGearCount(const QStringList& gearTexts)
{
    for (int g = 0; g < DiagramGears && g < gearTexts.size(); ++g)
        if (gearTexts[g] == QLatin1String("0")) return g;
    return DiagramGears;
}

void ComputeDiagram(const DiagramInput& in, DiagramView& view, DiagramData& d)
{
    const int R = static_cast<int>(in.reg.size());
    // The tables hold DiagramRows rows; longer data is refused before anything changes.
    if (R > DiagramRows)
        throw vcl::Exception(QStringLiteral("Trop de valeurs : %1 lignes au plus").arg(DiagramRows));
    const int N = DiagramGearCount(in.gearTexts);

    if (N == 0 || R == 0) {
        // Nothing to compute: no curve, no result, no top speed.
        for (DiagramPoints& s : view.series) s.clear();
        view.res.clear();
        view.pas.clear();
        if (in.max) view.enableButtons = true;
        return;
    }

    DiagramPoints& opti = view.series[6];
    DiagramPoints& maxCurve = view.series[7];
    float shift[DiagramGears] = {};
    Extended pmax = 0;
    const TRoadLoadConstants& c = in.c;
    LineNumbers rpms(in.reg, R, LineNumbers::Kind::EngineSpeed), values(in.pow, R, LineNumbers::Kind::Value);

    // The top gear first: a lower gear's shift rule reads the next gear's values.
    for (int g = N - 1; g >= 0; --g) {
        DiagramPoints& curve = view.series[g];
        curve.clear();
        opti.clear();
        d.DiagramGearSpeeds[g] = Single(vcl::StrToFloat(in.gearTexts[g]));
        shift[g] = 0;
        bool leading = true;
        std::unique_ptr<SpeedRowFinder> next;
        if (g < N - 1) next.reset(new SpeedRowFinder(d, g + 1));
        for (int i = 0; i < R; ++i) {
            const Extended rpm = AtLine(i, [&] { return rpms[i]; });
            const float v = AtLine(i, [&] { return Single(rpm * 0.001L * d.DiagramGearSpeeds[g] * (1.0L / units::KmhPerMsExt)); });
            d.DiagramSpeedTable[i][g] = v;
            const Extended pw = AtLine(i, [&] {
                const Extended x = values[i];
                Extended p = x;  // kW
                if (in.unit == DiagramPowerUnit::Cv) p = x * (1.0L / units::CvPerKw);
                else if (in.unit == DiagramPowerUnit::Nm) p = x / units::TorqueRpmPerCv * rpm * (1.0L / units::CvPerKw);
                return vcl::CheckFloat(p * 1000.0L * (1.0L - c.LossFraction));
            });
            if (pw > pmax) pmax = pw;
            // A standing car has no acceleration from power: the row gives no point.
            if (v == 0) {
                d.DiagramAccelTable[i][g] = 0;
                continue;
            }
            // A zero mass fails every row alike: that error is the vehicle's, not the line's.
            const Extended perMass = vcl::FDiv(pw, c.m);
            const Extended resistance = Resistance(in, v);
            float a = AtLine(i, [&] { return Single(vcl::FDiv(perMass, v) - resistance); });
            d.DiagramAccelTable[i][g] = a;
            if (leading) {
                if (a <= 0) continue;
                leading = false;
            }
            if (in.kmhPerSecond) {
                a = AtLine(i, [&] { return Single(a * units::KmhPerMsExt); });
                d.DiagramAccelTable[i][g] = a;
            }
            const float speed = AtLine(i, [&] { return Single(v * units::KmhPerMsExt); });
            curve.emplace_back(speed, a);

            if (g == N - 1) {
                if (shift[g] == 0) {
                    if (a < 0) shift[g] = speed;
                } else if (a > 0) {
                    shift[g] = 0;
                }
            } else {
                const int k = next->Find(v);
                // Past the rows of this computation, the next gear's last row stands in.
                const float next = k == -1 ? 0.0f : d.DiagramAccelTable[std::min(k, R - 1)][g + 1];
                if (shift[g] == 0) {
                    if (next > a) shift[g] = speed;
                } else if (next < a) {
                    shift[g] = 0;
                }
            }
        }
        if (shift[g] == 0) shift[g] = Single(d.DiagramSpeedTable[R - 1][g] * units::KmhPerMsExt);
    }

    for (int g = N; g < DiagramGears; ++g) view.series[g].clear();
    maxCurve.clear();

    if (in.max) {
        view.enableButtons = true;
        float low = 0;
        for (int g = 0; g < N; ++g) {
            for (int i = 0; i < R; ++i) {
                if (d.DiagramSpeedTable[i][g] == 0) continue;
                const float s = Single(d.DiagramSpeedTable[i][g] * units::KmhPerMsExt);
                if (s < low) continue;
                if (s >= shift[g]) {
                    low = shift[g];
                    break;
                }
                maxCurve.emplace_back(s, d.DiagramAccelTable[i][g]);
                if (i == R - 1) low = shift[g];
            }
        }
    }
    for (int g = 0; g < N; ++g) view.active[g] = !in.max;

    const QString unit = in.kmhPerSecond ? QStringLiteral(" km/h/s") : QStringLiteral("m/s²");
    view.res.clear();
    view.pas.clear();
    for (int k = 1; k <= N; ++k) {
        const Extended best = vcl::Trunc(MaxY(view.series[k - 1]) * 100.0L) * 0.01L;
        view.res << vcl::IntToStr(k) + QStringLiteral("°: ") + vcl::FloatToStr(best) + unit;
        const float s = shift[k - 1];
        const QString rpm = vcl::IntToStr(vcl::Trunc(vcl::FDiv(s, d.DiagramGearSpeeds[k - 1]) * 1000.0L));
        if (k < N) {
            view.pas << vcl::IntToStr(k) + QStringLiteral("->") + vcl::IntToStr(k + 1) + QStringLiteral(" : ") +
                            vcl::IntToStr(vcl::Trunc(s)) + QStringLiteral("km/h (") + rpm + QStringLiteral("rpm)");
        } else {
            view.pas << QStringLiteral("Vmax : ") + vcl::IntToStr(vcl::Trunc(s)) + QStringLiteral("km/h (") + rpm +
                            QStringLiteral("rpm)");
            view.vmax = s;
            view.vmaxWritten = true;
        }
    }

    if (in.opti) {
        const float vmax = shift[N - 1];
        const int lowest = vcl::StrToIntDef(in.optiMinText, 36);
        for (int i = 0; i < 100; ++i) {
            const float v = Single(i * static_cast<Extended>(vmax) * 0.01L / units::KmhPerMsExt);
            // No point at a standstill, where constant power gives no finite acceleration.
            if (v < lowest / units::KmhPerMsExt || v <= 0) continue;
            Extended a = vcl::FDiv(vcl::FDiv(pmax, c.m), v) - Resistance(in, v);
            if (in.kmhPerSecond) a *= units::KmhPerMsExt;
            opti.emplace_back(Single(v * units::KmhPerMsExt), Single(a));
        }
    }
}

// --- overtaking time ----------------------------------------------------------

OvertakingCheck CheckOvertaking(const QString& startText, const QString& targetText, const QString& gearText,
                                const QStringList& gearTexts, const QStringList& reg, OvertakingSetup& setup)
{
    setup.startSpeed = vcl::StrToIntDef(startText, 0);
    setup.targetSpeed = vcl::StrToIntDef(targetText, 1000);
    const int n = DiagramGearCount(gearTexts);
    setup.gear = vcl::StrToIntDef(gearText, 7);
    if (setup.gear > n || setup.gear < 1) return OvertakingCheck::BadGear;
    setup.gearSpeed = static_cast<double>(vcl::StrToFloat(gearTexts[setup.gear - 1]));
    // A bad engine speed names its line, as "Calculer" does.
    const auto lineInt = [&reg](int i) {
        if (reg.isEmpty()) return vcl::StrToInt(QString());
        return AtLine(i, [&] { return vcl::StrToInt(reg[i]); });
    };
    const Extended lowest = lineInt(0) * static_cast<Extended>(setup.gearSpeed) * 0.001L;
    const Extended highest = lineInt(static_cast<int>(reg.size()) - 1) * static_cast<Extended>(setup.gearSpeed) * 0.001L;
    if (setup.startSpeed < lowest || setup.targetSpeed > highest || setup.startSpeed >= setup.targetSpeed)
        return OvertakingCheck::BadSpeeds;
    return OvertakingCheck::Ok;
}

double OvertakingTime(const DiagramData& d, const OvertakingSetup& setup, const QStringList& reg, const QStringList& gearTexts)
{
    const int g = setup.gear - 1;
    const int rows = std::min(static_cast<int>(reg.size()), DiagramRows);
    const double dt = 0.01;
    double v = setup.startSpeed;
    double t = 0;
    int j = 0;
    while (v < setup.targetSpeed && t < 60) {
        const double gearSpeed = static_cast<double>(vcl::StrToFloat(gearTexts[g]));
        const long long n = vcl::Trunc(vcl::FDiv(v * 1000.0, gearSpeed));
        for (int r = j; r < rows; ++r) {
            if (vcl::StrToFloat(reg[r]) >= n) {
                j = r;
                break;
            }
        }
        // The row's own acceleration: the gear's curve leaves out its leading
        // rows, so its point j need not be row j.
        const double a = d.DiagramAccelTable[j][g];
        v = v + a * dt * units::KmhPerMs;
        t = t + dt;
    }
    return t;
}

QString OvertakingCaption(double t)
{
    return vcl::FloatToStr(vcl::Trunc(t * 10.0) * 0.1L) + QStringLiteral("s");
}
