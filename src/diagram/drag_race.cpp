/*
 * Runs the drag race step by step. Start resets both cars and puts them at the lowest speed that
 * both best-acceleration curves cover. Each Step adds the current point's acceleration times dt to
 * each car's speed, moves the car's point index forward to match that speed, and adds to its
 * distance. Lines appends each car's 100 km/h, 400 m and 80-120 results, each only once. Curves
 * are read through RaceCurve, so a bad index raises the list error from CheckPoint. Car B takes
 * part only while its curve has points.
 */
#include "diagram/drag_race.h"

#include <algorithm>

#include "platform/sysutils.h"
#include "platform/units.h"

using vcl::Extended;

// Any index outside 0 .. count-1 raises the list error with that index, so every index of an empty
// curve fails.
static void CheckPoint(int i, int count)
{
    if (i < 0 || i >= count) throw vcl::EListError(QStringLiteral("Index de liste hors limites (%1)").arg(i));
}

double PointsCurve::X(int i) const
{
    CheckPoint(i, Count());
    return points[static_cast<size_t>(i)].x();
}

double PointsCurve::Y(int i) const
{
    CheckPoint(i, Count());
    return points[static_cast<size_t>(i)].y();
}

void DragRace::Start(const RaceCurve& a, const RaceCurve& b)
{
    // Resets time, track offset and both cars, which also clears their written-line flags and
    // point indices.
    t = 0;
    offset = 4;
    carOffset = 4;
    A = RaceCar();
    B = RaceCar();
    // The lowest speed both curves cover.
    double start = a.X(0);
    // An empty memorised curve leaves car A's first speed as the start, and car B stays at rest.
    withB = b.Count() > 0;
    if (withB) start = std::max(start, b.X(0));
    // Curve X values are km/h while the cars move in m/s, hence the division.
    vS = static_cast<float>(start / units::KmhPerMs);
    A.v = vS;
    B.v = withB ? vS : 0.0f;
}

void DragRace::Step(const RaceCurve& a, const RaceCurve& b, float vmaxA, float vmaxB, QStringList& linesA,
                    QStringList& linesB)
{
    withB = b.Count() > 0;
    // Speed grows only below the car's top speed, using the acceleration of the point reached at
    // the previous step. The loops below then move each index to the first point whose speed
    // reaches the car's. They stop at the last point, so Y never reads past the curve.
    if (A.v * units::KmhPerMs < vmaxA) A.v = static_cast<float>(A.v + a.Y(A.i) * dt);
    if (withB && B.v * units::KmhPerMs < vmaxB) B.v = static_cast<float>(B.v + b.Y(B.i) * dt);
    while (a.X(A.i) < A.v * units::KmhPerMs && A.i < a.Count() - 1) ++A.i;
    if (withB)
        while (b.X(B.i) < B.v * units::KmhPerMs && B.i < b.Count() - 1) ++B.i;
    // Distance uses the speed already updated in this step.
    A.d = A.d + A.v * dt;
    t = t + dt;
    B.d = B.d + B.v * dt;
    carOffset = offset;
    Lines(A, linesA);
    if (withB) Lines(B, linesB);
    // The visible track moves on by 1000 m once car A is more than 1000 m past the current offset.
    // carOffset keeps the value from before this shift.
    if (A.d - 1000 > offset) offset += 1000;
}

void DragRace::Lines(RaceCar& car, QStringList& lines)
{
    // Each line quotes the start speed truncated to whole km/h.
    const QString vs = vcl::IntToStr(vcl::Trunc(vS * units::KmhPerMsExt));
    const Extended kmh = car.v * units::KmhPerMsExt;
    if (!car.wrote100 && kmh >= 100) {
        car.wrote100 = true;
        lines << vs + QStringLiteral("-100 : ") + TimeText() + QStringLiteral("s ") + vcl::IntToStr(vcl::Trunc(car.d)) +
                     QStringLiteral("m");
    }
    if (!car.wrote400 && car.d >= 400) {
        car.wrote400 = true;
        lines << QStringLiteral("400m de ") + vs + QStringLiteral("km/h : ") + TimeText() + QStringLiteral("s ") +
                     vcl::IntToStr(vcl::Trunc(kmh)) + QStringLiteral("km/h");
    }
    // t80 is the time of the first step at or above 80 km/h. A car that starts above 80 gets it at
    // its first step, t = dt.
    if (!car.passed80 && kmh >= 80) {
        car.passed80 = true;
        car.t80 = t;
    }
    if (!car.wrote80120 && car.passed80 && kmh >= 120) {
        car.wrote80120 = true;
        lines << QStringLiteral("80-120 : ") + vcl::FloatToStr(static_cast<Extended>(t) - car.t80) + QStringLiteral("s");
    }
}

QString DragRace::TimeText() const
{
    // Truncates rather than rounds: t = 3.4567 gives 345 hundredths, shown as 3.45.
    return vcl::FloatToStr(vcl::Trunc(t * 100.0L) * 0.01L);
}

QString DragRace::GapText() const
{
    // Positive when B is ahead. Car lengths count 4.2 m each, so a 21 m gap reads 5 bagnoles.
    const Extended gap = static_cast<Extended>(B.d) - A.d;
    return vcl::IntToStr(vcl::Trunc(gap)) + QStringLiteral("m ") +
           vcl::IntToStr(vcl::Trunc(B.v * units::KmhPerMsExt - A.v * units::KmhPerMsExt)) + QStringLiteral("km/h ") +
           vcl::IntToStr(vcl::Trunc(gap / 4.2L)) + QStringLiteral(" bagnoles");
}

QString DragRace::SpeedText(const RaceCar& car)
{
    return vcl::IntToStr(vcl::Trunc(car.v * units::KmhPerMsExt)) + QStringLiteral("km/h");
}
