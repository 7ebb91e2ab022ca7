// The hidden switch of the main window's fixed texts to English.
#include "app/main1.h"

#include <algorithm>

namespace {

// A caption longer in English widens its label; the controls beside it start
// after it and keep their right edge, so nothing covers the caption.
void WidenToCaption(QLabel* caption, std::initializer_list<QWidget*> beside)
{
    // The gap is measured to the first control beside the caption, before any resize, and is kept
    // after the wider caption; with no control beside, it is 0.
    const int gap = beside.size() ? (*beside.begin())->x() - (caption->x() + caption->width()) : 0;
    // The needed width is the text's advance plus one pixel; a caption that already fits leaves
    // everything where it is.
    const int needed = caption->fontMetrics().horizontalAdvance(caption->text()) + 1;
    if (needed <= caption->width()) return;
    caption->resize(needed, caption->height());
    // Example: a caption at x 8 and 100 wide, a control at x 112 and 80 wide, and English text
    // needing 130. The gap is 4 and the caption becomes 130 wide. The control moves to x 142 and
    // narrows to 50, so its right edge stays at 192. A control that would end before the new left
    // gets width 0.
    const int left = caption->x() + needed + std::max(gap, 0);
    for (QWidget* w : beside) {
        const int right = w->x() + w->width();
        w->setGeometry(left, w->y(), std::max(right - left, 0), w->height());
    }
}

} // namespace

// Pairs each control with its English text, and Button20Click applies them in list order, so a
// control listed twice ends with the later text. The entries from CurveStatEnglishCaptions are
// spliced in after GroupBox9 and before lbStats. Controls absent from the list keep their text.
// Some captions hold runs of spaces where an edit sits, and PlaceInCaptionBlanks later moves that
// edit into them.
QList<QPair<QWidget*, QString>> TForm1::EnglishCaptionTable() const
{
    // By place in the window: a container's own caption, then what it holds.
    return QList<QPair<QWidget*, QString>>{
        // Tabs.
        {TabSheet1, QStringLiteral("Home")},
        {TabSheet2, QStringLiteral("Car configurator")},
        {TabSheet3, QStringLiteral("Data acquisition")},
        {tsPuissance, QStringLiteral("Power calculation")},
        {tsDiag, QStringLiteral("Diagnosis")},
        // Home.
        {Label64, QStringLiteral("Power and torque curves acquisition and calculation soft.")},
        {Label1, QStringLiteral("Twin interface, diagnosis and calculation version")},
        // Car configurator.
        {Label2, QStringLiteral("Vehicle list :")},
        {Label3, QStringLiteral("Save new / modifications")},
        {btWmodifs, QStringLiteral("Save")},
        {Button7, QStringLiteral("Delete")},
        {btVehSelec, QStringLiteral("Select Vehicle")},
        {CheckBox2, QStringLiteral("Show curves yet if available")},
        {TabSheet5, QStringLiteral("Transmission/Tires")},
        {TabSheet6, QStringLiteral("Aerodynamics/Weather")},
        {TabSheet7, QStringLiteral("Special parameters")},
        {tsK, QStringLiteral("Check calc.")},
        {TabSheet4, QStringLiteral("RT calc. params.")},
        // Transmission/Tires.
        {GroupBox1, QStringLiteral("Gearbox")},
        {Label4, QStringLiteral("Final")},
        {Label5, QStringLiteral("First")},
        {Label6, QStringLiteral("Second")},
        {Label7, QStringLiteral("Third")},
        {Label8, QStringLiteral("Fourth")},
        {Label9, QStringLiteral("Fifth")},
        {Label10, QStringLiteral("Sixth")},
        {Button2, QStringLiteral("Calculate speed at 1000rpm / gear ratios")},
        {GroupBox2, QStringLiteral("Speed at 1000rpm (kph)")},
        {Label14, QStringLiteral("First")},
        {Label15, QStringLiteral("Second")},
        {Label16, QStringLiteral("Third")},
        {Label17, QStringLiteral("Fourth")},
        {Label18, QStringLiteral("Fifth")},
        {Label19, QStringLiteral("Sixth")},
        {GroupBox3, QStringLiteral("Tires")},
        {Label11, QStringLiteral("Rim size (inches)")},
        {Label13, QStringLiteral("Approx circumference (m)")},
        {Label23, QStringLiteral("Width (mm)")},
        // Aerodynamics/Weather.
        {GroupBox4, QStringLiteral("Weather")},
        {Label20, QString::fromUtf8("Temperature (°C)")},
        {Label21, QStringLiteral("Atm. pressure (mBar)")},
        {GroupBox5, QStringLiteral("Aeordynamic / Mass")},
        {Label24, QStringLiteral("Factor of resistance (front surface x Cx)")},
        {Label29, QStringLiteral("Curb weight (kg)")},
        {Label78, QStringLiteral("Passengers weight (kg)")},
        // Special parameters.
        {GroupBox6, QStringLiteral("Special parameters")},
        {Label26, QStringLiteral("Tire friction coefficient :")},
        {Label28, QStringLiteral("Transmission losses (%) :")},
        {label, QStringLiteral("Weight of one wheel (kg) :")},
        {Label30, QString::fromUtf8("Inertia of engine+transmission (kg.m²) :")},
        {GroupBox7, QStringLiteral("Performance data")},
        {Label32, QStringLiteral("Swept vol. (cm^3) :")},
        {Label33, QStringLiteral("Number of cylinders")},
        {Label22, QStringLiteral("Vapor pressure (mBar)")},
        // Check calc.
        {lbXY1, QStringLiteral("Speed : 0 kph ; Power/Energy : 0 kW/kJ")},
        {GroupBox8, QStringLiteral("Show influence")},
        {Label38, QStringLiteral("Until (kph)")},
        {rbAero, QStringLiteral("Aerodynamics")},
        {rbFrot, QStringLiteral("Dry losses")},
        {rbEc, QStringLiteral("Kinetic energy")},
        // RT calc. params.
        {GroupBox16, QStringLiteral("Fuel Economy")},
        {rbRTdiesel, QStringLiteral("Diesel Engine")},
        {rbRTess, QStringLiteral("Petrol Engine")},
        {Label68, QStringLiteral("Min air/fuel ratio")},
        {Label69, QStringLiteral("Diesel density (g/l)")},
        {Label70, QStringLiteral("Unleaded fuel density (g/l)")},
        {Label71, QStringLiteral("==>   Fill rate (%) :")},
        {Label72, QStringLiteral("Sw. Vol (cc)")},
        {rbRTMAF, QStringLiteral("MAF Sensor present")},
        {rbRTnoMAF, QStringLiteral("MAF Sensor absent")},
        {GroupBox17, QStringLiteral("Instant Power/Torque")},
        {Label67, QStringLiteral("Index load value on :")},
        {rbRTCLV, QStringLiteral("Calculated Load Value (CLV)")},
        {rbRTATP, QStringLiteral("Absolute Throttle Position (ATP)")},
        // Data acquisition; the caption of gbAcquisition stays.
        {gbSerial, QStringLiteral("Serial Connexion")},
        {Button1, QStringLiteral("Connect")},
        {Button8, QStringLiteral("Disconnect")},
        {GroupBox12, QStringLiteral("Data tracking")},
        {cbLog, QStringLiteral("Save log")},
        {btActiveDiag, QStringLiteral("Go to Diag mode")},
        {GroupBox13, QStringLiteral("Manual command")},
        {btCmd, QStringLiteral("Send command")},
        {Label47, QStringLiteral("RPM as a function of time (captured signal)")},
        {btRrpm, QStringLiteral("View rpm")},
        {btWrpm, QStringLiteral("Acquire")},
        {btSrpm, QStringLiteral("Stop")},
        {Label52, QStringLiteral("From (0=immediately)")},
        {Label54, QStringLiteral("To (0=manual stop)")},
        {Label53, QStringLiteral("rpm")},
        {Label55, QStringLiteral("rpm")},
        {btExp, QStringLiteral("Export to file")},
        {btAffCourbe, QStringLiteral("Show power curve")},
        {cbRTV, QStringLiteral("Realtime drawing")},
        {cbForceConn, QStringLiteral("Force connexion")},
        // Power calculation.
        {Label62, QStringLiteral("Legend :")},
        {GroupBox9, QStringLiteral("Statistics")},
    } + CurveStatEnglishCaptions() + QList<QPair<QWidget*, QString>>{
        {lbStats, QStringLiteral("Power / torque / rpm")},
        {GroupBox14, QStringLiteral("Control")},
        {Label45, QStringLiteral("Engaged gear")},
        {Label46, QStringLiteral("Data :")},
        {Label61, QStringLiteral("Smoothing factor")},
        {btGraphC, QStringLiteral("Add curve")},
        {Button9, QStringLiteral("Browse")},
        {Button4, QStringLiteral("Export data")},
        {cbCouple, QStringLiteral("Torque")},
        {cbPower, QStringLiteral("Power")},
        {Button11, QStringLiteral("Erase")},
        {cbGrille, QStringLiteral("Show grids")},
        {Button21, QStringLiteral("Save to veh.")},
        // Diagnosis; GroupBox20 keeps "Performances".
        {GroupBox11, QStringLiteral("PID to show")},
        {btVisDiag, QStringLiteral("Activate")},
        {GroupBox15, QStringLiteral("Data")},
        {cbLogDiag, QStringLiteral("Save data")},
        {GroupBox18, QStringLiteral("Instant Power/Torque")},
        {Label73, QStringLiteral("Torque (Nm)")},
        {Label74, QStringLiteral("Power (cv)")},
        {Button15, QStringLiteral("Activate")},
        {GroupBox19, QStringLiteral("Fuel Economy")},
        {Button16, QStringLiteral("Activate")},
        {Label85, QStringLiteral("Acceleration measurement")},
        {Label86, QStringLiteral("at the and of the measurement")},
        {Label87, QStringLiteral("Results")},
        {Label88, QStringLiteral("Time :")},
        {Label90, QStringLiteral("Speed :")},
        {Button17, QStringLiteral("Reset")},
        {rbDea, QStringLiteral("From         to")},
        {rbLance, QStringLiteral("           m from")},
        {cbBeep, QStringLiteral("Beep at the beginning and")},
        {Button18, QStringLiteral("Start")},
        // Below the tabs.
        {GroupBox10, QStringLiteral("Conversion tools")},
        {cv2kw, QStringLiteral("CV,PS (metric) => kW")},
        {kw2cv, QStringLiteral("kW => CV,PS (metric)")},
    };
}

void TForm1::Button20Click(QObject*)
{
    // Sets the English flag, then rewrites the status panel, both trace memos and every caption in
    // the table.
    EnglishCaptions = 1;
    // Whatever vehicle is selected: the panel reads as if none were.
    StatusBar->SetPanelText(0, QStringLiteral("No vehicle selected"));
    // Clearing the memos drops the status and data traces they held, and each restarts with its
    // header line alone.
    Memo5->Clear();
    Memo5->Add(QStringLiteral("Varlim >> status tracking"));
    meData->Clear();
    meData->Add(QStringLiteral("Varlim >> data tracking"));
    // Each pair goes through SetControlText in the table's order.
    for (const auto& [control, text] : EnglishCaptionTable()) SetControlText(control, text);
    // The edits that sit in the blanks of a caption move to the English one's.
    const QPair<QWidget*, QWidget*> inBlanks[] = {{rbDea, edDe}, {rbLance, edM}, {Label72, edRTcyl}};
    // Runs after the captions change, since each edit is placed in the blanks of the new text.
    for (const auto& [caption, edit] : inBlanks) vcl::PlaceInCaptionBlanks(caption, edit);
    // Widening comes last because WidenToCaption measures the caption's current text, which must
    // already be English. tbLisse follows Label61, while lbAcc and lbMaxAcc follow Label85 and
    // share one new left edge.
    WidenToCaption(Label61, {tbLisse});
    WidenToCaption(Label85, {lbAcc, lbMaxAcc});
}
