#include "curves/curve_add.h"

#include <algorithm>
#include <climits>

#include "curves/curve_fit.h"

#include "platform/sysutils.h"
#include "platform/units.h"

SampleFigures FiguresOfSample(float powerCv, float rpm)
{
    SampleFigures f;
    f.power10 = static_cast<float>(vcl::Trunc(vcl::Extended(powerCv) * 10));
    f.torque10 = static_cast<float>(vcl::Trunc(vcl::FDiv(vcl::Extended(f.power10) * (units::SampleTorqueRpmPerCv / 1000), rpm * 0.001L)));
    return f;
}

CurveMaxima MaximaOf(const TCurveStore& store)
{
    CurveMaxima m;
    m.power10 = store.CurvePowerMax;
    m.powerRpm = store.CurvePowerMaxRpm;
    m.torqueAtPower10 = store.CurveTorqueAtPowerMax;
    m.torque10 = store.CurveTorqueMax;
    m.torqueRpm = store.CurveTorqueMaxRpm;
    return m;
}

void StoreMaxima(TCurveStore& store, const CurveMaxima& m)
{
    store.CurvePowerMax = m.power10;
    store.CurvePowerMaxRpm = m.powerRpm;
    store.CurveTorqueAtPowerMax = m.torqueAtPower10;
    store.CurveTorqueMax = m.torque10;
    store.CurveTorqueMaxRpm = m.torqueRpm;
}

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

bool TakeMaxima(TCurveStore& store, float power10, float torque10, int rpm)
{
    CurveMaxima m = MaximaOf(store);
    const bool found = TakeMaxima(m, power10, torque10, rpm);
    StoreMaxima(store, m);
    return found;
}

void ComputeCurveSamples(const CurveAddInputs& in, CurveAddResult& out)
{
    const RpmRange range = RunCurveRange(in.records, std::max(in.lineCount - 2, 0));
    out.ownRpmMin = range.lo;
    out.ownRpmMax = range.hi;
    for (int j = 1; j <= in.lineCount - 2; ++j) {
        const RunRecord& r = in.records[j];
        const float power = RoadLoadPower(r.Rpm, r.RpmRate, in.v1000, in.constants, in.withInertia, in.inertia);
        const SampleFigures f = FiguresOfSample(power, r.Rpm);
        out.newMaximum = TakeMaxima(out.maxima, f.power10, f.torque10, static_cast<int>(vcl::Trunc(r.Rpm))) ||
                         out.newMaximum;
        out.samples.push_back({r.Rpm, f.power10, f.torque10});
    }
}

namespace {

// A whole number the fit can hold as it is; any other figure goes through its
// text, which raises the conversion error.
double FitWhole(vcl::Extended value, const QString& text)
{
    if (value >= INT_MIN && value <= INT_MAX && value == static_cast<vcl::Extended>(static_cast<int>(value)))
        return static_cast<int>(value);
    return vcl::StrToInt(text);
}

} // namespace

void FitCurveSamples(CurveAddResult& r, int smoothing)
{
    const int count = std::min(smoothing, CurveCoeffRows);
    const int n = std::min(static_cast<int>(r.samples.size()), FitPointCapacity);
    r.fitRpm.assign(static_cast<size_t>(n), 0);
    r.fitTorque.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const CurveSample& s = r.samples[static_cast<size_t>(i)];
        const long long torque = vcl::Trunc(s.torque10);
        r.fitTorque[static_cast<size_t>(i)] = FitWhole(torque, vcl::IntToStr(torque)) * 0.1;
        r.fitRpm[static_cast<size_t>(i)] = FitWhole(s.rpm, vcl::FloatToStr(s.rpm));
    }
    FitTorqueCoefficients(r.fitRpm.data(), r.fitTorque.data(), n, count, r.coefficients);
    r.coeffCount = count;
    r.fitted = true;
}

CurveAddResult AddCurveFromRun(const CurveAddInputs& in, const CurveMaxima& start)
{
    CurveAddResult r;
    r.maxima = start;
    ComputeCurveSamples(in, r);
    FitCurveSamples(r, in.smoothing);
    return r;
}

void StoreCurveFit(TCurveStore& store, int c, const CurveAddResult& r)
{
    store.CoeffCount = r.coeffCount;
    store.CurveCoeffCounts[c] = r.coeffCount;
    if (!r.samples.empty()) {
        store.CurveOwnRpmMin[c] = r.ownRpmMin;
        store.CurveOwnRpmMax[c] = r.ownRpmMax;
    }
    for (int i = 0; i < r.coeffCount; ++i) store.CurveCoefficients[i][c] = r.coefficients[i];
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
    for (int i = 0; i < samples; ++i) highest = std::max(highest, vcl::Trunc(records[i].Rpm));
    return {records[0].Rpm, static_cast<float>(highest)};
}

void WidenCurveRange(TCurveStore& store, const RpmRange& range)
{
    if (range.lo < store.CurveRpmMin) store.CurveRpmMin = range.lo;
    if (range.hi > store.CurveRpmMax) store.CurveRpmMax = range.hi;
}

QString FitSampleProblem(int samples, int wanted)
{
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

bool ScanCurveMaxima(TCurveStore& store, const CurveReader& read, int c)
{
    bool found = false;
    const RpmRange range = CurveRange(store, c);
    for (long long rpm = vcl::Trunc(range.lo); rpm < range.hi; rpm += 50) {
        const int r = static_cast<int>(rpm);
        const float p = vcl::Single(read(c, r, true));
        const float t = vcl::Single(read(c, r, false));
        found = TakeMaxima(store, p, t, r) || found;
    }
    return found;
}

QString SelectedVehicleName(const QString& panelText) { return panelText.mid(23, 200); }
