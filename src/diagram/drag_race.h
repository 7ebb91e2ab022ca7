#pragma once
// The drag race between the current and the memorised vehicle: a fixed-step
// integration of speed and distance along each car's best-acceleration curve.
#include <QString>
#include <QStringList>
#include <vector>
#include <QPointF>

// A curve the race reads afresh at every step: road speed (km/h) and
// acceleration by point index. An index outside it raises the list error.
class RaceCurve {
public:
    virtual ~RaceCurve() = default;
    virtual int Count() const = 0;
    virtual double X(int i) const = 0;
    virtual double Y(int i) const = 0;
};

// A curve held as points (tests, benchmark).
class PointsCurve : public RaceCurve {
public:
    explicit PointsCurve(std::vector<QPointF> points = {}) : points(std::move(points)) {}
    int Count() const override { return static_cast<int>(points.size()); }
    double X(int i) const override;
    double Y(int i) const override;
    std::vector<QPointF> points;
};

struct RaceCar {
    float v = 0;   // m/s
    float d = 0;   // m
    int i = 0;     // current point of its curve
    bool wrote100 = false;
    bool wrote400 = false;
    bool passed80 = false;
    bool wrote80120 = false;
    float t80 = 0;
};

class DragRace {
public:
    static constexpr float dt = 0.01f;

    // A new race: both cars at the start speed on the 0 m line. Raises the
    // list error when the current vehicle's curve has no point.
    void Start(const RaceCurve& a, const RaceCurve& b);
    // One step of dt; result lines of each car are appended to linesA, linesB.
    void Step(const RaceCurve& a, const RaceCurve& b, float vmaxA, float vmaxB, QStringList& linesA,
              QStringList& linesB);

    // The simulated time, truncated to hundredths, as written in the labels and lines.
    QString TimeText() const;
    // Gap of car B over car A: metres, km/h and car lengths.
    QString GapText() const;
    // Speed label of a car.
    static QString SpeedText(const RaceCar& car);

    float t = 0;        // s
    float vS = 0;       // common start speed, m/s
    int offset = 4;     // the visible track starts at offset - 4 m
    int carOffset = 4;  // offset the cars were placed with at the last step
    bool withB = false; // the memorised curve had points at the last step
    RaceCar A, B;

private:
    void Lines(RaceCar& car, QStringList& lines);
};
