// An hour of the boost graph at the wire's pace: the cost of one point and of
// repainting the visible window as the series grow to about 860,000 points,
// and the memory the points take.
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target boost_graph_bench
//   QT_QPA_PLATFORM=offscreen build/rel/boost_graph_bench [--steps]
//
// The dashboard polls manifold pressure and engine speed in turn with the
// graph mode on ("Afficher"); each reply is the raw text of an ELM interface
// completed by ComPort1RxFlag, so the whole reply path runs: data trace,
// classification, dispatcher, dashboard step with its point on the graph,
// labels, trace memo and the next request. The clock moves on by 1/240 s per
// reply, the pace of a 38400-baud interface: 864,000 replies in the hour, one
// point each. The graph window is on screen and is repainted once per second
// of wire time (the chart hands its view the points of the visible range,
// decimated to about two per pixel column). At the end of the hour the bench
// times single points added directly, window repaints, and points of a second
// pass that land among the old ones (the graph shown again without clearing).
//
// Before the hour, on a cleared graph, it times the repaint after every reply
// of the sequences that used to freeze the window while a new range was laid
// out with the graduation step of the old, narrow one: an idle engine at
// 800 rpm stepping to 5000 rpm (and to 3000 rpm), and one stray 6599 rpm
// point followed by 1200 rpm and a ramp. Budget: 5 ms for the worst repaint.
// Each sequence runs five times; the worst of each reply's least repaint
// over the rounds is judged, so that a moment when another program had the
// processor does not count, while a cost of the chart shows in every round.
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main1.h"
#include "bench_support.h"
#include "diagnostics/graphealt.h"
#include "platform/application.h"
#include "platform/services.h"

namespace {

double Mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v) s += x;
    return s / v.size();
}

// Resident memory of the process in bytes.
long long ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// A manifold-pressure or engine-speed reply of an ELM interface.
QByteArray PressureReply(int kpa)
{
    char text[32];
    std::snprintf(text, sizeof text, "41 0B %02X \r\r>", kpa);
    return QByteArray(text);
}

QByteArray RpmReply(int rpm)
{
    char text[32];
    std::snprintf(text, sizeof text, "41 0C %02X %02X \r\r>", (rpm * 4) >> 8, (rpm * 4) & 0xFF);
    return QByteArray(text);
}

double RepaintUs(TForm3& graph)
{
    QElapsedTimer t;
    t.start();
    graph.Chart1->Refresh();
    graph.repaint();
    return t.nsecsElapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    // "--steps": the steps and stray points only, without the hour.
    const bool stepsOnly = argc > 1 && QByteArray(argv[1]) == "--steps";
    WireClock clock;

    TForm1 form;
    TForm3 graph;
    form.show();
    form.LinkRecord.NoTransmit = true;
    form.LinkRecord.InterfaceIsElm = true;
    form.SetOnline(true);
    form.PageControl1->setCurrentWidget(form.tsDiag);
    form.Button31Click(nullptr);   // graph shown, polling of items 7 and 8, graph mode
    vcl::TApplication::ProcessMessages();

    // The sequences that used to freeze the window, each on a cleared graph,
    // a pressure and an engine speed in turn, the window repainted after
    // every reply.
    struct Sequence {
        const char* name;
        std::vector<int> rpms;
    };
    auto repeat = [](int rpm, int count) { return std::vector<int>(static_cast<size_t>(count), rpm); };
    auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<int> ramp;
    for (int k = 0; k < 1200; ++k) ramp.push_back(1200 + k * 4);   // 10 s up to 6000 rpm
    const Sequence sequences[] = {
        {"idle 800 rpm, then a step to 5000 rpm", join(repeat(800, 1200), repeat(5000, 600))},
        {"idle 800 rpm, then a step to 3000 rpm", join(repeat(800, 1200), repeat(3000, 600))},
        {"a stray 6599 rpm, then 1200 rpm and a ramp", join(join({6599}, repeat(1200, 240)), ramp)},
    };
    constexpr double kStepBudgetUs = 5000;
    constexpr int kRounds = 5;
    bool withinBudget = true;
    std::printf("Steps and stray points on a cleared graph, the window repainted after every reply\n"
                "(%d rounds; \"least\": each reply's least repaint over the rounds, which leaves out the\n"
                "moments another program had the processor; budget %.0f ms for the worst):\n",
                kRounds, kStepBudgetUs / 1000);
    for (const Sequence& seq : sequences) {
        std::vector<double> all, least, atStep;
        for (int round = 0; round < kRounds; ++round) {
            form.Button32Click(nullptr);   // "RAZ"
            std::size_t n = 0;
            for (std::size_t k = 0; k < seq.rpms.size(); ++k) {
                for (const QByteArray& text :
                     {PressureReply(100 + static_cast<int>(k % 50)), RpmReply(seq.rpms[k])}) {
                    form.LinkRecord.ReplyBuffer = text;
                    clock.Tick();
                    form.ComPort1RxFlag(nullptr);
                    const double us = RepaintUs(graph);
                    all.push_back(us);
                    if (round == 0) least.push_back(us);
                    else least[n] = std::min(least[n], us);
                    ++n;
                }
                // The repaint after the first point of a new engine speed.
                if (k > 0 && seq.rpms[k] != seq.rpms[k - 1] && seq.rpms[k - 1] == seq.rpms[0])
                    atStep.push_back(all.back());
            }
        }
        const double worstLeast = *std::max_element(least.begin(), least.end());
        withinBudget = withinBudget && worstLeast <= kStepBudgetUs;
        std::printf("  %s, %zu repaints a round:\n"
                    "    mean %.1f us, p99 %.1f us, worst %.1f us; worst least %.1f us%s;\n"
                    "    repaint after the step %.1f us (the least of the rounds; the most %.1f us)\n",
                    seq.name, least.size(), Mean(all), Percentile(all, 0.99), *std::max_element(all.begin(), all.end()),
                    worstLeast, worstLeast <= kStepBudgetUs ? "" : "  OVER BUDGET",
                    *std::min_element(atStep.begin(), atStep.end()), *std::max_element(atStep.begin(), atStep.end()));
    }
    form.Memo5->Flush();
    form.meData->Flush();
    form.Memo6->Flush();
    form.Button32Click(nullptr);
    std::printf("\n");
    if (stepsOnly) return withinBudget ? 0 : 1;

    constexpr int kPoints = 3600 * 240;
    // The last points of the hour are added alone, to time one point.
    constexpr int kAlone = 10000;
    constexpr int kReplies = kPoints - kAlone;
    // The figures' own storage is touched before the memory is first read.
    std::vector<double> reply(kReplies), repaint(3600);
    reply.clear();
    repaint.clear();
    const long long before = ResidentBytes();
    QElapsedTimer t;
    std::printf("%-10s %12s %12s %12s %14s %14s\n", "minutes", "points", "reply mean", "reply p99", "repaint mean",
                "repaint max");
    std::size_t minuteFrom = 0, repaintFrom = 0;
    for (int i = 0; i < kReplies; ++i) {
        char text[32];
        if (i % 2 == 0) {
            // Manifold pressure 90 to 230 kPa, as throttle and turbo come and go.
            std::snprintf(text, sizeof text, "41 0B %02X \r\r>", 90 + (i / 120) % 140);
        } else {
            const int rpm = 800 + (i / 24) % 5200 + (i * 37) % 60;
            std::snprintf(text, sizeof text, "41 0C %02X %02X \r\r>", (rpm * 4) >> 8, (rpm * 4) & 0xFF);
        }
        form.LinkRecord.ReplyBuffer = QByteArray(text);
        clock.Tick();
        t.start();
        form.ComPort1RxFlag(nullptr);
        reply.push_back(t.nsecsElapsed() / 1000.0);
        if (i % 240 == 239) {
            form.Memo5->Flush();
            form.meData->Flush();
            form.Memo6->Flush();
            repaint.push_back(RepaintUs(graph));
        }
        if (i % (240 * 600) == 240 * 600 - 1) {
            const std::vector<double> r(reply.begin() + static_cast<long>(minuteFrom), reply.end());
            const std::vector<double> p(repaint.begin() + static_cast<long>(repaintFrom), repaint.end());
            std::printf("%3d - %3d  %12d %9.1f us %9.1f us %11.1f us %11.1f us\n", static_cast<int>(minuteFrom / 14400),
                        (i + 1) / 14400, graph.Series1->Count() + graph.Series2->Count(), Mean(r),
                        Percentile(r, 0.99), Mean(p), *std::max_element(p.begin(), p.end()));
            minuteFrom = reply.size();
            repaintFrom = repaint.size();
        }
    }
    // The end of the hour: one point added alone, then the repaint alone (one
    // more point each time, so that the view has something new to show).
    std::vector<double> add, paint;
    for (int k = 0; k < kAlone; ++k) {
        clock.Tick();
        t.start();
        graph.AddBoostGraphPoint(k % 2 ? 3000.0f : 150.0f, k % 2 == 1);
        add.push_back(t.nsecsElapsed() / 1000.0);
    }
    const long long after = ResidentBytes();
    const int points = graph.Series1->Count() + graph.Series2->Count();
    if (points != kPoints) {
        std::printf("the graph holds %d points instead of %d\n", points, kPoints);
        return 1;
    }
    for (int k = 0; k < 200; ++k) {
        graph.Series1->AddXY(graph.Series1->XValue(graph.Series1->Count() - 1) + 0.001, 3000);
        paint.push_back(RepaintUs(graph));
    }
    // Past the hour, or "Afficher" again without "RAZ": new points start from
    // X = 0 again and land among the old ones.
    form.Button31Click(nullptr);
    std::vector<double> insert;
    for (int k = 0; k < 5000; ++k) {
        clock.Tick();
        t.start();
        graph.AddBoostGraphPoint(k % 2 ? 3000.0f : 150.0f, k % 2 == 1);
        insert.push_back(t.nsecsElapsed() / 1000.0);
    }

    std::printf("\nAt the end of the hour (%d points):\n", points);
    std::printf("  repaints during the last 10 minutes: %.1f us mean, p99 %.1f us\n",
                Mean(std::vector<double>(repaint.end() - 600, repaint.end())),
                Percentile(std::vector<double>(repaint.end() - 600, repaint.end()), 0.99));
    std::printf("  reply path, last 1000 replies: %.1f us mean\n",
                Mean(std::vector<double>(reply.end() - 1000, reply.end())));
    std::printf("  adding one point: %.2f us mean, p99 %.2f us, max %.1f us\n", Mean(add), Percentile(add, 0.99),
                *std::max_element(add.begin(), add.end()));
    std::printf("  repainting the visible window: %.1f us mean, p99 %.1f us, max %.1f us (%d + %d points in the view)\n",
                Mean(paint), Percentile(paint, 0.99), *std::max_element(paint.begin(), paint.end()),
                graph.Series1->ViewPointCount(), graph.Series2->ViewPointCount());
    std::printf("  a point among the old ones (second pass): %.1f us mean, max %.1f us\n", Mean(insert),
                *std::max_element(insert.begin(), insert.end()));
    std::printf("  memory: %.1f MB more resident for %d points, %.1f bytes per point (points kept as two doubles, 16 bytes)\n",
                (after - before) / 1e6, points, double(after - before) / points);
    if (!withinBudget) {
        std::printf("a repaint after a step or a stray point took more than %.0f ms\n", kStepBudgetUs / 1000);
        return 1;
    }
    return 0;
}
