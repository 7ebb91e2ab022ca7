/*
 * Turns the recorded samples into a drawing, a RunFile text and a time window. Time maps to x
 * after a 30-pixel left margin, and rpm maps to y above a 20-pixel bottom margin. DrawRunGraph and
 * RunGraphPainter's append path both use ScaleOf and DrawCurve, so an appended segment lands where
 * a full redraw would put it. RunGraphPainter keeps the parameters and a running hash of the
 * samples it last drew, and it falls back to DrawRunGraph when any of them differ.
 */
#include "acquisition/run_view.h"

#include <cstring>

#include "platform/sysutils.h"

int RunTimeSpan(const RunSample* samples, int count)
{
    // Example: a last sample at 4.7 s gives trunc(5.7) = 5 seconds. With no sample the span is
    // trunc(1) = 1, so the divisions by the span do not meet zero.
    const float last = count > 0 ? samples[count - 1].Time : 0.0f;
    return static_cast<int>(vcl::Trunc(static_cast<vcl::Extended>(last) + 1));
}

float RunPixelsPerSecond(int width, const RunSample* samples, int count)
{
    // Example: a width of 399 over a 10-second span gives 36.9 pixels per second.
    return static_cast<float>(vcl::FDiv(width - 30, RunTimeSpan(samples, count)));
}

namespace {

// Truncation toward zero of a pixel coordinate; anything out of range or not
// a number goes through the checked conversion, which raises.
inline int Pixel(vcl::Extended v)
{
    if (v > -2.0e9L && v < 2.0e9L) return static_cast<int>(v);
    return static_cast<int>(vcl::Trunc(v));
}

struct CurveScale {
    float xScale, yScale;
    vcl::Extended axisY;
    // Example: with H = 183 and gaugeMax 700, yScale = 163 / 7000, so 3500 rpm lands at 163 -
    // 81.5, truncated to y = 81.
    int X(const RunSample& r) const { return Pixel(static_cast<vcl::Extended>(r.Time) * xScale + 30); }
    int Y(const RunSample& r) const { return Pixel(axisY - static_cast<vcl::Extended>(r.Rpm) * yScale); }
};

CurveScale ScaleOf(int W, int H, int gaugeMax, int span)
{
    // These are the same formulas as DrawRunGraph's graduations, so curve points line up with the
    // axes.
    return CurveScale{static_cast<float>(vcl::FDiv(W - 30, span)), static_cast<float>(vcl::FDiv(H - 20, gaugeMax * 10)),
                      static_cast<vcl::Extended>(H - 20)};
}

// Red segments to samples from..count-1, the pen starting at sample `start`.
void DrawCurve(vcl::TCanvas& c, const CurveScale& k, const RunSample* samples, int start, int from, int count)
{
    c.penColor = vcl::ColorFromBgr(255);
    // The incremental path passes the last drawn sample as start, so the first new segment joins
    // the old curve.
    c.MoveTo(k.X(samples[start]), k.Y(samples[start]));
    for (int i = from; i < count; ++i) {
        const int x = k.X(samples[i]);
        const int y = k.Y(samples[i]);
        // A line to the pen's own position draws nothing: skip the call.
        if (x != c.PenX() || y != c.PenY()) c.LineTo(x, y);
    }
    c.penColor = vcl::ColorFromBgr(0);
}

quint64 HashSamples(quint64 h, const RunSample* samples, int from, int to)
{
    for (int i = from; i < to; ++i) {
        quint64 v;
        static_assert(sizeof(RunSample) == sizeof v, "two floats");
        // Mixes the raw bytes of each sample. Each step depends only on h and the sample, so
        // hashing 0..k and continuing from that result over k..n equals hashing 0..n in one call,
        // which is how Draw extends prefixHash_.
        std::memcpy(&v, &samples[i], sizeof v);
        h = (h ^ v) * 0x100000001B3ULL;
        h ^= h >> 29;
    }
    return h;
}

} // namespace

void DrawRunGraph(vcl::TCanvas& c, int W, int H, int gaugeMax, const RunSample* samples, int count)
{
    const int top = gaugeMax * 10;
    const float yScale = static_cast<float>(vcl::FDiv(H - 20, top));
    const vcl::Extended axisY = H - 20;

    c.penColor = vcl::ColorFromBgr(0);
    c.brushColor = Qt::white;
    // The outline falls one pixel outside the image on every side, which leaves the whole picture
    // white.
    c.Rectangle(-1, -1, W + 1, H + 1);

    c.MoveTo(30, 0);
    c.LineTo(30, H - 20);
    c.LineTo(W, H - 20);

    // Graduations run every 1000 rpm below the top, so gaugeMax 700 gives 1000 to 6000; each label
    // is raised 7 pixels to sit on its tick.
    for (int i = 1; i < gaugeMax / 100; ++i) {
        const vcl::Extended rpm = static_cast<vcl::Extended>(i) * 1000;
        const int y = static_cast<int>(vcl::Trunc(axisY - rpm * yScale));
        c.MoveTo(27, y);
        c.LineTo(30, y);
        c.TextOut(1, static_cast<int>(vcl::Trunc(axisY - rpm * yScale - 7)), vcl::IntToStr(i * 1000));
    }

    const int span = RunTimeSpan(samples, count);
    const float xScale = static_cast<float>(vcl::FDiv(W - 30, span));
    // One tick is drawn per whole second from 0 to span - 1, with its label 3 pixels left of the
    // tick.
    for (int s = 0; s < span; ++s) {
        const int x = static_cast<int>(vcl::Trunc(s * static_cast<vcl::Extended>(xScale) + 30));
        c.MoveTo(x, H - 20);
        c.LineTo(x, H - 17);
        c.TextOut(static_cast<int>(vcl::Trunc(s * static_cast<vcl::Extended>(xScale) + 27)), H - 15, vcl::IntToStr(s));
    }

    if (count > 0) DrawCurve(c, ScaleOf(W, H, gaugeMax, span), samples, 0, 0, count);
    c.penColor = vcl::ColorFromBgr(0);
}

void RunGraphPainter::Draw(QImage& image, vcl::TCanvas& canvas, int gaugeMax, const RunSample* samples, int count)
{
    const int W = image.width(), H = image.height();
    const int span = RunTimeSpan(samples, count);
    // A full redraw happens on any change of size, scale, buffer or cacheKey, on a shorter run, or
    // when earlier samples were altered. && skips the hash once a cheaper test fails.
    incremental_ = W == width_ && H == height_ && gaugeMax == gaugeMax_ && span == span_ && samples == samples_ &&
                   drawn_ > 0 && count >= drawn_ && image.cacheKey() == imageKey_ &&
                   HashSamples(0, samples, 0, drawn_) == prefixHash_;
    if (incremental_) {
        // When count equals drawn_, this only moves the pen and the picture stays as it was.
        DrawCurve(canvas, ScaleOf(W, H, gaugeMax, span), samples, drawn_ - 1, drawn_, count);
        // Continues the hash over the new samples only, which gives the same value as hashing all
        // of them.
        prefixHash_ = HashSamples(prefixHash_, samples, drawn_, count);
    } else {
        DrawRunGraph(canvas, W, H, gaugeMax, samples, count);
        prefixHash_ = HashSamples(0, samples, 0, count);
    }
    width_ = W;
    height_ = H;
    gaugeMax_ = gaugeMax;
    span_ = span;
    samples_ = samples;
    drawn_ = count;
    // Recorded after drawing, so the next call compares against the image as this call left it.
    imageKey_ = image.cacheKey();
}

QByteArray RunFileText(const RunSample* samples, int count, float selStart, float selEnd)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const RunSample& r = samples[i];
        if (selStart <= r.Time && r.Time <= selEnd) {
            // Both bounds are inclusive and the difference is taken in double. Example: with a
            // window from 2.0 s, a sample at 3.5 s and 4200 rpm writes 1.5, then ';', then 4200.
            // With no sample in the window, the text is empty.
            const double t = static_cast<double>(r.Time) - static_cast<double>(selStart);
            out += vcl::FloatToStr(t).toLatin1();
            out += ';';
            out += vcl::FloatToStr(r.Rpm).toLatin1();
            out += "\r\n";
        }
    }
    return out;
}

QByteArray RunFileText(const RunSample* samples, int count, const RunSelection& selection)
{
    return RunFileText(samples, count, selection.SelectionStart, selection.SelectionEnd);
}

void BeginSelection(RunSelection& selection, int x)
{
    selection.Selecting = true;
    selection.SelectionStartX = x;
}

int SelectionDragWidth(const RunSelection& selection, int x)
{
    return selection.Selecting && x > selection.SelectionStartX ? x - selection.SelectionStartX : -1;
}

int EndSelection(RunSelection& selection, int x)
{
    selection.Selecting = false;
    // Clears Selecting whatever x is, so later moves no longer resize the box.
    return x > selection.SelectionStartX ? x - selection.SelectionStartX : -1;
}

void SetSelectionTimes(RunSelection& selection, int boxLeft, int x, float pxPerSecond)
{
    // Example at 36.9 px/s: a left edge at 104 gives (104 - 30) / 36.9, about 2.005 s.
    selection.SelectionStart = static_cast<float>(vcl::FDiv(boxLeft - 30, pxPerSecond));
    selection.SelectionEnd = static_cast<float>(vcl::FDiv(x - 30, pxPerSecond));
}

QString SelectionText(float selStart, float selEnd)
{
    auto cut = [](float v) {
        // Example: 2.00547 s becomes trunc(2005.47) = 2005, times 0.001, which is 2.005.
        return vcl::FloatToStr(vcl::Trunc(1000 * static_cast<vcl::Extended>(v)) * static_cast<vcl::Extended>(0.001));
    };
    return cut(selStart) + QStringLiteral("s -> ") + cut(selEnd) + QStringLiteral("s");
}
