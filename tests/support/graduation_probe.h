#pragma once
// Watches the value axes of a chart and keeps the largest number of
// graduations any of them would have laid out at any moment: after every
// change of range or of graduation settings, whatever the order of the calls.
// A range laid out with the step of an older, narrower range (thousands of
// graduations) is what froze the program; the settings at the end alone do
// not show it.
#include <QObject>
#include <QString>
#include <QValueAxis>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/chart.h"

// Graduations the view lays out for the axis's settings as they are now,
// counted the way the view counts them (from the first step at or after the
// minimum up to the maximum), stopping at `cap`.
inline long long GraduationsOf(const QValueAxis* a, long long cap = 1000000)
{
    if (a->tickType() == QValueAxis::TicksFixed) return a->tickCount();
    const double interval = a->tickInterval(), anchor = a->tickAnchor(), lo = a->min(), hi = a->max();
    if (!(interval > 0) || !std::isfinite(interval)) return 0;
    const double first = anchor - std::floor((anchor - lo) / interval) * interval;
    long long n = 0;
    for (double v = first; v <= hi && n < cap; v += interval) {
        ++n;
        if (v + interval == v) return cap;   // a step too small to move on: no end
    }
    return n;
}

class GraduationProbe {
public:
    explicit GraduationProbe(vcl::TChart* chart)
    {
        for (vcl::TChartAxis* axis : {&chart->BottomAxis(), &chart->LeftAxis(), &chart->RightAxis()})
            Watch(axis->Axis());
    }
    // A new range is laid out once both of its bounds are set (rangeChanged),
    // not in between.
    void Watch(QValueAxis* a)
    {
        auto* ctx = new QObject;
        holders_.emplace_back(ctx);
        auto look = [this, a] { Look(a); };
        QObject::connect(a, &QValueAxis::rangeChanged, ctx, look);
        QObject::connect(a, &QValueAxis::tickIntervalChanged, ctx, look);
        QObject::connect(a, &QValueAxis::tickAnchorChanged, ctx, look);
        QObject::connect(a, &QValueAxis::tickTypeChanged, ctx, look);
        QObject::connect(a, &QValueAxis::tickCountChanged, ctx, look);
        Look(a);
    }
    // The most graduations seen since the probe started or was reset.
    long long Most() const { return most_; }
    // The axis settings at that moment, for the failure message.
    std::string Worst() const { return worst_.toStdString(); }
    void Reset()
    {
        most_ = 0;
        worst_.clear();
    }

private:
    void Look(const QValueAxis* a)
    {
        const long long n = GraduationsOf(a);
        if (n <= most_) return;
        most_ = n;
        worst_ = QStringLiteral("%1 graduations: range %2 .. %3, %4, interval %5, anchor %6, count %7")
                     .arg(n)
                     .arg(a->min(), 0, 'g', 17)
                     .arg(a->max(), 0, 'g', 17)
                     .arg(a->tickType() == QValueAxis::TicksFixed ? QStringLiteral("fixed") : QStringLiteral("dynamic"))
                     .arg(a->tickInterval(), 0, 'g', 17)
                     .arg(a->tickAnchor(), 0, 'g', 17)
                     .arg(a->tickCount());
    }
    std::vector<std::unique_ptr<QObject>> holders_;
    long long most_ = 0;
    QString worst_;
};
