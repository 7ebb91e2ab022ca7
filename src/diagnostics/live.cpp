/*
 * Computes the live read-outs from polled values and settings, without widgets. The only state
 * kept is in LiveData: the live mode, previous speeds, the acceleration maximum and the timing
 * instants. The form handlers call these functions on each reply or timer tick.
 */
#include "diagnostics/live.h"

#include "platform/units.h"

using vcl::Extended;

// Example: 1234 tenths at 50 % load gives trunc(61700) x 0.001 = 61.7.
Extended LiveCurveReading(Extended curveTenths, float load)
{
    return vcl::Trunc(curveTenths * load) * static_cast<Extended>(0.001L);
}

std::optional<float> LitresPerHour(const ConsumptionSettings& s, const ConsumptionInputs& in)
{
    // The constant divisors are multiplications by their reciprocals.
    static const Extended per29 = 1 / 29.0L, per14_6 = 1 / 14.6L, per60 = 1 / 60.0L;
    const Extended k = static_cast<Extended>(ConsumptionFactor);
    // The short-term trim scales the result. Example: a trim of -5 % gives 0.95.
    const Extended trim = 1 + in.stft * 0.01L;
    Extended q = 0;
    switch (s.engine) {
    case ConsumptionSettings::Engine::Diesel:
        // Each guard tests the settings that its formula divides by.
        if (s.sto == 0 || s.rhoD == 0) return std::nullopt;
        q = s.molD * in.maf * per29 / s.sto * in.tps * 0.01L * trim * 3600 * k / s.rhoD;
        break;
    case ConsumptionSettings::Engine::PetrolAirFlow:
        if (s.rhoE == 0) return std::nullopt;
        q = s.molE * in.maf * per29 * per14_6 * trim * 3600 * k / s.rhoE;
        break;
    case ConsumptionSettings::Engine::PetrolManifold: {
        if (s.rhoE == 0) return std::nullopt;
        // The manifold formula works in the form of the ideal gas law: pressure times engine
        // speed, divided by the absolute intake temperature times 8.314.
        const Extended moles = vcl::FDiv(s.molE * (in.map * static_cast<Extended>(in.n) * per60),
                                         (in.iat + 273.0L) * 8.314L);
        q = s.rempl * moles * 0.01L * s.cyl * 0.0005L * per14_6 * trim * 3600 * k / s.rhoE;
        break;
    }
    }
    return static_cast<float>(vcl::CheckFloat(q));
}

// Example: 8 L/h at 80 km/h gives 10. Any speed of 0 or below gives "oo".
QString LitresPer100Text(float litresPerHour, float v)
{
    if (v > 0) return vcl::FloatToStr(litresPerHour * static_cast<Extended>(100) / v);
    return QStringLiteral("oo");
}

void SetLiveMode(LiveData& d, LiveMode mode)
{
    // Only a running measurement is cancelled; the timing instants are kept.
    if (d.RealTimeMode == LiveMode::Perfs && mode != LiveMode::Perfs) d.PerfRunning = false;
    d.RealTimeMode = mode;
}

void ForgetPreviousSpeeds(LiveData& d)
{
    d.PrevAccSpeed = -1;
    d.PrevPerfSpeed = -1;
}

float Acceleration(float speedNow, int speedBefore, int intervalMs)
{
    // The speed difference per second is divided by units::KmhPerMsExt to give m/s².
    return static_cast<float>(vcl::FDiv(speedNow - speedBefore, intervalMs * 0.001L) / units::KmhPerMsExt);
}

AccelerationReading AccelerationTick(LiveData& d, float speedNow, int intervalMs)
{
    AccelerationReading r;
    // The first tick after the speeds are forgotten only records the speed, which is stored
    // truncated.
    if (d.PrevAccSpeed != -1) {
        r.shown = true;
        r.value = Acceleration(speedNow, d.PrevAccSpeed, intervalMs);
        if (d.MaxAcceleration < r.value) {
            d.MaxAcceleration = r.value;
            r.newMaximum = true;
        }
    }
    d.PrevAccSpeed = static_cast<int>(vcl::Trunc(speedNow));
    return r;
}

void ResetMaxAcceleration(LiveData& d)
{
    d.MaxAcceleration = 0;
    d.PrevPerfSpeed = -1;
}

// Hours are ignored. Example: 7.05 s gives m 0, s 7, ms 50, which becomes "7,050s".
QString PerfTimeText(vcl::TDateTime elapsed)
{
    unsigned short h, m, s, ms;
    vcl::DecodeTime(elapsed, h, m, s, ms);
    return QString::number(m * 60 + s) + QLatin1Char(',') + QString::number(ms).rightJustified(3, QLatin1Char('0')) +
           QLatin1Char('s');
}

// PerformanceStep has two phases, waiting and running. While waiting, it records instants and
// watches for the start crossing. While running, it ends on the end speed in speed mode, or on the
// distance covered otherwise.
PerfOutcome PerformanceStep(LiveData& d, const PerfSettings& s, int v, vcl::TDateTime t)
{
    PerfOutcome out;
    // Start instant: the midpoint between the reply before the start crossing
    // and the start reply; the start reply itself when there was none before.
    auto startInstant = [&] {
        const vcl::TDateTime before = s.flyingStart ? d.PerfWaitPrevTime : d.PerfZeroTime;
        // Example: a last standstill at 10.0 s and a start reply at 10.4 s give a start instant of
        // 10.2 s.
        return before != 0 ? (before + d.PerfStartTime) / 2 : d.PerfStartTime;
    };
    auto finish = [&](int speed) {
        d.PerfEndTime = t;
        d.PerfRunning = false;
        // The end instant is the midpoint of the previous reply and this one. Example: 12.0 s and
        // 12.4 s give 12.2 s.
        const vcl::TDateTime end = (d.PerfPrevTime + d.PerfEndTime) / 2;
        out.finished = true;
        out.elapsed = end - startInstant();
        out.resultSpeed = speed;
    };

    if (!d.PerfRunning) {
        d.PerfDistance = 0;
        // A nonzero speed with no reply before it counts as -1. It cannot start a measurement, and
        // it is recorded as a standstill.
        if (d.PrevPerfSpeed == -1 && v != 0) v = -1;
        // A measurement starts on the crossing: the speed before is below S and this one is at
        // least S. Example with S 1: 0 then 3.
        if (d.PrevPerfSpeed < s.startSpeed && v >= s.startSpeed) {
            // Without a previous reply there is no instant before the crossing.
            if (d.PrevPerfSpeed == -1) d.PerfWaitPrevTime = 0;
            d.PerfStartTime = t;
            d.PerfRunning = true;
            out.started = true;
        }
        if (v <= 0) d.PerfZeroTime = t;
        // PerfWaitPrevTime is not updated by the starting reply, so it keeps the reply before the
        // crossing.
        if (!d.PerfRunning) d.PerfWaitPrevTime = t;
    } else if (s.speedMode) {
        if (v >= s.endSpeed) {
            // A reply exactly at the end speed sets the end instant to its own time instead of a
            // midpoint.
            if (v == s.endSpeed) d.PerfPrevTime = t;
            finish(s.endSpeed);
        }
    } else {
        const Extended dt = vcl::SecondsWithinHour(t - d.PerfPrevTime);
        // Distance grows by trapezoids: seconds times the mean km/h divided by 3.6. Example: 0.5 s
        // from 50 to 58 km/h gives 0.5 x 108 / 7.2 = 7.5 m.
        d.PerfDistance = static_cast<float>(d.PerfDistance + dt * (d.PrevPerfSpeed + v) / 7.2L);
        out.distanceShown = true;
        if (d.PerfDistance >= s.distance) finish((d.PrevPerfSpeed + v) / 2);
    }
    // The update comes after the end checks, so finish still sees the previous reply's time.
    if (d.PerfRunning) d.PerfPrevTime = t;
    return out;
}
