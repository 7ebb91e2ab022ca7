#include "acquisition/run_view.h"

#include "platform/sysutils.h"

float RunSampleTime(vcl::TDateTime elapsed)
{
    unsigned short h, m, s, ms;
    vcl::DecodeTime(elapsed, h, m, s, ms);
    const vcl::Extended t = m * 60 + s + ms * static_cast<vcl::Extended>(0.001);
    return static_cast<float>(t);
}

int RunTimeSpan(const RunSample* samples, int count)
{
    const float last = count > 0 ? samples[count - 1].Time : 0.0f;
    return static_cast<int>(vcl::Trunc(static_cast<vcl::Extended>(last) + 1));
}

float RunPixelsPerSecond(int width, const RunSample* samples, int count)
{
    return static_cast<float>(vcl::FDiv(width - 30, RunTimeSpan(samples, count)));
}

void DrawRunGraph(vcl::TCanvas& c, int W, int H, int gaugeMax, const RunSample* samples, int count)
{
    const int top = gaugeMax * 10;
    const float yScale = static_cast<float>(vcl::FDiv(H - 20, top));
    const vcl::Extended axisY = H - 20;

    c.penColor = vcl::ColorFromBgr(0);
    c.brushColor = Qt::white;
    c.Rectangle(-1, -1, W + 1, H + 1);

    c.MoveTo(30, 0);
    c.LineTo(30, H - 20);
    c.LineTo(W, H - 20);

    for (int i = 1; i < gaugeMax / 100; ++i) {
        const vcl::Extended rpm = static_cast<vcl::Extended>(i) * 1000;
        const int y = static_cast<int>(vcl::Trunc(axisY - rpm * yScale));
        c.MoveTo(27, y);
        c.LineTo(30, y);
        c.TextOut(1, static_cast<int>(vcl::Trunc(axisY - rpm * yScale - 7)), vcl::IntToStr(i * 1000));
    }

    const int span = RunTimeSpan(samples, count);
    const float xScale = static_cast<float>(vcl::FDiv(W - 30, span));
    for (int s = 0; s < span; ++s) {
        const int x = static_cast<int>(vcl::Trunc(s * static_cast<vcl::Extended>(xScale) + 30));
        c.MoveTo(x, H - 20);
        c.LineTo(x, H - 17);
        c.TextOut(static_cast<int>(vcl::Trunc(s * static_cast<vcl::Extended>(xScale) + 27)), H - 15, vcl::IntToStr(s));
    }

    c.penColor = vcl::ColorFromBgr(255);
    if (count > 0) {
        auto px = [&](const RunSample& r) {
            return static_cast<int>(vcl::Trunc(static_cast<vcl::Extended>(r.Time) * xScale + 30));
        };
        auto py = [&](const RunSample& r) {
            return static_cast<int>(vcl::Trunc(axisY - static_cast<vcl::Extended>(r.Rpm) * yScale));
        };
        c.MoveTo(px(samples[0]), py(samples[0]));
        for (int i = 0; i < count; ++i) {
            const int x = px(samples[i]);
            const int y = py(samples[i]);
            // A line to the pen's own position draws nothing: skip the call.
            if (x != c.PenX() || y != c.PenY()) c.LineTo(x, y);
        }
    }
    c.penColor = vcl::ColorFromBgr(0);
}

QByteArray RunFileText(const RunSample* samples, int count, float selStart, float selEnd)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const RunSample& r = samples[i];
        if (selStart <= r.Time && r.Time <= selEnd) {
            const double t = static_cast<double>(r.Time) - static_cast<double>(selStart);
            out += vcl::FloatToStr(t).toLatin1();
            out += ';';
            out += vcl::FloatToStr(r.Rpm).toLatin1();
            out += "\r\n";
        }
    }
    return out;
}

QString SelectionText(float selStart, float selEnd)
{
    auto cut = [](float v) {
        return vcl::FloatToStr(vcl::Trunc(1000 * static_cast<vcl::Extended>(v)) * static_cast<vcl::Extended>(0.001));
    };
    return cut(selStart) + QStringLiteral("s -> ") + cut(selEnd) + QStringLiteral("s");
}
