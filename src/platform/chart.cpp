#include "platform/chart.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vcl {

namespace {

// The view: a drag with the left button zooms into the rectangle, a double
// click reports to the chart.
class ZoomingView : public QChartView {
public:
    ZoomingView(QChart* chart, QWidget* parent, std::function<void()>* onDblClick)
        : QChartView(chart, parent), onDblClick_(onDblClick)
    {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing, false);
    }
protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (*onDblClick_) (*onDblClick_)();
        e->accept();
    }
    // A right click would zoom out one step; the chart only undoes its zoom whole.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::RightButton) { e->accept(); return; }
        QChartView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::RightButton) { e->accept(); return; }
        QChartView::mouseReleaseEvent(e);
    }
private:
    std::function<void()>* onDblClick_;
};

// Points reach the view as about two per pixel column of the plot area,
// within these bounds of columns.
constexpr int MinViewColumns = 200;
constexpr int MaxViewColumns = 1200;

} // namespace

// ---- axis -------------------------------------------------------------------

void TChartAxis::SetAutomatic(bool on)
{
    automatic_ = on;
    chart_->Changed();
}

void TChartAxis::SetMinimum(double v)
{
    if (v > max_) throw EChartError(QStringLiteral("Le minimum de l'axe doit être inférieur ou égal au maximum"));
    min_ = v;
    chart_->Changed();
}

void TChartAxis::SetMaximum(double v)
{
    if (v < min_) throw EChartError(QStringLiteral("Le maximum de l'axe doit être supérieur ou égal au minimum"));
    max_ = v;
    chart_->Changed();
}

void TChartAxis::SetMinMax(double min, double max)
{
    if (min > max) throw EChartError(QStringLiteral("Le minimum de l'axe doit être inférieur ou égal au maximum"));
    min_ = min;
    max_ = max;
    chart_->Changed();
}

void TChartAxis::SetIncrement(double step)
{
    increment_ = step;
    chart_->Changed();
}

void TChartAxis::SetRoundGraduations(bool on)
{
    round_ = on;
    chart_->Changed();
}

void TChartAxis::SetRoundBounds(bool on)
{
    roundBounds_ = on;
    chart_->Changed();
}

void TChartAxis::SetTitle(const QString& title)
{
    title_ = title;
    axis_->setTitleText(title);
}

void TChartAxis::SetGrid(bool on)
{
    grid_ = on;
    axis_->setGridLineVisible(on);
}

double TChartAxis::VisibleMinimum() const { return axis_->min(); }
double TChartAxis::VisibleMaximum() const { return axis_->max(); }

// ---- series -----------------------------------------------------------------

TChartSeries::TChartSeries(TChart* chart, QLineSeries* view, const QString& name, Kind kind)
    : chart_(chart), view_(view), name_(name), kind_(kind)
{
    ApplyPen();
}

void TChartSeries::Clear()
{
    xs_.clear();
    ys_.clear();
    xs_.shrink_to_fit();
    ys_.shrink_to_fit();
    blockMin_.clear();
    blockMax_.clear();
    minX_ = maxX_ = minY_ = maxY_ = 0;
    sortedX_ = true;
    chart_->Changed();
}

void TChartSeries::AddXY(double x, double y)
{
    const auto i = static_cast<unsigned>(xs_.size());
    if (xs_.empty()) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
    } else {
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
        if (x < xs_.back()) {
            if (keepAscending_) {
                Insert(static_cast<size_t>(std::upper_bound(xs_.begin(), xs_.end(), x) - xs_.begin()), x, y);
                chart_->Changed();
                return;
            }
            sortedX_ = false;
        }
    }
    xs_.push_back(x);
    ys_.push_back(y);
    if (i % BlockSize == 0) {
        blockMin_.push_back(i);
        blockMax_.push_back(i);
    } else {
        if (y < ys_[blockMin_.back()]) blockMin_.back() = i;
        if (y > ys_[blockMax_.back()]) blockMax_.back() = i;
    }
    chart_->Changed();
}

void TChartSeries::RescanBlock(size_t block)
{
    const size_t from = block * BlockSize, to = std::min(xs_.size(), from + BlockSize);
    auto lo = static_cast<unsigned>(from), hi = lo;
    for (size_t j = from + 1; j < to; ++j) {
        if (ys_[j] < ys_[lo]) lo = static_cast<unsigned>(j);
        if (ys_[j] > ys_[hi]) hi = static_cast<unsigned>(j);
    }
    blockMin_[block] = lo;
    blockMax_[block] = hi;
}

void TChartSeries::Insert(size_t at, double x, double y)
{
    xs_.insert(xs_.begin() + static_cast<std::ptrdiff_t>(at), x);
    ys_.insert(ys_.begin() + static_cast<std::ptrdiff_t>(at), y);
    // Every later point moved up by one: each later block gave its last point
    // to the next block and took the last point of the block before.
    const size_t first = at / BlockSize;
    const size_t blocks = (xs_.size() + BlockSize - 1) / BlockSize;
    for (size_t b = first; b < blockMin_.size(); ++b) {
        if (blockMin_[b] >= at) ++blockMin_[b];
        if (blockMax_[b] >= at) ++blockMax_[b];
    }
    const size_t known = blockMin_.size();
    blockMin_.resize(blocks);
    blockMax_.resize(blocks);
    for (size_t b = first; b < blocks; ++b) {
        const auto start = static_cast<unsigned>(b * BlockSize), end = start + BlockSize;
        if (b == first || b >= known || blockMin_[b] >= end || blockMax_[b] >= end) {
            RescanBlock(b);
            continue;
        }
        if (ys_[start] < ys_[blockMin_[b]]) blockMin_[b] = start;
        if (ys_[start] > ys_[blockMax_[b]]) blockMax_[b] = start;
    }
}

static void CheckIndex(int i, int count)
{
    if (i < 0 || i >= count)
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(i));
}

double TChartSeries::XValue(int i) const
{
    CheckIndex(i, Count());
    return xs_[static_cast<size_t>(i)];
}

double TChartSeries::YValue(int i) const
{
    CheckIndex(i, Count());
    return ys_[static_cast<size_t>(i)];
}

double TChartSeries::MaxYValue() const { return xs_.empty() ? 0.0 : maxY_; }

void TChartSeries::SetActive(bool on)
{
    active_ = on;
    chart_->Changed();
}

void TChartSeries::SetTitle(const QString& title)
{
    title_ = title;
    view_->setName(title);
    chart_->Changed();
}

void TChartSeries::SetColor(const QColor& c) { color_ = c; ApplyPen(); }
void TChartSeries::SetLineWidth(int w) { width_ = w; ApplyPen(); }
void TChartSeries::SetPenStyle(Qt::PenStyle s) { style_ = s; ApplyPen(); }

void TChartSeries::ApplyPen()
{
    QPen pen(color_);
    pen.setWidth(width_);
    pen.setStyle(style_);
    view_->setPen(pen);
}

void TChartSeries::SetVerticalAxis(TAxisSide side)
{
    if (side == TAxisSide::Bottom || side == side_) return;
    view_->detachAxis(side_ == TAxisSide::Left ? chart_->left_->Axis() : chart_->right_->Axis());
    side_ = side;
    view_->attachAxis(side_ == TAxisSide::Left ? chart_->left_->Axis() : chart_->right_->Axis());
    chart_->Changed();
}

QList<QPointF> TChartSeries::Decimated(double x0, double x1, int columns) const
{
    QList<QPointF> out;
    size_t i0 = 0, i1 = xs_.size();
    if (sortedX_ && !xs_.empty()) {
        // One point beyond each end keeps the line running to the edges.
        i0 = static_cast<size_t>(std::lower_bound(xs_.begin(), xs_.end(), x0) - xs_.begin());
        if (i0 > 0) --i0;
        i1 = static_cast<size_t>(std::upper_bound(xs_.begin(), xs_.end(), x1) - xs_.begin());
        if (i1 < xs_.size()) ++i1;
    }
    if (i1 <= i0) return out;
    const size_t n = i1 - i0;
    auto add = [&](size_t i) { out.append(QPointF(xs_[i], ys_[i])); };
    if (n <= static_cast<size_t>(columns) * 4) {
        out.reserve(static_cast<int>(n));
        for (size_t i = i0; i < i1; ++i) add(i);
        return out;
    }
    const size_t perColumn = (n + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns);
    out.reserve(columns * 2 + 2);
    add(i0);
    auto emitPair = [&](size_t lo, size_t hi) {
        if (lo == hi) { add(lo); return; }
        add(std::min(lo, hi));
        add(std::max(lo, hi));
    };
    size_t i = i0 + 1;
    const size_t end = i1 - 1;
    const double* y = ys_.data();
    while (i < end) {
        const size_t stop = std::min(end, i + perColumn);
        size_t lo = i, hi = i;
        double loY = y[i], hiY = y[i];
        auto scan = [&](size_t from, size_t to) {
            for (size_t j = from; j < to; ++j) {
                if (y[j] < loY) { loY = y[j]; lo = j; }
                if (y[j] > hiY) { hiY = y[j]; hi = j; }
            }
        };
        // Points up to the first whole block, the whole blocks from their
        // summaries, then the points after the last one.
        const size_t firstBlock = (i + BlockSize - 1) / BlockSize;
        const size_t lastBlock = stop / BlockSize;   // one past
        if (firstBlock < lastBlock) {
            scan(i, firstBlock * BlockSize);
            for (size_t b = firstBlock; b < lastBlock; ++b) {
                if (y[blockMin_[b]] < loY) { loY = y[blockMin_[b]]; lo = blockMin_[b]; }
                if (y[blockMax_[b]] > hiY) { hiY = y[blockMax_[b]]; hi = blockMax_[b]; }
            }
            scan(lastBlock * BlockSize, stop);
        } else {
            scan(i, stop);
        }
        emitPair(lo, hi);
        i = stop;
    }
    add(end);
    return out;
}

int TChartSeries::ViewPointCount() const { return static_cast<int>(view_->count()); }

// ---- chart ------------------------------------------------------------------

TChart::TChart(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    chart_ = new QChart();
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignRight);
    // Graduation labels with the system's decimal separator.
    QLocale numbers = DecimalSeparator() == QLatin1Char(',') ? QLocale(QLocale::French) : QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    chart_->setLocale(numbers);
    chart_->setLocalizeNumbers(true);
    chart_->setMargins(QMargins(2, 2, 2, 2));
    view_ = new ZoomingView(chart_, this, &OnDblClick);
    view_->setObjectName(QString::fromLatin1(name) + QStringLiteral("View"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    auto* bottom = new QValueAxis;
    auto* left = new QValueAxis;
    auto* right = new QValueAxis;
    chart_->addAxis(bottom, Qt::AlignBottom);
    chart_->addAxis(left, Qt::AlignLeft);
    chart_->addAxis(right, Qt::AlignRight);
    bottom_.reset(new TChartAxis(this, bottom));
    left_.reset(new TChartAxis(this, left));
    right_.reset(new TChartAxis(this, right));
    right->setVisible(false);
    for (QValueAxis* a : {bottom, left, right}) {
        a->setLabelFormat(QStringLiteral("%.6g"));
        // A zoom moves the visible range: show that range's points in detail.
        QObject::connect(a, &QValueAxis::rangeChanged, this, [this] {
            if (!syncing_) Changed();
        });
    }
}

TChart::~TChart() = default;

TChartSeries* TChart::AddSeries(const char* name, const QString& title, TChartSeries::Kind kind)
{
    auto* view = new QLineSeries;
    view->setObjectName(QString::fromLatin1(name));
    view->setPointsVisible(false);
    chart_->addSeries(view);
    view->attachAxis(bottom_->Axis());
    view->attachAxis(left_->Axis());
    series_.emplace_back(new TChartSeries(this, view, QString::fromLatin1(name), kind));
    TChartSeries* s = series_.back().get();
    s->SetTitle(title);
    return s;
}

void TChart::SetTitle(const QString& title) { chart_->setTitle(title); }
void TChart::SetTitleVisible(bool on)
{
    if (!on) chart_->setTitle(QString());
}
void TChart::SetLegendVisible(bool on) { chart_->legend()->setVisible(on); }
bool TChart::LegendVisible() const { return chart_->legend()->isVisible(); }
void TChart::SetBackground(const QColor& c)
{
    chart_->setBackgroundBrush(c);
    chart_->setPlotAreaBackgroundVisible(false);
}

void TChart::UndoZoom()
{
    // The whole range comes back at once and is laid out with the graduations
    // set then, whose step suits the zoomed range: a fixed count until the
    // refresh sets the step for the whole range.
    if (chart_->isZoomed())
        for (TChartAxis* axis : {bottom_.get(), left_.get(), right_.get()})
            if (axis->axis_->tickType() == QValueAxis::TicksDynamic) axis->axis_->setTickType(QValueAxis::TicksFixed);
    chart_->zoomReset();
    Refresh();
}

bool TChart::Zoomed() const { return chart_->isZoomed(); }

void TChart::Changed()
{
    if (syncPending_) return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (syncPending_) Sync();
    });
}

void TChart::Refresh() { Sync(); }

void TChart::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Changed();
}

namespace {

// The most graduations a step may give along an axis: more would hide each
// other, and the view lays out every one of them (text included) each time
// the range moves.
constexpr double MostGraduations = 40;

// A round step (1, 2 or 5 times a power of ten) for about six graduations.
double RoundStep(double span)
{
    const double rough = span / 6;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    double step = decade;
    for (double m : {2.0, 5.0, 10.0})
        if (rough > step) step = decade * m;
    return step;
}

// Graduations a step lays out from lo to hi; infinity when the step is not a
// usable number, or too small beside the bounds to move from one graduation
// to the next.
double DynamicGraduations(double step, double lo, double hi)
{
    constexpr double none = std::numeric_limits<double>::infinity();
    if (!std::isfinite(step) || !(step > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return none;
    const double far = std::max(std::abs(lo), std::abs(hi));
    if ((far + step) - far < step * 0.999) return none;
    return std::floor((hi - lo) / step) + 1;
}

} // namespace

void TChart::ApplyAxis(TChartAxis& axis, double lo, double hi, const Graduations& g)
{
    QValueAxis* a = axis.axis_;
    if (a->min() != lo || a->max() != hi) {
        // The view lays the new range out at once, with the graduations set
        // at that moment: a step kept from a narrower range would give
        // thousands. Those fall back to the fixed count first.
        if (a->tickType() == QValueAxis::TicksDynamic &&
            DynamicGraduations(a->tickInterval(), lo, hi) > MostGraduations + 1)
            a->setTickType(QValueAxis::TicksFixed);
        // The view lays its points out again on every change of a range:
        // empty it first, so that the new points are laid out once, when they come.
        for (const auto& s : series_) s->view_->clear();
        a->setRange(lo, hi);
    }
    // Each change lays the chart out again: set only what differs. The step
    // suits the range now set; with the fixed count still on, it costs
    // nothing until the switch.
    if (g.dynamic) {
        if (a->tickInterval() != g.step) a->setTickInterval(g.step);
        if (a->tickAnchor() != g.anchor) a->setTickAnchor(g.anchor);
        if (a->tickType() != QValueAxis::TicksDynamic) a->setTickType(QValueAxis::TicksDynamic);
    } else {
        if (a->tickType() != QValueAxis::TicksFixed) a->setTickType(QValueAxis::TicksFixed);
        if (a->tickCount() != g.count) a->setTickCount(g.count);
    }
}

void TChart::SyncAxis(TChartAxis& axis, bool horizontal)
{
    double lo = axis.axis_->min(), hi = axis.axis_->max();
    if (axis.automatic_ && !chart_->isZoomed()) {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (const auto& s : series_) {
            if (!s->active_ || s->xs_.empty()) continue;
            if (!horizontal) {
                const bool onThis = (&axis == left_.get()) == (s->side_ == TAxisSide::Left);
                if (!onThis) continue;
            }
            const std::vector<double>& v = horizontal ? s->xs_ : s->ys_;
            if (horizontal && s->sortedX_) {
                lo = std::min(lo, v.front());
                hi = std::max(hi, v.back());
            } else if (!horizontal) {
                lo = std::min(lo, s->minY_);
                hi = std::max(hi, s->maxY_);
            } else {
                lo = std::min(lo, s->minX_);
                hi = std::max(hi, s->maxX_);
            }
        }
        if (lo > hi) { lo = 0; hi = horizontal ? 100 : 1; }
        if (lo == hi) { lo -= 1; hi += 1; }
        if (axis.roundBounds_ && axis.increment_ <= 0) {
            // Out to the graduations around the points: a growing series moves
            // the bounds only when it passes one.
            const double step = RoundStep(hi - lo);
            lo = std::floor(lo / step) * step;
            hi = std::ceil(hi / step) * step;
        }
        axis.min_ = lo;
        axis.max_ = hi;
    } else if (!chart_->isZoomed()) {
        lo = axis.min_;
        hi = axis.max_;
    }
    const double span = hi - lo;
    // Labels along the bottom need about 30 pixels each to stay apart.
    const double width = chart_->plotArea().width();
    const double most = horizontal && width > 0 ? std::max(2.0, std::min(MostGraduations, width / 30)) : MostGraduations;
    double increment = axis.increment_;
    if (increment <= 0 && axis.round_ && span > 0) increment = RoundStep(span);
    Graduations g;
    g.count = horizontal ? 11 : 6;
    if (increment > 0 && span > 0 && std::isfinite(increment)) {
        double step = increment;
        // Too many graduations would hide each other: keep every k-th.
        while (span / step > most) step *= 2;
        // A step the bounds cannot use (far from zero with a tiny spread)
        // leaves the fixed count.
        if (DynamicGraduations(step, lo, hi) <= most + 1) {
            g.dynamic = true;
            g.step = step;
            g.anchor = std::ceil(lo / step) * step;
        }
    }
    ApplyAxis(axis, lo, hi, g);
}

void TChart::Sync()
{
    syncPending_ = false;
    syncing_ = true;

    const bool rightUsed = std::any_of(series_.begin(), series_.end(),
                                       [](const auto& s) { return s->active_ && s->side_ == TAxisSide::Right; });
    right_->axis_->setVisible(rightUsed);
    SyncAxis(*bottom_, true);
    SyncAxis(*left_, false);
    if (rightUsed) SyncAxis(*right_, false);

    const double vx0 = bottom_->axis_->min(), vx1 = bottom_->axis_->max();
    const int columns = std::clamp(static_cast<int>(chart_->plotArea().width() / 2), MinViewColumns, MaxViewColumns);
    for (const auto& s : series_) {
        s->view_->setVisible(s->active_);
        const auto markers = chart_->legend()->markers(s->view_);
        for (QLegendMarker* m : markers) m->setVisible(s->active_ && !s->title_.isEmpty());
        if (!s->active_) continue;
        s->view_->replace(s->Decimated(vx0, vx1, columns));
    }
    syncing_ = false;
}

} // namespace vcl
