#pragma once
// Charts: series of (X, Y) points drawn against a bottom axis and a left or
// right axis, on Qt Charts. The series keep their points themselves and hand
// the view at most a few points per pixel column, so a series of an hour of
// samples adds a point in constant time and repaints as fast as a short one.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sysutils.h"

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace vcl {

class TChart;

enum class TAxisSide { Left, Right, Bottom };

class TChartAxis {
public:
    // Automatic: the bounds follow the points of the active series.
    void SetAutomatic(bool on);
    bool Automatic() const { return automatic_; }
    // Fixed bounds; a minimum above the current maximum, or a maximum below
    // the current minimum, is refused with EChartError and changes nothing.
    void SetMinimum(double v);
    void SetMaximum(double v);
    void SetMinMax(double min, double max);
    double Minimum() const { return min_; }
    double Maximum() const { return max_; }
    // Desired distance between graduations; 0 lets the chart choose.
    void SetIncrement(double step);
    double Increment() const { return increment_; }
    // Without a desired increment, graduations at round values (1, 2 or 5
    // times a power of ten) instead of evenly spread ones; the range is kept.
    void SetRoundGraduations(bool on);
    bool RoundGraduations() const { return round_; }
    // Automatic bounds out to the round graduations around the points, so
    // that a growing series moves them only when it passes one (and the view
    // is laid out again that seldom).
    void SetRoundBounds(bool on);
    bool RoundBounds() const { return roundBounds_; }
    void SetTitle(const QString& title);
    QString Title() const { return title_; }
    void SetGrid(bool on);
    bool Grid() const { return grid_; }
    // Bounds the view shows now (after a zoom, the zoomed ones).
    double VisibleMinimum() const;
    double VisibleMaximum() const;
    QValueAxis* Axis() const { return axis_; }

private:
    friend class TChart;
    TChartAxis(TChart* chart, QValueAxis* axis) : chart_(chart), axis_(axis) {}
    TChart* chart_;
    QValueAxis* axis_;
    bool automatic_ = true;
    double min_ = 0, max_ = 100;
    double increment_ = 0;
    bool round_ = false;
    bool roundBounds_ = false;
    QString title_;
    bool grid_ = true;
};

class TChartSeries {
public:
    enum class Kind { FastLine, Line };
    void Clear();
    void AddXY(double x, double y);
    int Count() const { return static_cast<int>(xs_.size()); }
    // Raises EListError for an index outside 0 .. Count() - 1.
    double XValue(int i) const;
    double YValue(int i) const;
    // X kept in ascending order: a point whose X is smaller than the last one's
    // is inserted after the points of smaller or equal X instead of appended.
    void SetKeepXAscending(bool on) { keepAscending_ = on; }
    bool KeepXAscending() const { return keepAscending_; }
    // Largest Y of the points; 0 for an empty series.
    double MaxYValue() const;
    void SetActive(bool on);
    bool Active() const { return active_; }
    void SetTitle(const QString& title);
    QString Title() const { return title_; }
    void SetColor(const QColor& c);
    QColor Color() const { return color_; }
    void SetLineWidth(int w);
    int LineWidth() const { return width_; }
    void SetPenStyle(Qt::PenStyle s);
    Qt::PenStyle PenStyle() const { return style_; }
    // The vertical axis the series is drawn against (left unless said).
    void SetVerticalAxis(TAxisSide side);
    TAxisSide VerticalAxis() const { return side_; }
    Kind SeriesKind() const { return kind_; }
    QString Name() const { return name_; }
    QLineSeries* View() const { return view_; }
    // Points handed to the view at the last refresh.
    int ViewPointCount() const;
    // The points between x0 and x1 (by index when X is not ascending), cut to
    // about two per column: the lowest and highest of each column in order.
    QList<QPointF> Decimated(double x0, double x1, int columns) const;

private:
    friend class TChart;
    TChartSeries(TChart* chart, QLineSeries* view, const QString& name, Kind kind);
    void ApplyPen();
    void Insert(size_t at, double x, double y);
    void RescanBlock(size_t block);
    TChart* chart_;
    QLineSeries* view_;
    QString name_;
    Kind kind_;
    std::vector<double> xs_, ys_;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    bool sortedX_ = true;
    bool keepAscending_ = false;
    // Lowest and highest point of every block of BlockSize points, kept as
    // points are added, so a long series decimates without reading them all.
    static constexpr int BlockSize = 64;
    std::vector<unsigned> blockMin_, blockMax_;
    bool active_ = true;
    QString title_;
    QColor color_ = Qt::red;
    int width_ = 1;
    Qt::PenStyle style_ = Qt::SolidLine;
    TAxisSide side_ = TAxisSide::Left;
};

class TChart : public QWidget {
public:
    TChart(QWidget* parent, const char* name);
    ~TChart() override;
    TChartSeries* AddSeries(const char* name, const QString& title, TChartSeries::Kind kind = TChartSeries::Kind::FastLine);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TChartSeries* Series(int i) const { return series_.at(static_cast<size_t>(i)).get(); }
    TChartAxis& LeftAxis() { return *left_; }
    TChartAxis& RightAxis() { return *right_; }
    TChartAxis& BottomAxis() { return *bottom_; }
    void SetTitle(const QString& title);
    void SetTitleVisible(bool on);
    void SetLegendVisible(bool on);
    bool LegendVisible() const;
    void SetBackground(const QColor& c);
    // A rectangle dragged with the left button zooms into it; this goes back.
    void UndoZoom();
    bool Zoomed() const;
    // Pushes the points to the view now instead of at the next event-loop pass.
    void Refresh();
    std::function<void()> OnDblClick;
    QChart* Chart() const { return chart_; }
    QChartView* ChartView() const { return view_; }

protected:
    // A new size gives the view a new number of pixel columns to fill.
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TChartSeries;
    friend class TChartAxis;
    void Changed();
    void Sync();
    void SyncAxis(TChartAxis& axis, bool horizontal);
    // What an axis shows: a step from an anchor, or a fixed count spread evenly.
    struct Graduations {
        bool dynamic = false;
        double step = 0, anchor = 0;
        int count = 0;
    };
    // Sets the range and the graduations in an order that never lays out
    // more than a few dozen graduations on the way.
    void ApplyAxis(TChartAxis& axis, double lo, double hi, const Graduations& g);
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    std::unique_ptr<TChartAxis> left_, right_, bottom_;
    std::vector<std::unique_ptr<TChartSeries>> series_;
    bool syncPending_ = false;
    bool syncing_ = false;
};

// The chart's own refusals (an axis bound on the wrong side of the other).
class EChartError : public Exception {
public:
    using Exception::Exception;
};

} // namespace vcl
