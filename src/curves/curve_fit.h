#pragma once
// The torque polynomial of a curve: the least-squares fit to a run's points and
// its evaluation in the stored form (raw-rpm powers, highest first).

constexpr int FitPointCapacity = 512;   // points one fit takes, at most

struct TorqueFitDetail {
    int degree = -1;            // degree kept, -1 for none
    int maxDegree = -1;         // highest degree below the count that the points allow
    double storedError = 0;     // Nm, stored form against the well-conditioned curve, at the degree kept
};

// Fits count coefficients (0..20) to the n points (x rpm, y Nm) and writes them
// to coeffs[0..count-1], coeffs[i] being the coefficient of rpm^(count-1-i).
// The fit is solved in a well-conditioned basis (Chebyshev polynomials of the
// speed scaled to the points' range) and converted to raw-rpm powers rounded
// to the 15 significant digits the vehicle file keeps. Raw powers lose accuracy
// fast at high degrees, so the degree kept is the highest one whose stored form
// reproduces the well-conditioned curve within 0.01 Nm over the points' rpm
// range; the powers above it get 0. Fewer distinct speeds than coefficients
// lower the degree too. No point gives a zero curve.
TorqueFitDetail FitTorqueCoefficients(const double* x, const double* y, int n, int count, double* coeffs);

// A coefficient as the vehicle file gives it back: written with 15 significant
// digits and read again.
double AsStoredCoefficient(double v);

// Torque in Nm of count raw-rpm coefficients (coeffs[i * stride] for row i) at
// a whole engine speed, summed in double precision, highest power first, the
// powers taken with pow: the one way every curve is read.
double RawTorque(const double* coeffs, int stride, int count, int rpm);
