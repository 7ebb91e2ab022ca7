#pragma once
// The main window of Varlim and its unit-wide state.
#include <QTabWidget>
#include <memory>
#include <vector>

#include "acquisition/run_selection.h"
#include "curves/curve_data.h"
#include "curves/curve_statistics.h"
#include "curves/curve_store.h"
#include "diagnostics/dashboard.h"
#include "diagnostics/live.h"
#include "diagram/diagram_calc.h"
#include "link/link_engine.h"
#include "link/serial_link.h"
#include "platform/canvas.h"
#include "platform/chart.h"
#include "platform/forms.h"
#include "platform/inifile.h"
#include "vehicle/profile_file.h"
#include "platform/sysutils.h"

class TForm2;
class TForm3;
class TForm4;

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The link's state, handed to the link manager and its engine, which
    // alone write it (link/form1_link.inc).
    LinkData LinkRecord;

    // Own fields. The gear capture flags are the link's: its reply pass runs
    // the capture, and the engine's steps switch it.
    int EnglishCaptions = 0;
    const bool& GearCaptureOn = LinkRecord.GearCaptureOn;
    const bool& GearCaptureSawSpeed = LinkRecord.GearCaptureSawSpeed;

    // State records the window owns and hands to the logic that works on
    // them: the dashboard (its items, values, last request and log file), the
    // live read-outs (the mode that runs, the timing, the acceleration) and
    // the time window chosen on the run drawing. Each window starts with its own.
    DashboardData Dashboard;
    LiveData Live;
    RunSelection Selection;

    // Window frame.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;     // "Accueil"
    QWidget* TabSheet2 = nullptr;     // "Configuration voitures"
    QWidget* TabSheet3 = nullptr;     // "Acquisition données"
    QWidget* tsPuissance = nullptr;   // "Détermination puissance"
    QWidget* tsDiag = nullptr;        // "Diagnostique"
    QWidget* TabSheet8 = nullptr;     // hidden serial options
    QWidget* TabSheet9 = nullptr;     // "Diagramme d'acceleration"
    vcl::TStatusBar* StatusBar = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // hidden debug auto-selection

    // Home tab.
    QLabel* Label65 = nullptr;        // "Varlim 2"
    QLabel* Label64 = nullptr;        // what the program does
    QLabel* Label1 = nullptr;         // which version this is
    QPushButton* Button19 = nullptr;  // "About / A propos"

    // Timers.
    vcl::TTimer* toTimer = nullptr;
    vcl::TTimer* tReset = nullptr;
    vcl::TTimer* tInitrpm = nullptr;
    vcl::TTimer* accTimer = nullptr;
    vcl::TTimer* Timer1 = nullptr;

    bool CloseQuery() override;
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    void Button19Click(QObject* Sender);

    // Path of the vehicle file beside the program.
    static QString VehicleFileName();

#include "app/form1_app.inc"
#include "link/form1_link.inc"
#include "acquisition/form1_acquisition.inc"
#include "diagnostics/form1_diagnostics.inc"
#include "vehicle/form1_vehicle.inc"
#include "curves/form1_curves.inc"
#include "diagram/form1_diagram.inc"

private:
    // Building the controls, as the form resource does before the constructor runs.
    void BuildHomeTab();
    void BuildTimers();
};

extern TForm1* Form1;

// The number in a control's text, with the system's decimal separator; raises
// the conversion error on anything else.
vcl::Extended EditToFloat(const QWidget* control);
vcl::Extended EditToFloat(const QString& text);
// Text of a text-bearing control (edit, label, combo box, button, group box
// title, tab text of a page).
QString ControlText(const QWidget* control);
// Sets the caption of a label, button, check box, radio button, group box or
// page, or the text of an edit.
void SetControlText(QWidget* control, const QString& text);

// Closing the main window ends the message loop, even while the graph, the
// animation or the gear window is still open.
void EndLoopWhenClosed(QWidget* mainWindow);

// Entry point of the windowed program.
int RunApplication(int argc, char** argv);
