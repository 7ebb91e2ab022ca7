/*
 * Exercises the chart wrapper through a real Qt chart: series storage and index checks, automatic
 * and fixed axis bounds, zoom and its undo, decimation of long series into the view, legend
 * markers, sorted insertion, round graduations and how labels are laid out and drawn. Each test
 * builds its own TChart with no parent, adds points through its series, then calls Refresh before
 * reading axes or the view, since the assertions read the bounds and ticks that Refresh leaves.
 * Tests that depend on plot geometry resize and show the chart and process events first, so the
 * plot area has a real size. The graduation suite at the end attaches a probe after the first
 * layout and replays sequences of changes, expecting Most() on the probe to stay at or below 50.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QMouseEvent>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/chart.h"
#include "support/graduation_probe.h"

using namespace vcl;

TEST(Chart, SeriesKeepPointsAndReportThem)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("1ère"));
    // A new series is empty and reports 0 as its largest Y, the one case where MaxYValue does not
    // come from a point.
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->MaxYValue(), 0.0);
    s->AddXY(10, -3.5);
    s->AddXY(20, -1.25);
    s->AddXY(30, -2);
    EXPECT_EQ(s->Count(), 3);
    // Points are indexed in the order they were added here: index 1 is the second call, X 20 and Y
    // -1.25.
    EXPECT_EQ(s->XValue(1), 20.0);
    EXPECT_EQ(s->YValue(1), -1.25);
    // The largest Y of negative points is negative, not 0.
    EXPECT_EQ(s->MaxYValue(), -1.25);
    // Indices are checked on both sides: 3 is one past the last of three points and -1 is below
    // the first, and both throw EListError instead of reading.
    EXPECT_THROW(s->XValue(3), EListError);
    EXPECT_THROW(s->YValue(-1), EListError);
    s->Clear();
    EXPECT_EQ(s->Count(), 0);
    // After Clear the same check applies even to index 0.
    EXPECT_THROW(s->XValue(0), EListError);
    // Name is the identifier given first to AddSeries and Title the displayed text; they are kept
    // apart, and the title keeps its non-ASCII character.
    EXPECT_EQ(s->Name(), QStringLiteral("Series1"));
    EXPECT_EQ(s->Title(), QStringLiteral("1ère"));
}

TEST(Chart, AutomaticAxesFollowTheActiveSeriesOnTheirSide)
{
    TChart chart(nullptr, "Chart1");
    chart.resize(400, 300);
    TChartSeries* rpm = chart.AddSeries("Series1", QStringLiteral("RPM"), TChartSeries::Kind::Line);
    TChartSeries* boost = chart.AddSeries("Series2", QStringLiteral("mBar"), TChartSeries::Kind::Line);
    // The second series is tied to the right axis, so the left axis bounds come from the first
    // series alone while both share the bottom axis.
    boost->SetVerticalAxis(TAxisSide::Right);
    rpm->AddXY(0, 800);
    rpm->AddXY(5, 4200);
    boost->AddXY(1, -70);
    boost->AddXY(6, 430);
    chart.Refresh();
    // The bottom axis spans the X of both series: 0 is the smallest X of the first and 6 the
    // largest X of the second.
    EXPECT_EQ(chart.BottomAxis().VisibleMinimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), 6.0);
    EXPECT_EQ(chart.LeftAxis().VisibleMinimum(), 800.0);
    EXPECT_EQ(chart.LeftAxis().VisibleMaximum(), 4200.0);
    EXPECT_EQ(chart.RightAxis().VisibleMinimum(), -70.0);
    EXPECT_EQ(chart.RightAxis().VisibleMaximum(), 430.0);
    // The right axis is shown because an active series uses it.
    EXPECT_TRUE(chart.RightAxis().Axis()->isVisible());
    // An inactive series neither shows nor counts for the bounds.
    boost->SetActive(false);
    chart.Refresh();
    // Refresh hides both the series' view and the right axis only it used, and the bottom maximum
    // drops from 6 to 5, the last X of the remaining series.
    EXPECT_FALSE(boost->View()->isVisible());
    EXPECT_FALSE(chart.RightAxis().Axis()->isVisible());
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), 5.0);
}

TEST(Chart, FixedBoundsAndTheirRefusals)
{
    TChart chart(nullptr, "Chart1");
    TChartAxis& left = chart.LeftAxis();
    // With automatic off, the axis keeps the bounds set here; this chart has no points yet.
    left.SetAutomatic(false);
    left.SetMinMax(-1, 8);
    left.SetIncrement(0.9);
    chart.Refresh();
    EXPECT_EQ(left.VisibleMinimum(), -1.0);
    EXPECT_EQ(left.VisibleMaximum(), 8.0);
    // A nonzero increment switches the Qt axis to dynamic ticks spaced by that increment.
    EXPECT_EQ(left.Axis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_DOUBLE_EQ(left.Axis()->tickInterval(), 0.9);
    // A minimum above the maximum is refused and changes nothing.
    EXPECT_THROW(left.SetMinimum(9), EChartError);
    EXPECT_THROW(left.SetMaximum(-2), EChartError);
    // Both refused calls leave the earlier bounds in place.
    EXPECT_EQ(left.Minimum(), -1.0);
    EXPECT_EQ(left.Maximum(), 8.0);
    // Back to automatic, the fixed bounds give way to the points.
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    s->AddXY(0, 2);
    s->AddXY(1, 3);
    left.SetAutomatic(true);
    // An increment of 0 puts the Qt axis back to a fixed number of ticks, as the last check shows.
    left.SetIncrement(0);
    chart.Refresh();
    // Only the two points at Y 2 and 3 count now, so the set bounds -1 and 8 are gone.
    EXPECT_EQ(left.VisibleMinimum(), 2.0);
    EXPECT_EQ(left.VisibleMaximum(), 3.0);
    EXPECT_EQ(left.Axis()->tickType(), QValueAxis::TicksFixed);
}

TEST(Chart, UndoZoomGoesBackToTheWholeRange)
{
    TChart chart(nullptr, "Chart1");
    // The chart is sized and shown so the plot area has a real size before zoomIn maps a pixel
    // rectangle to values.
    chart.resize(500, 400);
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    for (int i = 0; i <= 100; ++i) s->AddXY(i, i * 0.5);
    chart.show();
    chart.Refresh();
    QCoreApplication::processEvents();
    // The rectangle starts at the plot centre and reaches 40 pixels right and down, a small part
    // of the plot, so the visible X span shrinks below the full 100.
    chart.Chart()->zoomIn(QRectF(chart.Chart()->plotArea().center(), QSizeF(40, 40)));
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_LT(chart.BottomAxis().VisibleMaximum() - chart.BottomAxis().VisibleMinimum(), 100.0);
    // Points added while zoomed do not undo the zoom.
    s->AddXY(101, 50);
    chart.Refresh();
    EXPECT_TRUE(chart.Zoomed());
    int clicks = 0;
    // The handler counts its calls and undoes the zoom; the double click is sent straight to the
    // view's viewport so it runs without a real mouse.
    chart.OnDblClick = [&] { ++clicks; chart.UndoZoom(); };
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart.ChartView()->viewport(), &dbl);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(chart.Zoomed());
    // The undone zoom gives the whole range including the point added while zoomed: 0 to 101, not
    // 0 to 100.
    EXPECT_EQ(chart.BottomAxis().VisibleMinimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), 101.0);
}

TEST(Chart, LongSeriesReachTheViewDecimatedWithTheirExtremes)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    // 200000 points plus the two added below, far more than the view is given.
    const int n = 200000;
    for (int i = 0; i < n; ++i) s->AddXY(i * 0.01, std::sin(i * 0.001) * 1000);
    s->AddXY(n * 0.01, 5000);   // a lone spike at the end
    s->AddXY(n * 0.01 + 0.01, 0);
    chart.Refresh();
    // ViewPointCount is the number of points handed to the Qt series after decimation.
    const int shown = s->ViewPointCount();
    EXPECT_GT(shown, 100);
    // The upper bound has the shape of the plain scan below: up to two points for each of 1200
    // columns plus the first and the last point.
    EXPECT_LE(shown, 2 * 1200 + 2);
    const auto pts = s->View()->points();
    double hi = -1e9, lo = 1e9;
    for (const QPointF& p : pts) { hi = std::max(hi, p.y()); lo = std::min(lo, p.y()); }
    // The spike is a single point among 200002, so it survives only if each column keeps its
    // extreme points rather than a sample.
    EXPECT_EQ(hi, 5000.0);
    // The sine reaches about -1 within the range of i, so the lowest kept point must be within
    // 0.01 of -1000.
    EXPECT_NEAR(lo, -1000.0, 0.01);
    // Kept points stay in X order, so the Qt line never runs backwards.
    for (int i = 1; i < pts.size(); ++i) ASSERT_LE(pts[i - 1].x(), pts[i].x());
    // The same extremes come from the block summaries as from a plain scan
    // of each column.
    for (int columns : {200, 457, 1200}) {
        const auto fast = s->Decimated(0, 1e9, columns);
        const int count = s->Count();
        // Points per column, rounded up: with 200002 points and 200 columns, (200002 + 199) / 200
        // is 1001.
        const int per = (count + columns - 1) / columns;
        // The reference holds the first point alone, then scans columns of per points from index 1
        // up to but not including the last point, then appends the last point.
        QList<QPointF> plain{QPointF(s->XValue(0), s->YValue(0))};
        for (int i = 1; i < count - 1; i += per) {
            int lo = i, hi = i;
            // The bound count - 1 keeps the last point out of every column, so it is added only
            // once, at the end.
            for (int j = i; j < std::min(count - 1, i + per); ++j) {
                if (s->YValue(j) < s->YValue(lo)) lo = j;
                if (s->YValue(j) > s->YValue(hi)) hi = j;
            }
            // The low and the high of a column are appended in index order, which keeps X
            // ascending; when both are the same index the break adds it once.
            for (int k : {std::min(lo, hi), std::max(lo, hi)}) {
                plain.append(QPointF(s->XValue(k), s->YValue(k)));
                if (lo == hi) break;
            }
        }
        plain.append(QPointF(s->XValue(count - 1), s->YValue(count - 1)));
        // The decimated list must equal the scan point for point at each column count, including
        // 457, which does not divide the count evenly.
        EXPECT_EQ(fast, plain) << columns;
    }
    // Short series reach the view whole.
    TChartSeries* shortOne = chart.AddSeries("Series2", QStringLiteral("b"));
    for (int i = 0; i < 50; ++i) shortOne->AddXY(i, i);
    chart.Refresh();
    EXPECT_EQ(shortOne->ViewPointCount(), 50);
}

TEST(Chart, LegendListsActiveTitledSeries)
{
    TChart chart(nullptr, "Chart1");
    // Series a has a title; series b has an empty title and is also made inactive, and its marker
    // must be hidden.
    TChartSeries* a = chart.AddSeries("Series8", QStringLiteral("Max"));
    TChartSeries* b = chart.AddSeries("Series9", QString(), TChartSeries::Kind::Line);
    b->SetActive(false);
    a->SetColor(Qt::black);
    a->SetLineWidth(2);
    chart.show();
    chart.Refresh();
    QCoreApplication::processEvents();
    // Markers are read after show and processEvents so the legend has laid them out.
    EXPECT_TRUE(chart.Chart()->legend()->markers(a->View()).first()->isVisible());
    EXPECT_FALSE(chart.Chart()->legend()->markers(b->View()).first()->isVisible());
    // The colour and width set on the series reach the Qt series' pen.
    EXPECT_EQ(a->View()->pen().width(), 2);
    EXPECT_EQ(a->View()->pen().color(), QColor(Qt::black));
}

TEST(Chart, KeptAscendingSeriesInsertsEarlierPointsInOrder)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("RPM"), TChartSeries::Kind::Line);
    // With X kept ascending, a point whose X is below the last is inserted at its sorted place
    // instead of appended.
    s->SetKeepXAscending(true);
    for (double x : {1.0, 2.0, 3.0, 4.0}) s->AddXY(x, x * 10);
    // 2.5 lands between the points at X 2 and 3, and 0 before all of them.
    s->AddXY(2.5, 99);
    s->AddXY(0, -1);
    s->AddXY(2, 7);   // after the points of equal X
    // The new X 2 point with Y 7 follows the old one with Y 20, so points of equal X keep the
    // order in which they were added.
    const double xs[] = {0, 1, 2, 2, 2.5, 3, 4};
    const double ys[] = {-1, 10, 20, 7, 99, 30, 40};
    ASSERT_EQ(s->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(s->XValue(i), xs[i]) << i;
        EXPECT_EQ(s->YValue(i), ys[i]) << i;
    }
    // The largest Y comes from an inserted point, so MaxYValue follows insertions as well as
    // appends.
    EXPECT_EQ(s->MaxYValue(), 99.0);
}

TEST(Chart, InsertedPointsKeepTheDecimatedViewExact)
{
    // A long series, then a second pass of points from X = 0 again, as a graph
    // restarted without clearing: the decimated view must show the same
    // extremes per column as a series built sorted from the start.
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    TChartSeries* ref = chart.AddSeries("Series2", QStringLiteral("b"));
    // Only s sorts points on arrival; ref receives them already sorted.
    s->SetKeepXAscending(true);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 5000; ++i) points.emplace_back(i * 0.01, std::sin(i * 0.37) * 100 + i % 7);
    // The second pass starts at X 0.005 with a step of 0.0173, so its points fall among those of
    // the first pass, which covers X 0 to 49.99.
    for (int i = 0; i < 3000; ++i) points.emplace_back(i * 0.0173 + 0.005, std::cos(i * 0.11) * 300 - i % 13);
    for (const auto& p : points) s->AddXY(p.first, p.second);
    // stable_sort keeps points of equal X in the order they were produced, the order insertion
    // into s gives too, so both series hold the same sequence.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : points) ref->AddXY(p.first, p.second);
    ASSERT_EQ(s->Count(), ref->Count());
    // X must match index for index before the decimated views are compared.
    for (int i = 0; i < s->Count(); ++i) ASSERT_EQ(s->XValue(i), ref->XValue(i)) << i;
    for (int columns : {7, 50, 300}) {
        // The window 0 to 60 covers both passes; sizes must match first so the loop can index both
        // lists, then Y is compared per position at 7, 50 and 300 columns.
        const auto a = s->Decimated(0, 60, columns);
        const auto b = ref->Decimated(0, 60, columns);
        ASSERT_EQ(a.size(), b.size()) << columns;
        for (int i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].y(), b[i].y()) << columns << " " << i;
    }
}

TEST(Chart, RoundBoundsReachTheGraduationsAroundThePoints)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    // The points span X 0.004 to 1199.99 and Y 1000 to 5999, just inside round values.
    s->AddXY(0.004, 1000);
    s->AddXY(1199.99, 5999);
    for (TChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis()}) {
        axis->SetRoundGraduations(true);
        axis->SetRoundBounds(true);
    }
    chart.Refresh();
    QValueAxis* bottom = chart.BottomAxis().Axis();
    // Round graduations turn on dynamic ticks: on the bottom a step of 200 anchored at 0, on the
    // left a step of 1000.
    EXPECT_EQ(bottom->tickType(), QValueAxis::TicksDynamic);
    EXPECT_DOUBLE_EQ(bottom->tickInterval(), 200.0);
    EXPECT_DOUBLE_EQ(bottom->tickAnchor(), 0.0);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().Axis()->tickInterval(), 1000.0);
    // The automatic bounds reach out to the graduations around the points.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().VisibleMinimum(), 0.0);
    // Round bounds take 0.004 down to 0, 1199.99 up to 1200 and the left maximum 5999 up to 6000.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().VisibleMaximum(), 1200.0);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().VisibleMaximum(), 6000.0);
    // A growing series moves them only past the next graduation.
    s->AddXY(1200, 3000);
    chart.Refresh();
    // X 1200 lies on a graduation already, so the maximum stays at 1200.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().VisibleMaximum(), 1200.0);
    s->AddXY(1200.5, 3000);
    chart.Refresh();
    // X 1200.5 passes 1200, so the maximum moves out to the next round bound, 1500 here.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().VisibleMaximum(), 1500.0);
    // An increment of its own still wins.
    chart.BottomAxis().SetIncrement(60);
    chart.Refresh();
    EXPECT_DOUBLE_EQ(bottom->tickInterval(), 60.0);
    // With an increment set, the round bounds no longer apply and the maximum is the last X
    // itself.
    EXPECT_DOUBLE_EQ(chart.BottomAxis().VisibleMaximum(), 1200.5);
    // Off: the points' own bounds and the fixed count of graduations.
    chart.BottomAxis().SetIncrement(0);
    chart.BottomAxis().SetRoundGraduations(false);
    chart.BottomAxis().SetRoundBounds(false);
    chart.Refresh();
    // Turning all three off returns the ticks to a fixed count as well as the bounds to the
    // points.
    EXPECT_EQ(bottom->tickType(), QValueAxis::TicksFixed);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().VisibleMaximum(), 1200.5);
}

TEST(Chart, RoundGraduationsKeepTheRange)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    s->AddXY(0, -0.14);
    s->AddXY(1, 5.08);
    TChartAxis& left = chart.LeftAxis();
    left.SetRoundGraduations(true);
    chart.Refresh();
    // Round graduations alone leave the bounds at the points' own -0.14 and 5.08; only the ticks
    // change, a step of 1 anchored at 0 across that range.
    EXPECT_EQ(left.VisibleMinimum(), -0.14);
    EXPECT_EQ(left.VisibleMaximum(), 5.08);
    EXPECT_EQ(left.Axis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_DOUBLE_EQ(left.Axis()->tickInterval(), 1.0);
    EXPECT_DOUBLE_EQ(left.Axis()->tickAnchor(), 0.0);
    // A desired increment wins over round graduations.
    left.SetIncrement(0.5);
    chart.Refresh();
    EXPECT_DOUBLE_EQ(left.Axis()->tickInterval(), 0.5);
}

TEST(Chart, BottomLabelsKeepApartOnANarrowChart)
{
    TChart chart(nullptr, "Chart1");
    // A 300 by 200 chart leaves a narrow plot area.
    chart.resize(300, 200);
    chart.show();
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    s->AddXY(0, 0);
    s->AddXY(200, 1);
    // An increment of 10 over a range of 200 asks for 20 intervals; the chart is expected to widen
    // it.
    chart.BottomAxis().SetIncrement(10);
    QApplication::processEvents();
    chart.Refresh();
    const double width = chart.Chart()->plotArea().width();
    ASSERT_GT(width, 0);
    const double interval = chart.BottomAxis().Axis()->tickInterval();
    // The interval must be at least 20, and 200 / interval intervals must fit in the plot width at
    // 30 pixels each; with an interval of 20 the 10 intervals need 300 pixels.
    EXPECT_GE(interval, 20.0);
    EXPECT_LE(200 / interval, width / 30);
}

TEST(Chart, GraduationLabelsUseTheDecimalSeparator)
{
    TChart chart(nullptr, "Chart1");
    // localizeNumbers makes Qt write axis labels with the chart's locale, which here writes 2.5 as
    // 2,5 and puts no group separator in 1500.
    EXPECT_TRUE(chart.Chart()->localizeNumbers());
    EXPECT_EQ(chart.Chart()->locale().toString(2.5, 'g', 6), QStringLiteral("2,5"));
    EXPECT_EQ(chart.Chart()->locale().toString(1500.0, 'g', 6), QStringLiteral("1500"));
}

TEST(Chart, GraduationLabelsAreDrawn)
{
    TChart chart(nullptr, "Chart1");
    chart.resize(300, 200);
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    s->AddXY(0, 0);
    s->AddXY(100, 2.5);
    chart.show();
    QApplication::processEvents();
    chart.Refresh();
    // The strip left of the plot holds the labels' dark pixels.
    const QImage img = chart.grab().toImage();
    const QRectF plot = chart.Chart()->plotArea();
    int dark = 0;
    // The strip runs from the left edge to 4 pixels short of the plot, over the plot's height;
    // pixels with a grey below 100 count as dark, and more than 20 of them show label text was
    // drawn.
    for (int x = 0; x < static_cast<int>(plot.left()) - 4; ++x)
        for (int y = static_cast<int>(plot.top()); y < static_cast<int>(plot.bottom()); ++y)
            if (qGray(img.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
}

// ---- graduations ---------------------------------------------------------------

struct GraduationCase {
    // Printed with each failure to tell the cases apart.
    const char* name;
    // Prepares axes and series on a fresh chart before it is shown.
    std::function<void(TChart&)> setUp;
    // Applies points or settings in steps; the callback passed in refreshes and processes events,
    // so each step's layout is seen.
    std::function<void(TChart&, const std::function<void()>&)> feed;   // calls back after each change
};

// Axes as the boost graph sets them: round graduations and round bounds.
void RoundAxes(TChart& chart)
{
    // All three axes get both settings, then one Line series is added that keeps X ascending, so
    // feeds may add points out of order.
    for (TChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis(), &chart.RightAxis()}) {
        axis->SetRoundGraduations(true);
        axis->SetRoundBounds(true);
    }
    chart.AddSeries("Series1", QStringLiteral("RPM"), TChartSeries::Kind::Line)->SetKeepXAscending(true);
}

// An idle engine for ten seconds, then the given speeds, four points a second.
std::function<void(TChart&, const std::function<void()>&)> IdleThen(std::vector<double> rpms, double idle = 800)
{
    // The lambda copies rpms and idle, so it outlives the call that built it.
    return [rpms, idle](TChart& chart, const std::function<void()>& after) {
        TChartSeries* s = chart.Series(0);
        double t = 0;
        // 40 idle points 0.25 apart cover X 0 to 9.75; the given speeds follow from X 10 on, one
        // step each.
        for (int i = 0; i < 40; ++i, t += 0.25) {
            s->AddXY(t, idle);
            after();
        }
        for (double rpm : rpms) {
            s->AddXY(t, rpm);
            after();
            t += 0.25;
        }
    };
}

TEST(ChartGraduations, NoSequenceOfPointsLaysOutMoreThanAFewDozen)
{
    std::vector<double> ramp;
    // The ramp runs from 1200 to 6000 in steps of 40, 121 values.
    for (double r = 1200; r <= 6000; r += 40) ramp.push_back(r);
    std::vector<double> strayThenRamp{6599};
    strayThenRamp.insert(strayThenRamp.end(), ramp.begin(), ramp.end());
    // Each case sets up a chart and then feeds it; they differ in whether values step, ramp, land
    // among old points, use the right axis, reuse a cleared series or change fixed bounds and
    // increments.
    const GraduationCase cases[] = {
        {"step 800 to 5000 rpm", RoundAxes, IdleThen({5000, 5000, 5000})},
        {"step 800 to 3000 rpm", RoundAxes, IdleThen({3000, 3000})},
        {"a stray 6599 rpm ahead of a ramp", RoundAxes, IdleThen(strayThenRamp, 1200)},
        {"steps up and down", RoundAxes, IdleThen({800.5, 6000, 801, 7999, 800, 800.25, 5000})},
        {"a second pass among the old points", RoundAxes,
         [](TChart& chart, const std::function<void()>& after) {
             TChartSeries* s = chart.Series(0);
             // 2400 points at 800 rpm, X 0 to 599.75, refreshed once.
             for (int i = 0; i < 2400; ++i) s->AddXY(i * 0.25, 800);
             after();
             for (int i = 0; i < 40; ++i) {
                 // Then 40 points each 0.1 past one of the first old points, inserted among them
                 // and alternating 5000 and 800, starting with 5000.
                 s->AddXY(i * 0.25 + 0.1, i % 2 ? 800 : 5000);
                 after();
             }
         }},
        {"a step on a right axis", [](TChart& chart) {
             RoundAxes(chart);
             // The series moves to the right axis before any point, so the right axis carries the
             // round bounds and idles at -70.
             chart.Series(0)->SetVerticalAxis(TAxisSide::Right);
         },
         IdleThen({-70, 1480, 0.5}, -70)},
        {"speeds in km/h, then engine speeds on a bottom axis of increment 10",
         [](TChart& chart) {
             // An increment of 10 suits the km/h range 10 to 50, but over 2200 to 6500 it would
             // ask for 430 intervals.
             chart.BottomAxis().SetIncrement(10);
             chart.LeftAxis().SetRoundGraduations(true);
             chart.AddSeries("Series1", QStringLiteral("1ère"));
         },
         [](TChart& chart, const std::function<void()>& after) {
             TChartSeries* s = chart.Series(0);
             // 11 points from X 10 to 50, Y falling from 3.5 to 1.5.
             for (int v = 10; v <= 50; v += 4) s->AddXY(v, 4.0 - v * 0.05);
             after();
             // The emptied series then gets 216 points from 2200 to 6500, refreshed after each.
             s->Clear();
             for (int rpm = 2200; rpm <= 6500; rpm += 20) {
                 s->AddXY(rpm, 60 + rpm * 0.01);
                 after();
             }
         }},
        {"accelerations close together, then a large one",
         [](TChart& chart) {
             chart.LeftAxis().SetRoundGraduations(true);
             chart.AddSeries("Series1", QStringLiteral("a"));
         },
         [](TChart& chart, const std::function<void()>& after) {
             TChartSeries* s = chart.Series(0);
             // Two Y values 0.0001 apart give a tiny range, then 5000 widens it by many orders of
             // magnitude in one step.
             s->AddXY(0, 0.5);
             s->AddXY(1, 0.5001);
             after();
             s->AddXY(2, 5000);
             after();
         }},
        {"fixed bounds widened with their increment",
         [](TChart& chart) {
             chart.AddSeries("Series1", QStringLiteral("a"))->AddXY(10, 1);
             chart.BottomAxis().SetAutomatic(false);
             // A fixed range of 1 with an increment of 0.05 asks for 20 intervals.
             chart.BottomAxis().SetMinMax(20, 21);
             chart.BottomAxis().SetIncrement(0.05);
         },
         [](TChart& chart, const std::function<void()>& after) {
             after();
             // 0 to 100000 with 5000 keeps 20 intervals; the increment of 1 that follows would ask
             // for 100000.
             chart.BottomAxis().SetMinMax(0, 100000);
             chart.BottomAxis().SetIncrement(5000);
             after();
             chart.BottomAxis().SetIncrement(1);
             after();
         }},
        {"points far from zero with a tiny spread",
         [](TChart& chart) {
             chart.LeftAxis().SetRoundGraduations(true);
             chart.AddSeries("Series1", QStringLiteral("a"));
         },
         [](TChart& chart, const std::function<void()>& after) {
             // 1e18 and 1e18 + 256 are both exact doubles only two steps apart, since doubles near
             // 1e18 lie 128 apart, so any step derived from the spread works with values that
             // barely differ.
             chart.Series(0)->AddXY(0, 1e18);
             chart.Series(0)->AddXY(1, 1e18 + 256);
             after();
         }},
    };
    for (const GraduationCase& c : cases) {
        TChart chart(nullptr, "Chart1");
        // Every case runs on a fresh chart of the same size, so plot areas and label room are
        // comparable.
        chart.resize(630, 380);
        c.setUp(chart);
        chart.show();
        QCoreApplication::processEvents();
        chart.Refresh();
        // The probe is created after the initial Refresh, so that layout comes before it.
        GraduationProbe probe(&chart);
        c.feed(chart, [&] {
            chart.Refresh();
            QCoreApplication::processEvents();
        });
        // The case name and Worst() are printed only when the check fails.
        EXPECT_LE(probe.Most(), 50) << c.name << ": " << probe.Worst();
        // The settings at the end still give graduations.
        for (TChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis()})
            EXPECT_GE(GraduationsOf(axis->Axis()), 2) << c.name;
    }
}

TEST(ChartGraduations, UndoingADeepZoomLaysOutAFewDozen)
{
    TChart chart(nullptr, "Chart1");
    chart.resize(630, 380);
    RoundAxes(chart);
    TChartSeries* s = chart.Series(0);
    // 14400 points, four per second for an hour: X 0 to 3599.75, Y a sawtooth from 800 to 4790.
    for (int i = 0; i < 3600 * 4; ++i) s->AddXY(i * 0.25, 800 + (i % 400) * 10);
    chart.show();
    QCoreApplication::processEvents();
    chart.Refresh();
    const double whole = chart.BottomAxis().VisibleMaximum();
    const double step = chart.BottomAxis().Axis()->tickInterval();
    // Round bounds take 3599.75 up to 4000; this maximum and the tick step are kept to compare
    // after the undo.
    ASSERT_EQ(whole, 4000.0);
    // Zoom into a few pixels, three times over: a step of a fraction of a
    // second on the bottom axis, a few rpm on the left.
    for (int k = 0; k < 3; ++k) {
        const QRectF plot = chart.Chart()->plotArea();
        // Each zoom takes an 8 by 8 pixel square from the plot centre, so three in a row shrink
        // the bottom span below 1.
        chart.Chart()->zoomIn(QRectF(plot.center(), QSizeF(8, 8)));
        chart.Refresh();
    }
    ASSERT_LT(chart.BottomAxis().VisibleMaximum() - chart.BottomAxis().VisibleMinimum(), 1.0);
    // Created after the zooms, the probe follows only what UndoZoom and the events after it cause.
    GraduationProbe probe(&chart);
    chart.UndoZoom();
    QCoreApplication::processEvents();
    EXPECT_LE(probe.Most(), 50) << probe.Worst();
    EXPECT_FALSE(chart.Zoomed());
    // The undo returns to the bounds and dynamic tick step from before the first zoom, not to
    // those of an intermediate zoom.
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), whole);
    EXPECT_EQ(chart.BottomAxis().Axis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Axis()->tickInterval(), step);
}
