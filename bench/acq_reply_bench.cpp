// Cost of one engine-speed reply through the whole reply path while a run is
// recorded with the live redraw on, as the buffer fills to 12000 samples.
//
//   cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target acq_reply_bench
//   QT_QPA_PLATFORM=offscreen build/rel/acq_reply_bench
//
// Each reply is the raw text of an ELM interface ("41 0C xx xx \r\r>") completed
// by ComPort1RxFlag: data trace, classification, dispatcher pass (gauge, sample,
// redraw of the whole run, next request), status line. The window is shown and
// its pending paints run after every reply, as the message loop would.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/main1.h"
#include "platform/application.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    vcl::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Varlim"));
    vcl::SetDecimalSeparator(QLatin1Char(','));
    InitMainUnitGlobals();

    TForm1 form;
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    vcl::TApplication::ProcessMessages();

    // Online with the view on, armed from 0 rpm, nothing written to a port.
    NoTransmit = true;
    InterfaceIsElm = true;
    ObdOnline = true;
    Connecting = false;
    form.edRstart->setText(QStringLiteral("0"));
    form.edRstop->setText(QStringLiteral("0"));
    RpmViewOn = true;
    AcquisitionArmed = true;
    RunSampleCount = 0;

    constexpr int kBucket = 1000;
    std::vector<double> pass, paint;
    pass.reserve(RunSampleCapacity);
    paint.reserve(RunSampleCapacity);
    QElapsedTimer t;
    int i = 0;
    while (RunSampleCount < RunSampleCapacity && RpmViewOn) {
        // A rising engine speed with some noise, 800 to 6800 rpm.
        const int rpm = 800 + (i * 6000) / RunSampleCapacity + (i * 37) % 90;
        char reply[32];
        std::snprintf(reply, sizeof reply, "41 0C %02X %02X \r\r>", (rpm * 4) >> 8, (rpm * 4) & 0xFF);
        ReplyBuffer = QByteArray(reply);
        t.start();
        form.ComPort1RxFlag(nullptr);
        pass.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        vcl::TApplication::ProcessMessages();
        paint.push_back(t.nsecsElapsed() / 1000.0);
        ++i;
    }
    if (RunSampleCount != RunSampleCapacity) {
        std::printf("recording stopped at %d samples\n", RunSampleCount);
        return 1;
    }

    std::printf("replies: %d, samples recorded: %d\n", i, RunSampleCount);
    std::printf("%-17s %12s %12s %12s %12s\n", "samples held", "pass mean", "pass max", "paint mean", "total mean");
    double worstTotal = 0;
    for (std::size_t from = 0; from < pass.size(); from += kBucket) {
        const std::size_t to = std::min(pass.size(), from + kBucket);
        double ps = 0, pm = 0, ws = 0;
        for (std::size_t k = from; k < to; ++k) {
            ps += pass[k];
            pm = std::max(pm, pass[k]);
            ws += paint[k];
        }
        const double n = double(to - from);
        worstTotal = std::max(worstTotal, (ps + ws) / n);
        std::printf("%6zu - %6zu   %9.1f us %9.1f us %9.1f us %9.1f us\n", from, to, ps / n, pm, ws / n, (ps + ws) / n);
    }
    std::vector<double> last(pass.end() - kBucket, pass.end());
    for (int k = 0; k < kBucket; ++k) last[k] += paint[pass.size() - kBucket + k];
    std::sort(last.begin(), last.end());
    std::printf("last %d replies (11000-12000 samples held), pass + paint: median %.1f us, p99 %.1f us, max %.1f us\n",
                kBucket, last[kBucket / 2], last[kBucket * 99 / 100], last.back());
    std::printf("worst bucket mean: %.1f us per reply (budget 1000 us)\n", worstTotal);
    return 0;
}
