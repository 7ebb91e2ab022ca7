// The run view's plain functions: time split, time axis, drawing, RunFile text.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "acquisition/run_view.h"
#include "platform/sysutils.h"

namespace {

constexpr double kSecond = 1.0 / 86400.0;

struct TimeCase {
    double elapsedSeconds;
    float expected;
};

class SampleTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SampleTime, SplitsIntoMinutesSecondsAndMilliseconds)
{
    EXPECT_FLOAT_EQ(RunSampleTime(GetParam().elapsedSeconds * kSecond), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SampleTime,
                         ::testing::Values(TimeCase{0.0, 0.0f}, TimeCase{61.5, 61.5f},
                                           // Whole hours are not counted.
                                           TimeCase{3600.25, 0.25f}, TimeCase{2 * 3600 + 75.125, 75.125f},
                                           TimeCase{3599.999, 3599.999f}, TimeCase{0.0004, 0.0f},
                                           TimeCase{0.0006, 0.001f}));

TEST(RunTimeAxis, SpanIsLastTimePlusOneTruncated)
{
    EXPECT_EQ(RunTimeSpan(nullptr, 0), 1);
    EXPECT_FLOAT_EQ(RunPixelsPerSecond(399, nullptr, 0), 369.0f);
    const RunSample run[] = {{0.0f, 1000}, {4.2f, 2000}, {9.7f, 3000}};
    EXPECT_EQ(RunTimeSpan(run, 3), 10);
    EXPECT_FLOAT_EQ(RunPixelsPerSecond(399, run, 3), 36.9f);
    // Only the last sample counts.
    EXPECT_EQ(RunTimeSpan(run, 2), 5);
}

// --- drawing --------------------------------------------------------------

class RunDrawing : public ::testing::Test {
protected:
    static constexpr int W = 399, H = 183;
    QImage image{W, H, QImage::Format_RGB32};
    vcl::TCanvas canvas{&image};

    void SetUp() override { image.fill(Qt::blue); }
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    bool Black(int x, int y) const { return At(x, y) == 0x000000; }
    bool Red(int x, int y) const { return At(x, y) == 0xFF0000; }
    bool White(int x, int y) const { return At(x, y) == 0xFFFFFF; }
    // Any pixel that is neither white nor red inside the rectangle (text or tick).
    bool Ink(int x1, int y1, int x2, int y2) const
    {
        for (int y = std::max(0, y1); y <= std::min(H - 1, y2); ++y)
            for (int x = std::max(0, x1); x <= std::min(W - 1, x2); ++x)
                if (!White(x, y) && !Red(x, y)) return true;
        return false;
    }
};

TEST_F(RunDrawing, EmptyRunShowsAxesGraduationsAndOneSecond)
{
    DrawRunGraph(canvas, W, H, 700, nullptr, 0);
    // Blanked, outline outside the image.
    EXPECT_TRUE(White(W - 1, 0));
    EXPECT_TRUE(White(0, H - 1));
    EXPECT_TRUE(White(W - 1, H - 1));
    // Rpm axis at x = 30 from the top down to the time axis at y = H - 20; the
    // opaque rpm labels, drawn after it, may cover it where they overlap.
    for (int y = 0; y < 12; ++y) EXPECT_TRUE(Black(30, y)) << y;
    for (int y = 150; y <= H - 20; ++y) EXPECT_TRUE(Black(30, y)) << y;
    for (int x = 30; x < W; ++x) EXPECT_TRUE(Black(x, H - 20)) << x;
    EXPECT_TRUE(White(31, H - 21));
    EXPECT_TRUE(White(29, H - 19));
    // Rpm labels at trunc(163 - i * 1000 * (163 / 7000 as float) - 7), one per 1000 rpm
    // below the top, with blank rows between them.
    const float yScale = 163.0f / 7000.0f;
    EXPECT_EQ(static_cast<int>(163 - 1000 * static_cast<long double>(yScale)), 139);
    for (int i = 1; i <= 6; ++i) {
        const int top = static_cast<int>(163 - static_cast<long double>(i) * 1000 * yScale - 7);
        EXPECT_TRUE(Ink(1, top, 26, top + 6)) << "label " << i * 1000;
        EXPECT_FALSE(Ink(1, top - 2, 26, top - 1)) << "above label " << i * 1000;
    }
    // The top value (7000) gets no label: nothing above the 6000 label.
    const int y6000 = static_cast<int>(163 - 6000 * static_cast<long double>(yScale) - 7);
    EXPECT_EQ(y6000, 16);
    EXPECT_FALSE(Ink(0, 0, 26, y6000 - 1));
    // One second: a single tick at x = 30 and the label "0" under it, nothing further right.
    EXPECT_TRUE(Black(30, H - 19) && Black(30, H - 18));
    EXPECT_TRUE(White(30, H - 17));
    EXPECT_TRUE(Ink(27, H - 15, 40, H - 1));
    EXPECT_FALSE(Ink(45, H - 19, W - 1, H - 1));
    // No curve.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_FALSE(Red(x, y)) << x << "," << y;
}

TEST_F(RunDrawing, CurvePointsAreTruncatedAndTheLastEndPointLeftOut)
{
    const RunSample run[] = {{0.0f, 1000}, {1.0f, 3000}, {2.0f, 3000}};
    DrawRunGraph(canvas, W, H, 700, run, 3);
    // span 3, xScale 123; y of 3000 rpm = trunc(163 - 69.857...) = 93, of 1000 = 139.
    EXPECT_TRUE(Red(30, 139));
    EXPECT_TRUE(Red(153, 93));
    EXPECT_TRUE(Red(200, 93));
    EXPECT_TRUE(Red(275, 93));
    EXPECT_FALSE(Red(276, 93));
    EXPECT_FALSE(Red(153, 92));
    EXPECT_FALSE(Red(153, 94));
    // Three time graduations 0, 1, 2 at x = 30, 153, 276.
    EXPECT_TRUE(Black(153, H - 19));
    EXPECT_TRUE(Black(276, H - 19));
    EXPECT_FALSE(Black(154, H - 19));
    EXPECT_TRUE(Ink(150, H - 15, 165, H - 1));
    EXPECT_TRUE(Ink(273, H - 15, 288, H - 1));
    // The pen goes back to black: nothing red outside the curve's rows.
    EXPECT_EQ(canvas.penColor, QColor(Qt::black));
}

TEST_F(RunDrawing, RaisedGaugeMovesTheTopAndAddsTheLabel7000)
{
    DrawRunGraph(canvas, W, H, 800, nullptr, 0);
    const float yScale = 163.0f / 8000.0f;
    for (int i = 1; i <= 7; ++i) {
        const int top = static_cast<int>(163 - static_cast<long double>(i) * 1000 * yScale - 7);
        EXPECT_TRUE(Ink(1, top, 26, top + 6)) << i;
        EXPECT_FALSE(Ink(1, top - 2, 26, top - 1)) << i;
    }
    const int y7000 = static_cast<int>(163 - 7000 * static_cast<long double>(yScale) - 7);
    EXPECT_EQ(y7000, 13);
    EXPECT_FALSE(Ink(0, 0, 26, y7000 - 1));
}

TEST_F(RunDrawing, LongRunHasOneTimeLabelPerSecond)
{
    const RunSample run[] = {{0.0f, 1500}, {9.7f, 4000}};
    DrawRunGraph(canvas, W, H, 700, run, 2);
    // span 10: ticks every 36.9 px from x = 30, the last at trunc(9 * 36.9 + 30) = 362.
    for (int s = 0; s < 10; ++s) {
        const int x = static_cast<int>(s * static_cast<long double>(36.9f) + 30);
        EXPECT_TRUE(Black(x, H - 19)) << s;
    }
    EXPECT_FALSE(Black(static_cast<int>(10 * static_cast<long double>(36.9f) + 30), H - 19));
}

// --- RunFile -----------------------------------------------------------------

TEST(RunFile, LinesHoldTimeRelativeToTheWindowAndRpm)
{
    const RunSample run[] = {{0.25f, 1000}, {0.5f, 2000}, {1.75f, 3250}, {2.0f, 3500}, {2.5f, 3900}};
    // Both bounds are inclusive.
    EXPECT_EQ(RunFileText(run, 5, 0.5f, 2.0f), QByteArray("0;2000\r\n1,25;3250\r\n1,5;3500\r\n"));
}

TEST(RunFile, EmptyOrReversedWindowGivesNoLine)
{
    const RunSample run[] = {{0.0f, 1000}, {1.0f, 2000}};
    EXPECT_EQ(RunFileText(run, 2, 1.5f, 0.5f), QByteArray());
    EXPECT_EQ(RunFileText(run, 2, 3.0f, 9.0f), QByteArray());
    EXPECT_EQ(RunFileText(run, 0, -1.0f, 9.0f), QByteArray());
}

TEST(RunFile, NegativeStartShiftsEveryTimeAndOnlyHeldSamplesCount)
{
    const RunSample run[] = {{0.0f, 1000}, {1.0f, 2000}, {7.0f, 9999}};
    // Only the first count samples are read, whatever lies beyond.
    EXPECT_EQ(RunFileText(run, 2, -0.5f, 100.0f), QByteArray("0,5;1000\r\n1,5;2000\r\n"));
}

TEST(RunFile, SinglePrecisionDifferenceShowsItsDigits)
{
    const RunSample run[] = {{0.73f, 1726}};
    const QByteArray expected = vcl::FloatToStr(static_cast<double>(0.73f)).toLatin1() + ";1726\r\n";
    EXPECT_EQ(RunFileText(run, 1, 0.0f, 1.0f), expected);
    EXPECT_TRUE(expected.startsWith("0,730000019"));
}

TEST(SelectionDisplay, BoundsAreCutToMilliseconds)
{
    EXPECT_EQ(SelectionText(1.2345f, 5.6789f), QStringLiteral("1,234s -> 5,678s"));
    EXPECT_EQ(SelectionText(0.0f, 0.0f), QStringLiteral("0s -> 0s"));
    EXPECT_EQ(SelectionText(3.0f, -0.8132f), QStringLiteral("3s -> -0,813s"));
}

} // namespace

namespace {

// The painter must leave exactly the picture a full drawing gives, whatever
// happened between two drawings.
class PainterMatchesFullDrawing : public ::testing::Test {
protected:
    static constexpr int W = 399, H = 183;
    QImage image{W, H, QImage::Format_RGB32};
    vcl::TCanvas canvas{&image};
    RunGraphPainter painter;
    std::vector<RunSample> run = std::vector<RunSample>(2000);

    void DrawAndCompare(int gaugeMax, int count, bool incremental)
    {
        painter.Draw(image, canvas, gaugeMax, run.data(), count);
        EXPECT_EQ(painter.LastWasIncremental(), incremental) << count;
        QImage full(W, H, QImage::Format_RGB32);
        vcl::TCanvas fullCanvas(&full);
        DrawRunGraph(fullCanvas, W, H, gaugeMax, run.data(), count);
        ASSERT_TRUE(image == full) << "count " << count;
    }
    void Fill(int from, int to, float rpmBase)
    {
        for (int i = from; i < to; ++i) run[i] = {i * 0.004f, rpmBase + (i * 37) % 400 + i};
    }
};

TEST_F(PainterMatchesFullDrawing, AppendedSamplesAddOnlyTheirSegments)
{
    Fill(0, 2000, 1000);
    DrawAndCompare(700, 0, false);
    DrawAndCompare(700, 1, false);
    for (int n = 2; n <= 240; n += 17) DrawAndCompare(700, n, true);
    // The time axis grows past one second: everything is drawn again.
    DrawAndCompare(700, 260, false);
    DrawAndCompare(700, 300, true);
    DrawAndCompare(700, 300, true);
    // The gauge grew.
    DrawAndCompare(800, 301, false);
}

TEST_F(PainterMatchesFullDrawing, AnyOtherChangeRedrawsEverything)
{
    Fill(0, 2000, 1000);
    DrawAndCompare(700, 100, false);
    // The picture was touched by someone else.
    image.setPixel(200, 50, 0x123456);
    DrawAndCompare(700, 110, false);
    {
        QPainter p(&image);
        p.fillRect(100, 20, 50, 50, Qt::green);
    }
    DrawAndCompare(700, 115, false);
    // A new run of the same length or longer in place of the old one.
    Fill(0, 200, 3000);
    DrawAndCompare(700, 120, false);
    // The buffer restarted.
    DrawAndCompare(700, 5, false);
    DrawAndCompare(700, 6, true);
}

} // namespace

// The selection record, driven as the drawing's mouse handlers drive it.
namespace {

struct DragCase {
    const char* name;
    int down, move, up;
    int moveWidth, upWidth;   // -1: the box keeps its width
};

class SelectionDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(SelectionDrag, WidthFollowsOnlyRightwardDrags)
{
    const DragCase& c = GetParam();
    RunSelection sel;
    sel.SelectionStart = 5.0f;   // an earlier window stays until the release
    BeginSelection(sel, c.down);
    EXPECT_TRUE(sel.Selecting);
    EXPECT_EQ(sel.SelectionStartX, c.down);
    EXPECT_EQ(SelectionDragWidth(sel, c.move), c.moveWidth) << c.name;
    EXPECT_FLOAT_EQ(sel.SelectionStart, 5.0f);
    EXPECT_EQ(EndSelection(sel, c.up), c.upWidth) << c.name;
    EXPECT_FALSE(sel.Selecting);
    // Once released, moving the mouse no longer drags.
    EXPECT_EQ(SelectionDragWidth(sel, c.down + 50), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionDrag,
                         ::testing::Values(DragCase{"right", 67, 140, 177, 73, 110},
                                           DragCase{"left", 214, 50, 30, -1, -1},
                                           DragCase{"same pixel", 100, 100, 100, -1, -1},
                                           DragCase{"one pixel", 100, 101, 101, 1, 1}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n) if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(SelectionTimes, PixelsBecomeSecondsFromTheAxisOrigin)
{
    RunSelection sel;
    SetSelectionTimes(sel, 67, 177, 36.9f);
    EXPECT_FLOAT_EQ(sel.SelectionStart, static_cast<float>(37 / static_cast<long double>(36.9f)));
    EXPECT_FLOAT_EQ(sel.SelectionEnd, static_cast<float>(147 / static_cast<long double>(36.9f)));
    // Left of the axis origin the bound is negative; a reversed drag gives a reversed window.
    SetSelectionTimes(sel, 214, 10, 369.0f);
    EXPECT_FLOAT_EQ(sel.SelectionStart, static_cast<float>(184 / 369.0L));
    EXPECT_FLOAT_EQ(sel.SelectionEnd, static_cast<float>(-20 / 369.0L));
    EXPECT_LT(sel.SelectionEnd, sel.SelectionStart);
}

TEST(SelectionTimes, RunFileTextTakesTheRecordsWindow)
{
    const RunSample samples[] = {{0.25f, 1000}, {0.5f, 2000}, {1.75f, 3250}};
    RunSelection sel;
    sel.SelectionStart = 0.5f;
    sel.SelectionEnd = 1.75f;
    EXPECT_EQ(RunFileText(samples, 3, sel), RunFileText(samples, 3, 0.5f, 1.75f));
    EXPECT_EQ(RunFileText(samples, 3, sel), QByteArray("0;2000\r\n1,25;3250\r\n"));
    sel.Reset();
    EXPECT_FALSE(sel.Selecting);
    EXPECT_EQ(sel.SelectionStartX, 0);
    EXPECT_EQ(RunFileText(samples, 3, sel), QByteArray());
}

}  // namespace
