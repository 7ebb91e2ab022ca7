// Cost of "Calculer" on the acceleration diagram with full data, and of one
// frame of the drag race.
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target diagram_bench
//   QT_QPA_PLATFORM=offscreen build/rel/diagram_bench
//
// "Calculer": 1024 rows (800 to 6937 rpm, a power curve peaking at 5500 rpm),
// six gears, "Max" and "Opti" ticked, the window shown on the diagram tab; each
// run is timed from the click to the chart's points pushed to the view and the
// window's repaint done, as the message loop would run it. Budget 50 ms.
//
// Race frame: one simulation step with its labels, car shapes and result lines,
// then the pending messages and repaints, with the race window shown. The clock
// moves on 10 ms at every reading, so every pass of the loop makes a step; the
// time between two readings is one frame. Budget 2 ms (a step every 10 ms).
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/main1.h"
#include "curves/roadload.h"
#include "diagram/anim.h"
#include "platform/application.h"
#include "platform/services.h"

namespace {

// Hands out a time 10 ms later at every reading and notes the real time between readings.
class FrameClock : public vcl::ClockService {
public:
    double Now() override
    {
        if (timer.isValid()) frames.push_back(timer.nsecsElapsed() / 1000.0);
        timer.start();
        now += 0.01 / 86400.0;
        return now;
    }
    double now = 46000.5;
    QElapsedTimer timer;
    std::vector<double> frames;
};

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

double Mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v) s += x;
    return s / v.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Varlim"));
    vcl::SetDecimalSeparator(QLatin1Char(','));
    TForm1 form;
    TForm4 race(form.Diagram);
    form.RoadLoadConstants.rho = 1.18f;
    form.RoadLoadConstants.SCx = 0.63f;
    form.RoadLoadConstants.m = 1150;
    form.RoadLoadConstants.LossFraction = 0.15f;
    form.show();
    vcl::SetTabVisible(form.PageControl1, form.TabSheet9, true);
    form.PageControl1->setCurrentWidget(form.TabSheet9);

    QStringList reg, pow;
    for (int i = 0; i < 1024; ++i) {
        const double rpm = 800 + 6 * i;
        const double x = (rpm - 5500) / 4700;
        reg << QString::number(static_cast<int>(rpm));
        pow << vcl::FloatToStr(std::round((30 + 80 * (1 - x * x)) * 10) / 10);   // cv, 30 to 110
    }
    form.meReg->setPlainText(reg.join('\n') + '\n');
    form.mePow->setPlainText(pow.join('\n') + '\n');
    const char* gears[] = {"7,5", "13,6", "20,1", "27,4", "34,9", "41,2"};
    for (int g = 0; g < 6; ++g) form.DiagramGearEdits()[g]->setText(QString::fromLatin1(gears[g]));
    form.cbMax->setChecked(true);
    vcl::TApplication::ProcessMessages();

    std::vector<double> calc, compute, refresh;
    QElapsedTimer t;
    for (int run = 0; run < 60; ++run) {
        t.start();
        form.Button28Click(form.Button28);
        const double a = t.nsecsElapsed() / 1e6;
        form.Chart1->Refresh();
        const double b = t.nsecsElapsed() / 1e6;
        form.repaint();
        vcl::TApplication::ProcessMessages();
        if (run >= 10) {   // the first runs warm up
            calc.push_back(t.nsecsElapsed() / 1e6);
            compute.push_back(a);
            refresh.push_back(b - a);
        }
    }
    std::printf("Calculer, 1024 rows x 6 gears, chart and repaint included: mean %.2f ms, p99 %.2f ms, max %.2f ms "
                "(%d points on \"Max\"). Budget 50 ms.\n",
                Mean(calc), Percentile(calc, 0.99), *std::max_element(calc.begin(), calc.end()), form.Series8->Count());
    std::printf("  of which the handler %.2f ms, points to the view %.2f ms, repaint %.2f ms (means).\n", Mean(compute),
                Mean(refresh), Mean(calc) - Mean(compute) - Mean(refresh));
    std::fflush(stdout);

    FrameClock clock;
    vcl::SetClock(&clock);
    race.show();
    vcl::TApplication::ProcessMessages();   // the window's first paint is not a frame
    race.cb1000m->setChecked(true);
    form.Button38Click(nullptr);   // the same curve memorised: both cars run
    race.Button1Click(race.Button1);
    vcl::SetClock(nullptr);
    std::vector<double> frames(clock.frames.begin() + 1, clock.frames.end());
    const auto worst = std::max_element(frames.begin(), frames.end()) - frames.begin();
    std::printf("Race frame (step, labels, shapes, result lines, messages and repaint): mean %.1f us, p99 %.1f us, "
                "max %.1f us (step %lld) over %lld steps. Budget 2000 us.\n",
                Mean(frames), Percentile(frames, 0.99), frames[worst], static_cast<long long>(worst) + 1,
                race.StepCount());
    return 0;
}
