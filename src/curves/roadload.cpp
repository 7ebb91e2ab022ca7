/*
 * Converts the profile edit texts into road-load constants, computes the engine power a run sample
 * needs from them, and turns one load term into plot scales and a mouse read-out.
 * ComputeRoadLoadConstants fills the struct in a fixed order: rho before K1, and m before K2 and
 * K3. Each text is converted at its own step, so an error stops the fill partway. RoadLoadPower
 * and the term functions only read the constants.
 */
#include "curves/roadload.h"

#include <cmath>

#include "platform/sysutils.h"
#include "platform/units.h"

namespace {

using vcl::Extended;

using vcl::Single;

Extended Num(const QString& text) { return vcl::StrToFloat(text); }

Extended IntPow(Extended x, int n)
{
    Extended r = 1;
    // A zero exponent returns 1; the loop is exact for the small whole exponents used here.
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

constexpr double kInv36 = 1.0 / units::KmhPerMs;      // in double precision
constexpr double kCvPerKw = 1.0 / units::KwPerCv;
// Pins the double values of both factors, so a change in units shows up at compile time.
static_assert(kInv36 == 0.2777777777777778 && kCvPerKw == 1.3596193065941535);
constexpr double kPi = 3.141592653589793;

} // namespace

void ComputeRoadLoadConstants(const RoadLoadInputs& in, TRoadLoadConstants& c)
{
    const Extended base = kInv36;
    {
        const Extended pressure = Num(in.altitude);
        const Extended temp = Num(in.temp);
        // Example: 1013 mbar at 20 degrees gives 1013 × 2.9 / 8.314 / 293 ≈ 1.206. A temperature
        // of -273 raises the floating-point error inside FDiv.
        c.rho = Single(vcl::FDiv(pressure * 2.9L * (1.0L / 8.314L), temp + 273));
    }
    c.SCx = Single(Num(in.scx));
    {
        const Extended masse = Num(in.masse);
        c.m = Single(masse + Num(in.smasse));
    }
    c.f = Single(Num(in.f));
    // With the defaults rho 1.2 and SCx 0.63: 0.5 × 1.2 × 0.63 × (1/3.6)^3 ≈ 0.0081 W per
    // (km/h)^3.
    c.K1 = Single(IntPow(base, 3) * (Extended(c.rho) * c.SCx) * 0.5L);
    c.K2 = Single(Extended(c.m) * c.g * c.f * base);
    c.K3 = Single(IntPow(base, 2) * c.m);
    c.LossFraction = Single(Num(in.pt) * 0.01L);
    {
        const Extended temp = Num(in.temp);
        const Extended root = vcl::CheckFloat(std::sqrt((temp + 273) * (1.0L / 298)));
        const Extended pressure = Num(in.altitude);
        const Extended vapour = Num(in.humidite);
        // Example: at 25 degrees the root is 1; with 1013 and 10 mbar, 1168.2 / 1003 − 0.18 ≈
        // 0.985.
        c.SaeFactor = Single(root * vcl::FDiv(1168.2L, pressure - vapour) - 0.18L);
    }
}

QString RoadLoadK1Caption(const TRoadLoadConstants& c)
{
    return QStringLiteral("= ") + vcl::FloatToStr(c.K1) + QStringLiteral(" W/(km/h)^3");
}
QString RoadLoadK2Caption(const TRoadLoadConstants& c)
{
    return QStringLiteral("= ") + vcl::FloatToStr(c.K2) + QStringLiteral(" W/(km/h)");
}
QString RoadLoadK3Caption(const TRoadLoadConstants& c)
{
    return QStringLiteral("= ") + vcl::FloatToStr(c.K3) + QStringLiteral(" W/(km²/h^3)");
}
QString RoadLoadSaeCaption(const TRoadLoadConstants& c) { return vcl::FloatToStr(c.SaeFactor); }

float SpeedFromRpm(float x, float V1000) { return Single(Extended(V1000) * x * 0.001L); }

float RoadLoadPower(float rpm, float rpmRate, float V1000, const TRoadLoadConstants& c, bool withInertia,
                    const InertiaInputs& in)
{
    const float v = SpeedFromRpm(rpm, V1000);
    const float a = SpeedFromRpm(rpmRate, V1000);
    // The cube is taken in double from the float speed; the sum is then taken in Extended.
    const double v3 = double(v) * v * v;
    const Extended road = Extended(c.K1) * v3 + Extended(c.K2) * v + Extended(c.K3) * v * a;
    // Watts times 0.001 gives kW, and kCvPerKw turns that into cv. Dividing by 1 − losses gives
    // the power at the engine: with 15 % losses, 10 cv at the wheels needs about 11.76 cv.
    float p = Single(vcl::FDiv(road * kCvPerKw * 0.001L, 1 - Extended(c.LossFraction)));
    if (withInertia) {
        const Extended inv60 = 1.0L / 60;
        // rpm and rpm/s are turned into rad/s and rad/s² by the factor 2π/60.
        const float alpha = Single(inv60 * rpmRate * 2 * kPi);
        const float omega = Single(inv60 * rpm * 2 * kPi);
        const float it = Single(Num(in.inertieT));
        const Extended radius = Num(in.circ) * 0.5L * (1.0L / kPi);
        const float iw = Single(Num(in.inertieR) * 4 * (radius * radius));
        const Extended circ = Num(in.circ);
        const Extended wheel = vcl::FDiv(Extended(iw) * a * v, circ * circ);
        const Extended engine = Extended(alpha) * omega * it;
        p = Single(p + (wheel + engine) * kCvPerKw * 0.001L * c.LossFraction);
    }
    return p;
}

TermPlotScale MakeTermScale(RoadLoadTerm term, const QString& vmaxText, int width, int height, const TRoadLoadConstants& c)
{
    TermPlotScale s;
    switch (term) {
    case RoadLoadTerm::Aero: s.K = c.K1; s.n = 3; s.unit = QStringLiteral("kW"); break;
    case RoadLoadTerm::Frot: s.K = c.K2; s.n = 1; s.unit = QStringLiteral("kW"); break;
    // Half of K3 times v² gives the kinetic energy in joules, so this term uses n = 2 and kJ.
    case RoadLoadTerm::Ec: s.K = Single(Extended(c.K3) * 0.5L); s.n = 2; s.unit = QStringLiteral("kJ"); break;
    case RoadLoadTerm::None: break;
    }
    const Extended vmax = Num(vmaxText);
    // Example: vmax 100 over 500 pixels gives sx = 0.2 km/h per pixel.
    s.sx = Single(vcl::FDiv(vmax, width));
    s.sy = Single(vcl::FDiv(height, IntPow(vmax, s.n) * s.K));
    return s;
}

QString TermReadout(const TermPlotScale& s, const QString& xText, const QString& unitText)
{
    const int x = vcl::StrToIntDef(xText, 0);
    // Example: x 250 with sx 0.2 gives 50 km/h. For the aero term with K1 ≈ 0.0081, 50^3 × K1 ≈
    // 1012 W, and the integer division shows 1.
    const long long value = vcl::Trunc(IntPow(Extended(x) * s.sx, s.n) * s.K);
    const long long speed = vcl::Trunc(Extended(x) * s.sx);
    return QStringLiteral("Vitesse : ") + vcl::IntToStr(speed) + QStringLiteral("km/h ; P/En : ") +
           vcl::IntToStr(value / 1000) + unitText;
}
