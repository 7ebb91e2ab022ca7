// Cost of adding one curve from a 512-sample run at 20 coefficients, of adding
// one from a 2491-line run that is thinned to the tables, and of the torque fit
// alone.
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
// redraws the axes: the dearest case. The 2491-line run (a 25 s pull recorded
// at 100 Hz) is read whole, checked line by line and thinned to every fifth
// line before the same steps. The fit alone is timed on the 514-line run's points.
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

// A 25 s full-throttle pull recorded at 100 Hz: 2491 lines, 1500 rpm up to
// about 6300, the rate following a torque hump, with noise.
QByteArray LongRunText()
{
    std::mt19937 gen(2);
    std::normal_distribution<double> noise(0, 8);
    QByteArray out;
    double rpm = 1500;
    for (int i = 0; i < 2491; ++i) {
        out += vcl::FloatToStr(static_cast<double>(static_cast<float>(i * 0.01))).toLatin1() + ";" +
               QByteArray::number(std::lround(rpm + noise(gen))) + "\r\n";
        const double u = (rpm - 4200) / 2600;
        rpm += (230 - 55 * u * u + 12 * u * u * u) * 0.86 * 0.01;
    }
    return out;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Times 60 adds from the run file, the first ten left out.
std::vector<double> TimeAdds(TForm1& form, const QString& runFile)
{
    form.Edit28->setText(runFile);
    std::vector<double> adds;
    QElapsedTimer t;
    for (int i = 0; i < 60; ++i) {
        form.Button11Click(nullptr);
        t.start();
        form.btGraphCClick(form.btGraphC);
        adds.push_back(t.nsecsElapsed() / 1e6);
    }
    adds.erase(adds.begin(), adds.begin() + 10);   // warm-up
    return adds;
}

} // namespace

int main(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    vcl::SetDecimalSeparator(QLatin1Char(','));
    QTemporaryDir dir;
    vcl::SetApplicationFolder(dir.path());
    const QString runFile = dir.path() + QStringLiteral("/run.txt");
    const QString longRunFile = dir.path() + QStringLiteral("/long.txt");
    WriteFile(runFile, RunText());
    WriteFile(longRunFile, LongRunText());

    TForm1 form;
    form.edRv3->setText(QStringLiteral("22,5"));
    form.edCyl->setText(QStringLiteral("1600"));
    form.ComputeRoadLoadConstants();
    form.tbLisse->setValue(20);

    const std::vector<double> longAdds = TimeAdds(form, longRunFile);
    const int longPoints = form.Memo3->LineCount();
    const std::vector<double> adds = TimeAdds(form, runFile);
    QElapsedTimer t;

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
    std::printf("one add from the 2491-line run, thinned to %d points: median %.2f ms, p95 %.2f ms (budget 30 ms)\n",
                longPoints, Median(longAdds), Percentile(longAdds, 0.95));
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
