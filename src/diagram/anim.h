#pragma once
// Drag-race animation window: the current vehicle (red) against the memorised
// one (blue) on a straight track drawn one pixel per metre, in real time.
#include "diagram/diagram_calc.h"
#include "diagram/drag_race.h"
#include "platform/forms.h"

class TForm4 : public vcl::TForm {
public:
    // diagram: the main window's, whose AnimationRunning the races share.
    explicit TForm4(DiagramData& diagram, QWidget* parent = nullptr);
    ~TForm4() override;
    float CurrentVmax = 0;     // km/h, current vehicle
    float MemorisedVmax = 0;   // km/h, memorised vehicle
    // A race is in progress: GO sets it, Stop clears it.
    bool& AnimationRunning;

    vcl::TShape* Shape1 = nullptr;   // the whole track
    vcl::TShape* Shape3 = nullptr;   // its first 400 m; left edge is the 0 m line
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    vcl::TShape* shCar1 = nullptr;   // current vehicle
    vcl::TShape* shCar2 = nullptr;   // memorised vehicle
    QPushButton* Button1 = nullptr;  // "GO"
    QPushButton* Button2 = nullptr;  // "Stop"
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label4 = nullptr;        // elapsed simulated time
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;       // gap
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;        // speed of the current vehicle
    vcl::TMemo* Memo1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label7 = nullptr;        // speed of the memorised vehicle
    vcl::TMemo* Memo2 = nullptr;
    QCheckBox* cb1000m = nullptr;

    // GO: runs one race to its end, paced by the clock. Ignored while a race runs.
    void Button1Click(QObject* Sender);
    // Stop: the race in progress ends at its next check.
    void Button2Click(QObject* Sender);

    // Runs one race on these curves (GO takes the main window's diagram curves).
    void RunRace(const RaceCurve& current, const RaceCurve& memorised);
    // Shows one step's state: cars, labels and result lines.
    void ShowStep(const DragRace& race, const QStringList& linesA, const QStringList& linesB);
    bool Racing() const { return racing_; }
    // Simulation steps of the last race.
    long long StepCount() const { return steps_; }

private:
    bool racing_ = false;
    long long steps_ = 0;
};

extern TForm4* Form4;
