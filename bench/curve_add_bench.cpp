// Cost of adding one curve from a 512-sample run at 20 coefficients, and of
// the torque fit alone.
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target curve_add_bench
//   QT_QPA_PLATFORM=offscreen build/rel/curve_add_bench
//
// The add runs through "Ajouter une courbe"'s handler on the main window: the run
// file (514 lines) is read and loaded, each sample's power and torque computed
// and logged, the fit made with its degree check, the new curve scanned for
// maxima, then every curve, the legend, the statistics and the axes drawn. The
// store is cleared before each add, so every add finds a new maximum and
// redraws the axes: the dearest case. The fit alone is timed on the same points.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "app/main1.h"
#include "curves/curve_fit.h"
#include "curves/curve_store.h"
#include "platform/application.h"
#include "platform/sysutils.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// A full-throttle run of 514 lines, 2200 to 6500 rpm with noise.
QByteArray RunText()
{
    std::mt19937 gen(1);
    std::normal_distribution<double> noise(0, 6);
    QByteArray out;
    for (int i = 0; i < 514; ++i) {
        const double rpm = 2200 + 4300.0 * i / 513;
        const double t = 0.025 * i;
        out += vcl::FloatToStr(t).toLatin1() + ";" + QByteArray::number(std::lround(rpm + noise(gen))) + "\r\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    vcl::SetDecimalSeparator(QLatin1Char(','));
    QTemporaryDir dir;
    vcl::SetApplicationFolder(dir.path());
    const QString runFile = dir.path() + QStringLiteral("/run.txt");
    {
        QFile f(runFile);
        f.open(QIODevice::WriteOnly);
        f.write(RunText());
    }

    InitMainUnitGlobals();
    TForm1 form;
    form.edRv3->setText(QStringLiteral("22,5"));
    form.edCyl->setText(QStringLiteral("1600"));
    form.ComputeRoadLoadConstants();
    form.Edit28->setText(runFile);
    form.tbLisse->setValue(20);

    std::vector<double> adds;
    QElapsedTimer t;
    for (int i = 0; i < 60; ++i) {
        form.Button11Click(nullptr);
        t.start();
        form.btGraphCClick(form.btGraphC);
        adds.push_back(t.nsecsElapsed() / 1e6);
    }
    adds.erase(adds.begin(), adds.begin() + 10);   // warm-up

    // The fit alone, on the points the add handed it.
    const QStringList speeds = form.Memo3->Lines(), torques = form.Memo4->Lines();
    std::vector<double> x, y;
    for (int i = 0; i < speeds.size(); ++i) {
        x.push_back(vcl::StrToInt(speeds[i]));
        y.push_back(vcl::StrToInt(torques[i]) * 0.1);
    }
    std::vector<double> fits;
    double coeffs[20];
    TorqueFitDetail detail;
    for (int i = 0; i < 300; ++i) {
        t.start();
        detail = FitTorqueCoefficients(x.data(), y.data(), static_cast<int>(x.size()), 20, coeffs);
        fits.push_back(t.nsecsElapsed() / 1e6);
    }
    fits.erase(fits.begin(), fits.begin() + 20);

    std::printf("points fitted: %zu, degree kept at 20 coefficients: %d (stored form within %.4f Nm)\n", x.size(),
                detail.degree, detail.storedError);
    std::printf("one add (load, powers, fit, scan, drawing, statistics): median %.2f ms, p95 %.2f ms (budget 30 ms)\n",
                Median(adds), Percentile(adds, 0.95));
    std::printf("fit alone with its degree check: median %.3f ms, p95 %.3f ms (budget 1 ms)\n", Median(fits),
                Percentile(fits, 0.95));
    std::printf("degree kept by count:");
    for (int count = 1; count <= 20; ++count) {
        const TorqueFitDetail d = FitTorqueCoefficients(x.data(), y.data(), static_cast<int>(x.size()), count, coeffs);
        std::printf(" %d:%d", count, d.degree);
    }
    std::printf("\n");
    return 0;
}
