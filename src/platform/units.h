#pragma once
// Unit factors used by the calculations. Each keeps the type of the figure it
// replaced (double or long double), so every result stays the same to the bit.

namespace units {

// km/h in one m/s.
constexpr double KmhPerMs = 3.6;
constexpr long double KmhPerMsExt = 3.6L;

// cv in one kW, and tenths of cv in one kW (curve maxima are held in tenths).
constexpr long double CvPerKw = 1.36L;
constexpr long double CvTenthsPerKw = 13.6L;

// kW in one cv.
constexpr double KwPerCv = 0.7355;
constexpr float KwPerCvSingle = 0.7355f;

// P[cv] = T[Nm] x rpm / factor. A fitted curve and the diagram turn torque
// into power with 7021; a run sample's power is turned into torque with 7000,
// its own rounding. Torque to power and back is therefore not an identity;
// both factors stay as they are, since stored curves and figures depend on them.
constexpr long double TorqueRpmPerCv = 7021.0L;
constexpr long double SampleTorqueRpmPerCv = 7000.0L;

} // namespace units
