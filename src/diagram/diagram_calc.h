#pragma once
// Acceleration diagram: per-gear acceleration against road speed from a table
// of engine speeds and full-throttle power, shift speeds, top speed, the
// best-acceleration envelope and the constant-power ideal curve; the overtaking
// time computed on it.
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

#include "curves/roadload.h"

constexpr int DiagramRows = 1024;
constexpr int DiagramGears = 6;

// The diagram's state kept between computations: the tables the overtaking
// time reads, and whether a drag race is running. The main window owns one.
struct DiagramData {
    // Road speed (m/s) and acceleration of row i in gear g+1.
    float DiagramSpeedTable[DiagramRows][DiagramGears] = {};
    float DiagramAccelTable[DiagramRows][DiagramGears] = {};
    // km/h at 1000 rpm of each gear as used by the last computation.
    float DiagramGearSpeeds[DiagramGears] = {};
    // A race is in progress: GO sets it, Stop clears it.
    bool AnimationRunning = false;
};

// The row after the first row of gear column `gear` whose speed reaches `speed`
// (m/s); -1 when that row is row 0, DiagramRows when no row reaches it.
int FindSpeedRow(const DiagramData& d, float speed, int gear);

// The same search for many speeds on one column that does not change meanwhile:
// a binary search on the column's running maximum.
class SpeedRowFinder {
public:
    SpeedRowFinder(const DiagramData& d, int gear);
    int Find(float speed) const;
private:
    float runningMax_[DiagramRows];
};

// --- value files -------------------------------------------------------------

struct DiagramLineFields {
    QString reg;     // engine speed text
    QString value;   // power or torque text
};
// One line of a value file: engine speed, one separator (";" or a blank), the
// value; what follows a second separator is ignored. Decimal points become commas.
DiagramLineFields SplitDiagramLine(const QString& line);
// Lines of a value file's text, as a memo holds them.
QStringList SplitFileLines(const QString& text);

// --- the computation ------------------------------------------------------------

enum class DiagramPowerUnit { Cv, KW, Nm };

struct DiagramInput {
    QStringList reg;         // lines of meReg
    QStringList pow;         // lines of mePow
    QStringList gearTexts;   // edRv1 ... edRv6
    DiagramPowerUnit unit = DiagramPowerUnit::Cv;
    bool kmhPerSecond = false;   // "km/h/s" instead of "m/s²"
    bool rolling = true;         // cbDpneu
    bool max = false;            // cbMax
    bool opti = true;            // CheckBox3
    QString optiMinText = QStringLiteral("30");   // Edit9
    TRoadLoadConstants c;
};

using DiagramPoints = std::vector<QPointF>;

// What the chart and the result memos show. A computation starts from what
// they show now, so a conversion error part-way leaves the rest as it was.
struct DiagramView {
    DiagramPoints series[8];     // Series1 ... Series8: gears 1-6, "Opti", "Max"
    bool active[6] = {true, true, true, true, true, true};
    QStringList res;             // meDRes
    QStringList pas;             // meDpas
    bool enableButtons = false;  // "Animation" and "Mémoriser accel. max"
    bool vmaxWritten = false;
    float vmax = 0;              // km/h, for TForm4::CurrentVmax
};

// Number of gears in use: those before the first edit reading exactly "0".
int DiagramGearCount(const QStringList& gearTexts);

// "Calculer", into the tables of d. Raises the conversion error for a bad number (what was computed
// until then stays in the tables and in view), the floating-point error for a
// zero mass or gear speed, and refuses more than DiagramRows lines outright.
// A line's engine speed of zero or below is refused where it is first read,
// as a bad number is ("régime nul ou négatif"). An error met on a line names
// it: "ligne N : " and the message, N counted from 1 as in the memos, which
// hold a value file line for line.
void ComputeDiagram(const DiagramInput& in, DiagramView& view, DiagramData& d);

// --- overtaking time --------------------------------------------------------------

// Outcome of the checks made before the overtaking computation.
enum class OvertakingCheck { Ok, BadGear, BadSpeeds };

struct OvertakingSetup {
    int startSpeed = 0;     // km/h
    int targetSpeed = 0;    // km/h
    int gear = 0;           // 1 ... N
    double gearSpeed = 0;   // km/h at 1000 rpm
};

// Reads Edit5, Edit7, Edit8, the gear edits and the first and last lines of
// meReg; raises the conversion error, naming the line, when one of those lines
// is not an integer.
OvertakingCheck CheckOvertaking(const QString& startText, const QString& targetText, const QString& gearText,
                                const QStringList& gearTexts, const QStringList& reg, OvertakingSetup& setup);

// Time in seconds (at most 60 and a step) to go from the start to the target
// speed in the gear, at full throttle, on the diagram just computed in m/s².
double OvertakingTime(const DiagramData& d, const OvertakingSetup& setup, const QStringList& reg, const QStringList& gearTexts);

// The caption of lbResRepr: the time truncated to tenths, then "s".
QString OvertakingCaption(double t);
