/*
 * Turns a run's records into a curve and checks what the curve adds. ComputeCurveSamples works out
 * each sample's power and torque in tenths and moves the maxima. FitCurveSamples fits a torque
 * polynomial to those samples, and CurveOfFit or StoredCurveAdd builds the add that the store
 * takes. ComputeRunAdd runs the same steps against the store's maxima and common range, copying
 * into add what each finished step gives, so an exception leaves a partial add. ScanCurveMaxima
 * then walks a finished curve every 50 rpm to move the maxima further.
 */
#include "curves/curve_add.h"

#include <algorithm>
#include <climits>

#include "curves/curve_fit.h"

#include "platform/sysutils.h"
#include "platform/units.h"

SampleFigures FiguresOfSample(float powerCv, float rpm)
{
    SampleFigures f;
    // Power is truncated to whole tenths of cv: 115.27 cv gives 1152.
    f.power10 = static_cast<float>(vcl::Trunc(vcl::Extended(powerCv) * 10));
    // Torque comes from power10 scaled by units::SampleTorqueRpmPerCv and divided by the speed,
    // both divided by 1000. With the header's 7000, 1152 at 3000 rpm gives trunc(1152 × 7 / 3) =
    // 2688, which is 268.8 Nm.
    f.torque10 = static_cast<float>(vcl::Trunc(vcl::FDiv(vcl::Extended(f.power10) * (units::SampleTorqueRpmPerCv / 1000), rpm * 0.001L)));
    return f;
}

// Both comparisons are strict, so a tie keeps the speed found first. torqueAtPower10 follows the
// power maximum, not the torque one.
bool TakeMaxima(CurveMaxima& m, float power10, float torque10, int rpm)
{
    bool found = false;
    if (power10 > m.power10) {
        found = true;
        m.power10 = power10;
        m.powerRpm = rpm;
        m.torqueAtPower10 = torque10;
    }
    if (torque10 > m.torque10) {
        found = true;
        m.torque10 = torque10;
        m.torqueRpm = rpm;
    }
    return found;
}

void ComputeCurveSamples(const CurveAddInputs& in, CurveAddResult& out)
{
    // The sample count is clamped at 0, so a run of fewer than 3 lines gives no samples. The range
    // is still taken from records[0].
    const RpmRange range = RunCurveRange(in.records, std::max(in.lineCount - 2, 0));
    out.ownRpmMin = range.lo;
    out.ownRpmMax = range.hi;
    // Records run from index 1, so record 0 and the last line are never sampled.
    for (int j = 1; j <= in.lineCount - 2; ++j) {
        const RunRecord& r = in.records[j];
        const float power = RoadLoadPower(r.Rpm, r.RpmRate, in.v1000, in.constants, in.withInertia, in.inertia);
        const SampleFigures f = FiguresOfSample(power, r.Rpm);
        // TakeMaxima sits left of the ||, so it runs for every sample even after newMaximum is
        // already true.
        out.newMaximum = TakeMaxima(out.maxima, f.power10, f.torque10, static_cast<int>(vcl::Trunc(r.Rpm))) ||
                         out.newMaximum;
        // The sample is appended only after its figures and maxima, so one that throws is not
        // kept.
        out.samples.push_back({r.Rpm, f.power10, f.torque10});
    }
    // This is reached only when every sample succeeded.
    out.sampled = true;
}

namespace {

// A whole number the fit can hold as it is; any other figure goes through its
// text, which raises the conversion error.
double FitWhole(vcl::Extended value, const QString& text)
{
    // The range check comes before the int cast, so out-of-range values never reach the cast. 2688
    // passes straight through, while 3000.5 goes through its text.
    if (value >= INT_MIN && value <= INT_MAX && value == static_cast<vcl::Extended>(static_cast<int>(value)))
        return static_cast<int>(value);
    return vcl::StrToInt(text);
}

} // namespace

void FitCurveSamples(CurveAddResult& r, int smoothing)
{
    // The count is capped at CurveCoeffRows, and samples beyond FitPointCapacity are left out of
    // the fit.
    const int count = std::min(smoothing, CurveCoeffRows);
    const int n = std::min(static_cast<int>(r.samples.size()), FitPointCapacity);
    r.fitRpm.assign(static_cast<size_t>(n), 0);
    r.fitTorque.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const CurveSample& s = r.samples[static_cast<size_t>(i)];
        const long long torque = vcl::Trunc(s.torque10);
        // Tenths become Nm here: 2688 gives 268.8.
        r.fitTorque[static_cast<size_t>(i)] = FitWhole(torque, vcl::IntToStr(torque)) * 0.1;
        r.fitRpm[static_cast<size_t>(i)] = FitWhole(s.rpm, vcl::FloatToStr(s.rpm));
    }
    FitTorqueCoefficients(r.fitRpm.data(), r.fitTorque.data(), n, count, r.coefficients);
    // This is the capped count asked for, not the degree kept. The fit writes zeros for the powers
    // above the degree it keeps.
    r.coeffCount = count;
    r.fitted = true;
}

CurveAddResult AddCurveFromRun(const CurveAddInputs& in, const CurveMaxima& start)
{
    CurveAddResult r;
    // The maxima are seeded before sampling, so the samples only move them beyond start.
    r.maxima = start;
    ComputeCurveSamples(in, r);
    FitCurveSamples(r, in.smoothing);
    return r;
}

TorqueCurve CurveOfFit(const CurveAddResult& r)
{
    TorqueCurve t;
    t.coeffCount = r.coeffCount;
    // Every CurveCoeffRows slot is copied, not just coeffCount of them.
    std::copy(r.coefficients, r.coefficients + CurveCoeffRows, t.coefficients);
    t.ownRpmMin = r.ownRpmMin;
    t.ownRpmMax = r.ownRpmMax;
    return t;
}

CurveAdd StoredCurveAdd(const TCurveStore& store, const StoredCurve& stored)
{
    CurveAdd add;
    add.shown = true;
    add.coeffCount = stored.coeffCount;
    add.curve = CurveOfStored(stored);
    add.counted = true;
    // The stored range replaces the range of the curves already shown.
    add.range = RpmRange{add.curve->ownRpmMin, add.curve->ownRpmMax};
    // The maxima come from the store rather than the stored curve; ScanAddedCurve moves them
    // afterwards.
    add.maxima = store.Maxima();
    return add;
}

void ComputeRunAdd(const TCurveStore& store, const CurveAddInputs& in, CurveAdd& add, CurveAddResult& result)
{
    // This is set before anything can throw, so the count survives a failed add.
    add.coeffCount = std::min(in.smoothing, CurveCoeffRows);
    result.maxima = store.Maxima();
    try {
        ComputeCurveSamples(in, result);
    } catch (...) {
        // The maxima of the samples done before the error are kept before the exception goes on.
        add.maxima = result.maxima;
        throw;
    }
    add.maxima = result.maxima;
    // The range is widened only once every sample is done.
    add.range = WidenedRange(store.CommonRange(), {result.ownRpmMin, result.ownRpmMax});
    FitCurveSamples(result, in.smoothing);
    add.curve = CurveOfFit(result);
    add.counted = true;
}

bool ScanAddedCurve(CurveAdd& add, bool sae, float saeFactor)
{
    // The curve, range and maxima must have been set, as StoredCurveAdd or a completed
    // ComputeRunAdd leaves them.
    return ScanCurveMaxima(*add.curve, CurveRange(*add.curve, *add.range), sae, saeFactor, *add.maxima);
}

QString SampleLogLine(float rpm, float power10, float torque10)
{
    return QStringLiteral("R:") + vcl::FloatToStr(rpm) + QStringLiteral(" P:") +
           vcl::FloatToStr(vcl::Extended(power10) * 0.1L) + QStringLiteral(" C:") +
           vcl::FloatToStr(vcl::Extended(torque10) * 0.1L);
}

RpmRange RunCurveRange(const RunRecord* records, int samples)
{
    long long highest = 0;
    // This scans records 0 .. samples-1, starting from 0. With records at 1500.4, 2000 and 2999.7
    // and samples 3, the range is 1500.4 .. 2999.
    for (int i = 0; i < samples; ++i) highest = std::max(highest, vcl::Trunc(records[i].Rpm));
    // records[0] is read even when samples is 0.
    return {records[0].Rpm, static_cast<float>(highest)};
}

RpmRange WidenedRange(const RpmRange& common, const RpmRange& curve)
{
    RpmRange r = common;
    if (curve.lo < r.lo) r.lo = curve.lo;
    if (curve.hi > r.hi) r.hi = curve.hi;
    return r;
}

QString FitSampleProblem(int samples, int wanted)
{
    // The max(wanted, 1) means even a count of 0 needs one sample. For example, 5 samples with a
    // smoothing of 8 gives the message.
    if (samples >= std::max(wanted, 1)) return QString();
    const QString head = QStringLiteral("Pas assez de points dans l'acquisition : %1 pour un lissage de %2. ")
                             .arg(samples)
                             .arg(wanted);
    // Without a sample no lissage helps: only a longer run does.
    if (samples < 1)
        return head + QString::fromUtf8("Une courbe demande au moins un point, soit une acquisition d'au moins "
                                        "3 lignes : veuillez choisir une acquisition plus longue.");
    return head + QStringLiteral("Veuillez réduire le lissage ou choisir une acquisition plus longue.");
}

bool ScanCurveMaxima(const TorqueCurve& curve, const RpmRange& range, bool sae, float saeFactor, CurveMaxima& m)
{
    bool found = false;
    // Speeds go from trunc(lo), with hi excluded: lo 1500.7 and hi 1600 scan 1500 and 1550.
    for (long long rpm = vcl::Trunc(range.lo); rpm < range.hi; rpm += 50) {
        const int r = static_cast<int>(rpm);
        const float p = vcl::Single(CurveValue(curve, r, true, sae, saeFactor));
        const float t = vcl::Single(CurveValue(curve, r, false, sae, saeFactor));
        // The scan runs first, so every step is scanned whatever found already holds.
        found = TakeMaxima(m, p, t, r) || found;
    }
    return found;
}

// Skips the 23-character prefix and keeps at most 200 characters.
QString SelectedVehicleName(const QString& panelText) { return panelText.mid(23, 200); }
