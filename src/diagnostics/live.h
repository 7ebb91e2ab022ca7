#pragma once
// Live read-outs of the diagnostics tab without widgets: power and torque at
// the current load, fuel consumption, acceleration and performance timing.
#include <QString>
#include <optional>

#include "platform/sysutils.h"

// A full-load curve value (tenths of cv or of Nm) at the current load (%):
// trunc(value x load) x 0.001, that is cv or Nm truncated to thousandths.
vcl::Extended LiveCurveReading(vcl::Extended curveTenths, float load);

// Fuel consumption from the polled values and the vehicle's settings.
struct ConsumptionSettings {
    enum class Engine { Diesel, PetrolAirFlow, PetrolManifold };
    Engine engine = Engine::PetrolAirFlow;
    vcl::Extended molD = 150, sto = 16, rhoD = 900;             // diesel
    vcl::Extended molE = 120, rhoE = 700, rempl = 90, cyl = 0;  // petrol
};
struct ConsumptionInputs {
    float stft = 0, maf = 0, tps = 0, map = 0, n = 0, iat = 0;
};
constexpr double ConsumptionFactor = 0.2;
// Litres per hour, rounded to single precision; none when a setting the
// formula divides by (air/fuel ratio, fuel density) is 0.
std::optional<float> LitresPerHour(const ConsumptionSettings& s, const ConsumptionInputs& in);
// Litres per 100 km at speed v (km/h): "oo" when standing still.
QString LitresPer100Text(float litresPerHour, float v);

// The live mode that runs; only one runs at a time.
enum class LiveMode {
    Null,    // none
    Powa,    // power and torque at the current load
    Conso,   // fuel consumption
    Perfs,   // performance timing
};

// State of the live read-outs: the mode that runs, the performance timing and
// the acceleration read-out.
struct LiveData {
    LiveMode RealTimeMode = LiveMode::Null;
    int PrevPerfSpeed = -1;          // speed of the previous vehicle-speed reply, km/h; -1 none
    int PrevAccSpeed = -1;           // speed at the previous acceleration tick, km/h; -1 none
    float MaxAcceleration = 0;       // highest acceleration shown, m/s²
    bool PerfRunning = false;        // a measurement runs
    float PerfDistance = 0;          // distance covered by the running measurement, m
    // Instants of the timing: the last standstill reply while waiting, the
    // reply that started the measurement, the previous reply of the
    // measurement, the reply that ended it.
    vcl::TDateTime PerfZeroTime = 0, PerfStartTime = 0, PerfPrevTime = 0, PerfEndTime = 0;
    // Time of the last vehicle-speed reply of the timing while it waits for its
    // start (0 when none): the reply before a flying start.
    vcl::TDateTime PerfWaitPrevTime = 0;

    // The start state.
    void Reset() { *this = LiveData{}; }
};

// Switches the live mode; leaving the timing abandons a measurement still running.
void SetLiveMode(LiveData& d, LiveMode mode);
// The previous speeds are forgotten (polling switched, speed item unticked).
void ForgetPreviousSpeeds(LiveData& d);

// Acceleration in m/s² between two speeds (km/h) one timer period apart.
float Acceleration(float speedNow, int speedBefore, int intervalMs);
// One tick of the acceleration read-out at the current speed (km/h).
struct AccelerationReading {
    bool shown = false;    // a previous speed existed: the acceleration is shown
    float value = 0;       // m/s²
    bool newMaximum = false;
};
AccelerationReading AccelerationTick(LiveData& d, float speedNow, int intervalMs);
// "Remise à 0": the maximum back to 0, the previous speed of the timing forgotten.
void ResetMaxAcceleration(LiveData& d);

// Performance timing.
struct PerfSettings {
    bool speedMode = true;     // 0-100 or from a speed to another; else a distance
    bool flyingStart = false;  // from a speed to another, or a distance from a speed
    int startSpeed = 1;        // S, km/h
    int endSpeed = 100;        // E, km/h
    int distance = 1000;       // D, m
};
struct PerfOutcome {
    bool started = false;          // this reply started a measurement
    bool finished = false;         // this reply ended it
    bool distanceShown = false;    // PerfDistance changed and is to be shown
    vcl::TDateTime elapsed = 0;    // from the start instant to the end instant
    int resultSpeed = 0;           // km/h shown with the result
};
// One vehicle-speed reply of speed v at time t, with d.PrevPerfSpeed the speed
// of the reply before (the caller sets it to v afterwards).
PerfOutcome PerformanceStep(LiveData& d, const PerfSettings& s, int v, vcl::TDateTime t);
// "7,050s": minutes x 60 + seconds, a comma, three digits of milliseconds.
QString PerfTimeText(vcl::TDateTime elapsed);
