#pragma once
// What the benchmarks share: a headless application with the French decimal
// comma, a clock that moves at the wire's pace, and percentiles.
#include <QByteArray>
#include <algorithm>
#include <vector>

#include "app/main1.h"
#include "platform/application.h"
#include "platform/services.h"

// Moves on by one reply of a 38400-baud interface (1/240 s) per Tick.
class WireClock : public vcl::ClockService {
public:
    WireClock() { vcl::SetClock(this); }
    ~WireClock() override { vcl::SetClock(nullptr); }
    double Now() override { return now; }
    void Tick() { now += 1.0 / 240.0 / 86400.0; }
    double now = 46000.5;
};

// The application, headless unless a platform is named, with fresh unit state.
class BenchApplication {
public:
    BenchApplication(int& argc, char** argv) : app_(Offscreen(argc), argv)
    {
        app_.SetTitle(QStringLiteral("Varlim"));
        vcl::SetDecimalSeparator(QLatin1Char(','));
    }
private:
    static int& Offscreen(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    vcl::TApplication app_;
};

inline double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}
