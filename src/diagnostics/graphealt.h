#pragma once
// Boost graph window: engine speed and boost against time while the dashboard polls.
#include "platform/chart.h"
#include "platform/forms.h"

// X of a point: seconds since the graph's start, whole hours not counted.
double BoostGraphX(vcl::TDateTime now, vcl::TDateTime start);
// Boost in mbar of a manifold pressure in kPa over the atmospheric pressure in mbar.
double BoostMbar(float manifoldKpa, int atmosphericMbar);

class TForm3 : public vcl::TForm {
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    vcl::TChart* Chart1 = nullptr;
    vcl::TChartSeries* Series1 = nullptr;   // "RPM", left axis
    vcl::TChartSeries* Series2 = nullptr;   // "mBar", right axis
    QPushButton* Button1 = nullptr;         // hidden
    QPushButton* Button2 = nullptr;         // hidden

    // Time origin of the graph; set by "Afficher" and "RAZ".
    vcl::TDateTime GraphStartTime = 0;

    // One point now: an engine speed (rpm), or a manifold pressure (kPa) drawn
    // as boost over the atmospheric pressure of the main window, read now.
    void AddBoostGraphPoint(float value, bool isRpm);
    void Button1Click(QObject* Sender);
};

extern TForm3* Form3;
