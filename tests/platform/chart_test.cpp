#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QMouseEvent>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

#include "platform/chart.h"

using namespace vcl;

TEST(Chart, SeriesKeepPointsAndReportThem)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("1ère"));
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->MaxYValue(), 0.0);
    s->AddXY(10, -3.5);
    s->AddXY(20, -1.25);
    s->AddXY(30, -2);
    EXPECT_EQ(s->Count(), 3);
    EXPECT_EQ(s->XValue(1), 20.0);
    EXPECT_EQ(s->YValue(1), -1.25);
    // The largest Y of negative points is negative, not 0.
    EXPECT_EQ(s->MaxYValue(), -1.25);
    EXPECT_THROW(s->XValue(3), EListError);
    EXPECT_THROW(s->YValue(-1), EListError);
    s->Clear();
    EXPECT_EQ(s->Count(), 0);
    EXPECT_THROW(s->XValue(0), EListError);
    EXPECT_EQ(s->Name(), QStringLiteral("Series1"));
    EXPECT_EQ(s->Title(), QStringLiteral("1ère"));
}

TEST(Chart, AutomaticAxesFollowTheActiveSeriesOnTheirSide)
{
    TChart chart(nullptr, "Chart1");
    chart.resize(400, 300);
    TChartSeries* rpm = chart.AddSeries("Series1", QStringLiteral("RPM"), TChartSeries::Kind::Line);
    TChartSeries* boost = chart.AddSeries("Series2", QStringLiteral("mBar"), TChartSeries::Kind::Line);
    boost->SetVerticalAxis(TAxisSide::Right);
    rpm->AddXY(0, 800);
    rpm->AddXY(5, 4200);
    boost->AddXY(1, -70);
    boost->AddXY(6, 430);
    chart.Refresh();
    EXPECT_EQ(chart.BottomAxis().VisibleMinimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), 6.0);
    EXPECT_EQ(chart.LeftAxis().VisibleMinimum(), 800.0);
    EXPECT_EQ(chart.LeftAxis().VisibleMaximum(), 4200.0);
    EXPECT_EQ(chart.RightAxis().VisibleMinimum(), -70.0);
    EXPECT_EQ(chart.RightAxis().VisibleMaximum(), 430.0);
    EXPECT_TRUE(chart.RightAxis().Axis()->isVisible());
    // An inactive series neither shows nor counts for the bounds.
    boost->SetActive(false);
    chart.Refresh();
    EXPECT_FALSE(boost->View()->isVisible());
    EXPECT_FALSE(chart.RightAxis().Axis()->isVisible());
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), 5.0);
}

TEST(Chart, FixedBoundsAndTheirRefusals)
{
    TChart chart(nullptr, "Chart1");
    TChartAxis& left = chart.LeftAxis();
    left.SetAutomatic(false);
    left.SetMinMax(-1, 8);
    left.SetIncrement(0.9);
    chart.Refresh();
    EXPECT_EQ(left.VisibleMinimum(), -1.0);
    EXPECT_EQ(left.VisibleMaximum(), 8.0);
    EXPECT_EQ(left.Axis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_DOUBLE_EQ(left.Axis()->tickInterval(), 0.9);
    // A minimum above the maximum is refused and changes nothing.
    EXPECT_THROW(left.SetMinimum(9), EChartError);
    EXPECT_THROW(left.SetMaximum(-2), EChartError);
    EXPECT_EQ(left.Minimum(), -1.0);
    EXPECT_EQ(left.Maximum(), 8.0);
    // Back to automatic, the fixed bounds give way to the points.
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    s->AddXY(0, 2);
    s->AddXY(1, 3);
    left.SetAutomatic(true);
    left.SetIncrement(0);
    chart.Refresh();
    EXPECT_EQ(left.VisibleMinimum(), 2.0);
    EXPECT_EQ(left.VisibleMaximum(), 3.0);
    EXPECT_EQ(left.Axis()->tickType(), QValueAxis::TicksFixed);
}

TEST(Chart, UndoZoomGoesBackToTheWholeRange)
{
    TChart chart(nullptr, "Chart1");
    chart.resize(500, 400);
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    for (int i = 0; i <= 100; ++i) s->AddXY(i, i * 0.5);
    chart.show();
    chart.Refresh();
    QCoreApplication::processEvents();
    chart.Chart()->zoomIn(QRectF(chart.Chart()->plotArea().center(), QSizeF(40, 40)));
    EXPECT_TRUE(chart.Zoomed());
    EXPECT_LT(chart.BottomAxis().VisibleMaximum() - chart.BottomAxis().VisibleMinimum(), 100.0);
    // Points added while zoomed do not undo the zoom.
    s->AddXY(101, 50);
    chart.Refresh();
    EXPECT_TRUE(chart.Zoomed());
    int clicks = 0;
    chart.OnDblClick = [&] { ++clicks; chart.UndoZoom(); };
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart.ChartView()->viewport(), &dbl);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_EQ(chart.BottomAxis().VisibleMinimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis().VisibleMaximum(), 101.0);
}

TEST(Chart, LongSeriesReachTheViewDecimatedWithTheirExtremes)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    const int n = 200000;
    for (int i = 0; i < n; ++i) s->AddXY(i * 0.01, std::sin(i * 0.001) * 1000);
    s->AddXY(n * 0.01, 5000);   // a lone spike at the end
    s->AddXY(n * 0.01 + 0.01, 0);
    chart.Refresh();
    const int shown = s->ViewPointCount();
    EXPECT_GT(shown, 100);
    EXPECT_LE(shown, 2 * 1200 + 2);
    const auto pts = s->View()->points();
    double hi = -1e9, lo = 1e9;
    for (const QPointF& p : pts) { hi = std::max(hi, p.y()); lo = std::min(lo, p.y()); }
    EXPECT_EQ(hi, 5000.0);
    EXPECT_NEAR(lo, -1000.0, 0.01);
    for (int i = 1; i < pts.size(); ++i) ASSERT_LE(pts[i - 1].x(), pts[i].x());
    // The same extremes come from the block summaries as from a plain scan.
    const auto direct = s->Decimated(0, 1e9, 1200);
    EXPECT_EQ(direct.size(), pts.size());
    // Short series reach the view whole.
    TChartSeries* shortOne = chart.AddSeries("Series2", QStringLiteral("b"));
    for (int i = 0; i < 50; ++i) shortOne->AddXY(i, i);
    chart.Refresh();
    EXPECT_EQ(shortOne->ViewPointCount(), 50);
}

TEST(Chart, LegendListsActiveTitledSeries)
{
    TChart chart(nullptr, "Chart1");
    TChartSeries* a = chart.AddSeries("Series8", QStringLiteral("Max"));
    TChartSeries* b = chart.AddSeries("Series9", QString(), TChartSeries::Kind::Line);
    b->SetActive(false);
    a->SetColor(Qt::black);
    a->SetLineWidth(2);
    chart.show();
    chart.Refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart.Chart()->legend()->markers(a->View()).first()->isVisible());
    EXPECT_FALSE(chart.Chart()->legend()->markers(b->View()).first()->isVisible());
    EXPECT_EQ(a->View()->pen().width(), 2);
    EXPECT_EQ(a->View()->pen().color(), QColor(Qt::black));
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
    chart.resize(300, 200);
    chart.show();
    TChartSeries* s = chart.AddSeries("Series1", QStringLiteral("a"));
    s->AddXY(0, 0);
    s->AddXY(200, 1);
    chart.BottomAxis().SetIncrement(10);
    QApplication::processEvents();
    chart.Refresh();
    const double width = chart.Chart()->plotArea().width();
    ASSERT_GT(width, 0);
    const double interval = chart.BottomAxis().Axis()->tickInterval();
    EXPECT_GE(interval, 20.0);
    EXPECT_LE(200 / interval, width / 30);
}

TEST(Chart, GraduationLabelsUseTheDecimalSeparator)
{
    TChart chart(nullptr, "Chart1");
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
    for (int x = 0; x < static_cast<int>(plot.left()) - 4; ++x)
        for (int y = static_cast<int>(plot.top()); y < static_cast<int>(plot.bottom()); ++y)
            if (qGray(img.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
}
