/*
 * Draws one term that grows as a power of speed: the curve goes on the plot canvas and its
 * vertical scale on a strip canvas, and both are cleared to white first. Column col stands for
 * speed col*sx, and a value v is drawn v*sy pixels above the bottom edge.
 */
#include "curves/roadload_plot.h"

#include "platform/sysutils.h"

namespace {

using vcl::Extended;

// Repeated multiplication, so n of zero or less gives 1.
Extended IntPow(Extended x, int n)
{
    Extended r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

} // namespace

void DrawTermPlot(const TermPlotScale& s, vcl::TCanvas& plot, int width, int height, vcl::TCanvas& strip, int stripWidth,
                  int stripHeight)
{
    plot.brushColor = Qt::white;
    plot.FillRect(0, 0, width, height);
    strip.brushColor = Qt::white;
    strip.FillRect(0, 0, stripWidth, stripHeight);

    const Extended syK = Extended(s.sy) * s.K;
    plot.MoveTo(0, height);
    for (int col = 0; col < width; ++col)
        plot.LineTo(col, int(vcl::Trunc(height - IntPow(Extended(col) * s.sx, s.n) * syK)));

    strip.MoveTo(stripWidth - 1, 0);
    strip.LineTo(stripWidth - 1, stripHeight);
    for (int y = 0; y < stripHeight; y += 30) {
        strip.MoveTo(stripWidth - 4, y);
        strip.LineTo(stripWidth, y);
        // Turns the tick's height above the bottom into a value, then cuts it to a tenth of a
        // thousandth. For example, stripHeight 300, y 0 and sy 0.5 give 600, then Trunc(6)*0.1 =
        // 0.6.
        const Extended label = vcl::Trunc(vcl::FDiv(stripHeight - y, s.sy) * 0.01L) * 0.1L;
        // The first figure, at the top edge, is moved down so it shows whole.
        strip.TextOutInside(20, y - 6, vcl::FloatToStr(label));
    }
}
