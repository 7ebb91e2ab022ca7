// Cost of one engine-speed reply through the whole reply path while a run is
// recorded with the live redraw on, as the buffer fills to 12000 samples.
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target acq_reply_bench
//   QT_QPA_PLATFORM=offscreen build/rel/acq_reply_bench
//
// Each reply is the raw text of an ELM interface ("41 0C xx xx \r\r>") completed
// by ComPort1RxFlag: data trace, classification, dispatcher pass (gauge, sample,
// redraw of the run view, next request), status line. The clock moves on by
// 1/240 s per reply, the pace of a 38400-baud interface, so the time axis grows
// to 50 s as on the road. The window is shown on the acquisition tab and its
// pending repaints run after every reply, as the message loop would run them;
// the trace memos put their lines on screen every 50 ms of wire time.
// The run is recorded twice: with the trace memos on screen, then with them
// hidden, to show their share of the repaint.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main1.h"
#include "bench_support.h"
#include "platform/application.h"
#include "platform/services.h"

namespace {

struct Figures {
    std::vector<double> pass, paint;
};

Figures Record(TForm1& form, WireClock& clock)
{
    form.edRstart->setText(QStringLiteral("0"));
    form.edRstop->setText(QStringLiteral("0"));
    form.btWrpmClick(nullptr);
    Figures f;
    f.pass.reserve(RunSampleCapacity);
    f.paint.reserve(RunSampleCapacity);
    QElapsedTimer t;
    int i = 0;
    while (form.LinkRecord.RunSampleCount < RunSampleCapacity && form.LinkRecord.RpmViewOn) {
        // A rising engine speed with some noise, 800 to 6800 rpm.
        const int rpm = 800 + (i * 6000) / RunSampleCapacity + (i * 37) % 90;
        char reply[32];
        std::snprintf(reply, sizeof reply, "41 0C %02X %02X \r\r>", (rpm * 4) >> 8, (rpm * 4) & 0xFF);
        form.LinkRecord.ReplyBuffer = QByteArray(reply);
        clock.Tick();
        t.start();
        form.ComPort1RxFlag(nullptr);
        f.pass.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        // The trace memos show their new lines every 50 ms of wire time (12 replies),
        // whatever the real time this loop takes.
        if (i % 12 == 11) {
            form.Memo5->Flush();
            form.meData->Flush();
        }
        vcl::TApplication::ProcessMessages();
        f.paint.push_back(t.nsecsElapsed() / 1000.0);
        ++i;
    }
    return f;
}

void Report(const char* title, const Figures& f)
{
    constexpr std::size_t kBucket = 1000;
    std::printf("\n%s\n", title);
    std::printf("%-16s %11s %11s %11s %11s %11s\n", "samples held", "pass mean", "pass p99", "pass max", "paint mean",
                "total mean");
    for (std::size_t from = 0; from < f.pass.size(); from += kBucket) {
        const std::size_t to = std::min(f.pass.size(), from + kBucket);
        const std::vector<double> pass(f.pass.begin() + from, f.pass.begin() + to);
        double ps = 0, ws = 0;
        for (std::size_t k = from; k < to; ++k) {
            ps += f.pass[k];
            ws += f.paint[k];
        }
        const double n = double(to - from);
        std::printf("%5zu - %5zu   %8.1f us %8.1f us %8.1f us %8.1f us %8.1f us\n", from, to, ps / n,
                    Percentile(pass, 0.99), *std::max_element(pass.begin(), pass.end()), ws / n, (ps + ws) / n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    WireClock clock;

    TForm1 form;
    form.show();
    vcl::SetTabVisible(form.PageControl1, form.TabSheet3, true);
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    vcl::TApplication::ProcessMessages();

    // Online, the view started by "Lancer acquisition", nothing written to a port.
    form.LinkRecord.NoTransmit = true;
    form.LinkRecord.InterfaceIsElm = true;
    form.Button10Click(nullptr);

    const Figures shown = Record(form, clock);
    if (form.LinkRecord.RunSampleCount != RunSampleCapacity) {
        std::printf("recording stopped at %d samples\n", form.LinkRecord.RunSampleCount);
        return 1;
    }
    Report("Trace memos on screen (the tab as the user sees it):", shown);

    form.Memo5->hide();
    form.meData->hide();
    const Figures hidden = Record(form, clock);
    Report("Trace memos hidden (repaint of the acquisition group alone):", hidden);

    const std::size_t n = shown.pass.size();
    const std::vector<double> lastPass(shown.pass.end() - 1000, shown.pass.end());
    double passMean = 0, paintMean = 0;
    for (std::size_t k = n - 1000; k < n; ++k) {
        passMean += shown.pass[k] / 1000;
        paintMean += shown.paint[k] / 1000;
    }
    std::printf("\nAt 11000-12000 samples: reply path %.1f us mean (p99 %.1f us), window repaint %.1f us mean, "
                "total %.1f us per reply. Budget 1000 us.\n",
                passMean, Percentile(lastPass, 0.99), paintMean, passMean + paintMean);
    return 0;
}
