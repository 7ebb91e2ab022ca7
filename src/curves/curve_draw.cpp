/*
 * Draws the store's curves onto three images. ShowCurves sets the store's scales from the curve
 * image, draws a power pass and a torque pass, and hands each statistic's text to the caller as it
 * is computed. After a new maximum it also redraws the axes. Each pass walks every curve over its
 * own range, clipped to the store's rpm span, and maps rpm and the reader's value to pixels
 * through those scales, so SetScales must come first.
 */
#include "curves/curve_draw.h"

#include <algorithm>

#include "platform/sysutils.h"

namespace {

using vcl::Extended;
using vcl::FDiv;
using vcl::Trunc;

// Truncates: 115.9 gives "115".
QString Whole(Extended v) { return vcl::IntToStr(Trunc(v)); }

// Far points of a wild curve are kept within what the painter draws reliably;
// they lie outside the image either way.
int Pixel(long long v) { return static_cast<int>(std::clamp<long long>(v, -100000, 100000)); }

void DrawPass(const TCurveStore& store, const CurveReader& read, const CurveView& view, const QString& name, bool power)
{
    vcl::TCanvas& c = view.curves.canvas;
    vcl::TCanvas& leg = view.legend.canvas;
    const int h = view.curves.height;
    // Eight legend rows: an 88-pixel legend gives 11 pixels per row.
    const int rowHeight = view.legend.height / 8;
    // Power is drawn every 50 rpm and torque every 10 rpm.
    const int step = power ? 50 : 10;
    const float scale = power ? store.CurveScalePower() : store.CurveScaleTorque();
    for (int k = 0; k < store.CurveCount(); ++k) {
        c.penColor = power ? CurvePowerColour(k) : CurveTorqueColour(k);
        // If the first point falls at x 0, the curve is drawn from this start point by a LineTo:
        // (0, 0) for power, (0, 2h) for torque.
        c.MoveTo(0, power ? 0 : 2 * h);
        bool started = false;
        // Each curve over its own range, within the range the image shows.
        const RpmRange range = CurveRange(store, k);
        for (long long rpm = Trunc(range.lo); rpm <= range.hi; rpm += step) {
            // Points outside the store's span are skipped; the lower bound is truncated.
            if (rpm < Trunc(store.CurveRpmMin()) || rpm > store.CurveRpmMax()) continue;
            // With a store minimum of 1000 rpm and a scale of 0.1, 2000 rpm lands at x 100.
            const long long x = Trunc((rpm - Extended(store.CurveRpmMin())) * store.CurveScaleRpm());
            // y is measured up from the image bottom, so larger values sit higher.
            const long long y = Trunc(h - read(k, static_cast<int>(rpm), power) * scale);
            // A curve starting inside the range starts at its first point.
            if (!started && x > 0) c.MoveTo(Pixel(x), Pixel(y));
            else c.LineTo(Pixel(x), Pixel(y));
            started = true;
        }
        leg.penColor = c.penColor;
        // The vehicle name is written only on the last curve's row.
        if (k == store.CurveCount() - 1) leg.TextOut(30, k * rowHeight, name);
        // The swatch is 4 pixels into the row for power and 9 for torque: curve 2 with 11-pixel
        // rows gets 26 or 31.
        const int swatch = k * rowHeight + (power ? 4 : 9);
        leg.MoveTo(1, swatch);
        leg.LineTo(28, swatch);
    }
}

// Black, solid, 1 pixel.
void PlainPen(vcl::TCanvas& c)
{
    c.penColor = Qt::black;
    c.penStyle = Qt::SolidLine;
    c.penWidth = 1;
}

void GridPen(vcl::TCanvas& c)
{
    c.penColor = QColor(128, 128, 128);
    c.penStyle = Qt::DotLine;
}

void DrawAxes(const TCurveStore& store, const CurveView& view, bool grid, float topPower)
{
    vcl::TCanvas& c = view.axes.canvas;
    const int w = view.axes.width, h = view.axes.height, b = h - 20;
    PlainPen(c);
    c.Rectangle(-1, -1, w + 1, h + 1);
    for (int i = 1; i <= 10; ++i) {
        // The tenth tick sits at topPower. With topPower 1152, its label is trunc(115.2) = 115.
        const Extended at = b - i * Extended(topPower) * 0.1L * store.CurveScalePower();
        const int y = Pixel(Trunc(at));
        c.MoveTo(27, y);
        c.LineTo(30, y);
        if (grid) {
            GridPen(c);
            c.LineTo(w - 30, y);
            PlainPen(c);
        }
        // The top figure sits at the image's top edge: moved down, it shows whole.
        c.TextOutInside(1, Pixel(Trunc(at - 7)), Whole(i * Extended(topPower) * 0.01L));
    }
    for (int j = 1; j <= 10; ++j) {
        const Extended at = b - j * Extended(store.CurveTorqueMax()) * 0.1L * store.CurveScaleTorque();
        const int y = Pixel(Trunc(at));
        c.MoveTo(w - 27, y);
        c.LineTo(w - 30, y);
        c.TextOutInside(w - 27, Pixel(Trunc(at - 7)), Whole(j * Extended(store.CurveTorqueMax()) * 0.01L));
    }
    // The span is truncated and stepped by integer tenths. From 1000 to 6000 rpm the labels read
    // 1000, 1500 … 5500, with no label at the maximum.
    const long long span = Trunc(Extended(store.CurveRpmMax()) - store.CurveRpmMin());
    for (int j = 0; j <= 9; ++j) {
        const long long o = j * span / 10;
        // The offset of 30 matches the left frame line.
        const int x = Pixel(Trunc(o * Extended(store.CurveScaleRpm()) + 30));
        c.MoveTo(x, b);
        c.LineTo(x, h - 17);
        if (grid) {
            GridPen(c);
            c.LineTo(x, 1);
            PlainPen(c);
        }
        c.TextOut(Pixel(Trunc(o * Extended(store.CurveScaleRpm()) + 18)), h - 15, Whole(o + Extended(store.CurveRpmMin())));
    }
    // Draws the frame: the left axis at 30, the baseline, and the right axis at w - 30.
    c.MoveTo(30, 0);
    c.LineTo(30, b);
    c.LineTo(w - 30, b);
    c.LineTo(w - 30, 0);
}

} // namespace

// Curves 0 to 5 get shades 40 to 240: curve 2 is (120, 120, 255).
QColor CurvePowerColour(int k)
{
    if (k >= 6) return QColor(0, 0, 150);
    const int h = 40 * k + 40;
    return QColor(h, h, 255);
}

QColor CurveTorqueColour(int k)
{
    if (k >= 6) return QColor(150, 0, 0);
    const int h = 40 * k + 40;
    return QColor(255, h, h);
}

void BlankCurveImages(const CurveView& view)
{
    // The rectangle runs from -1 to size + 1, so its outline falls outside the image.
    for (const CurveImage* img : {&view.axes, &view.curves, &view.legend}) {
        img->canvas.penWidth = 1;
        img->canvas.penStyle = Qt::SolidLine;
        img->canvas.Rectangle(-1, -1, img->width + 1, img->height + 1);
    }
}

void ShowCurves(TCurveStore& store, const CurveReader& read, const CurveView& view, const ShowCurvesOptions& options,
                bool newMaximum)
{
    // The scales come first, because the passes and the axes both read them.
    store.SetScales(view.curves.width, view.curves.height);

    // Curves and swatches use a 2-pixel pen, which is set back to 1 afterwards.
    view.curves.canvas.penWidth = 2;
    view.legend.canvas.penWidth = 2;
    if (options.power) DrawPass(store, read, view, options.vehicleName, true);
    if (options.torque) DrawPass(store, read, view, options.vehicleName, false);
    view.curves.canvas.penWidth = 1;
    view.legend.canvas.penWidth = 1;

    // Each label is set through setStat as soon as its figure exists.
    const CurveStatistics stats = ComputeCurveStatistics(
        store, read, options.displacement,
        [&](CurveStat stat, const CurveStatistics& st) { options.setStat(stat, CurveStatText(stat, st)); });
    const float top = stats.topPower10;

    // The axes are redrawn only after a new maximum, scaled to the last curve's top power.
    if (newMaximum) DrawAxes(store, view, options.grid, top);
}
