#include "curves/curve_add.h"

#include <algorithm>

#include "platform/sysutils.h"

SampleFigures FiguresOfSample(float powerCv, float rpm)
{
    SampleFigures f;
    f.power10 = static_cast<float>(vcl::Trunc(vcl::Extended(powerCv) * 10));
    f.torque10 = static_cast<float>(vcl::Trunc(vcl::FDiv(vcl::Extended(f.power10) * 7, rpm * 0.001L)));
    return f;
}

bool TakeMaxima(TCurveStore& store, float power10, float torque10, int rpm)
{
    bool found = false;
    if (power10 > store.CurvePowerMax) {
        found = true;
        store.CurvePowerMax = power10;
        store.CurvePowerMaxRpm = rpm;
        store.CurveTorqueAtPowerMax = torque10;
    }
    if (torque10 > store.CurveTorqueMax) {
        found = true;
        store.CurveTorqueMax = torque10;
        store.CurveTorqueMaxRpm = rpm;
    }
    return found;
}

QString SampleLogLine(float rpm, float power10, float torque10)
{
    return QStringLiteral("R:") + vcl::FloatToStr(rpm) + QStringLiteral(" P:") +
           vcl::FloatToStr(vcl::Extended(power10) * 0.1L) + QStringLiteral(" C:") +
           vcl::FloatToStr(vcl::Extended(torque10) * 0.1L);
}

void WidenCurveRange(TCurveStore& store, const RunRecord* records, int count)
{
    long long highest = 0;
    for (int i = 0; i < count; ++i) highest = std::max(highest, vcl::Trunc(records[i].Rpm));
    if (records[0].Rpm < store.CurveRpmMin) store.CurveRpmMin = records[0].Rpm;
    if (highest > store.CurveRpmMax) store.CurveRpmMax = static_cast<float>(highest);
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
    for (long long rpm = vcl::Trunc(store.CurveRpmMin); rpm < store.CurveRpmMax; rpm += 50) {
        if (!CurveCovers(store, c, rpm)) continue;
        const int r = static_cast<int>(rpm);
        const float p = vcl::Single(read(c, r, true));
        const float t = vcl::Single(read(c, r, false));
        found = TakeMaxima(store, p, t, r) || found;
    }
    return found;
}

QString SelectedVehicleName(const QString& panelText) { return panelText.mid(23, 200); }
