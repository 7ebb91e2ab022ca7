// The dashboard's handlers on the main window: the reply step, the refresh with
// its next request, the polling switch and the log file.
#include <QDir>

#include "app/main1.h"
#include "diagnostics/dashboard.h"
#include "platform/encoding.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "platform/whole_file.h"

// Handles each dashboard reply, then refreshes the dashboard; the two handlers form the polling
// loop, because RefreshDiagnostics sends the next request as soon as a reply has been handled. The
// reply is decoded into Dashboard. Several consumers then read that state: the shift beep, the
// boost graph, performance timing (which must run before PrevPerfSpeed takes the new speed), live
// power and live consumption. RefreshDiagnostics then sends the next ticked request, updates the
// value labels and estimate labels, adds a trace line to Memo6 and, while logging, writes the item
// named by LastDecodedPid to the log file. A failed write stops the logging through DiagLogFailed.
void TForm1::HandleDashboardReply(const QByteArray& data, ReplyToken token)
{
    // An acknowledgement is neither decoded nor followed by a request.
    if (token == ReplyToken::MobyAck) return;

    DashboardData& d = Dashboard;
    LiveData& live = Live;
    const int item = DecodeDashboardReply(d, data);
    if (item >= 0) {
        Link.DashboardItemDecoded(item);
        // Shift beep: this sounds on each engine-speed reply whose value is above the threshold in
        // Edit2 while cbShift is ticked.
        if (item == ItemRpm && cbShift->isChecked() && EditToFloat(Edit2) < d.PidValues[ItemRpm]) vcl::MessageBeep();
    }
    // The boost graph gets every reply, including those that decode to no item.
    if (PressureMode == PressureUse::BoostGraph) HandleBoostGraphReply(data);
    // Example: a speed of 87.9 km/h is truncated to 87 km/h. PrevPerfSpeed is stored after the
    // timing step, because PerformanceStep needs the speed of the reply before. It is stored in
    // every mode.
    if (item == ItemSpeed) {
        const int speed = static_cast<int>(vcl::Trunc(d.PidValues[ItemSpeed]));
        if (live.RealTimeMode == LiveMode::Perfs) UpdatePerformanceTiming(speed);
        live.PrevPerfSpeed = speed;
    }
    if (CurveStore.CurveAvailable() && live.RealTimeMode == LiveMode::Powa) UpdateLivePower();
    if (live.RealTimeMode == LiveMode::Conso) UpdateLiveConsumption();
    RefreshDiagnostics();
}

void TForm1::RefreshDiagnostics()
{
    DashboardData& d = Dashboard;
    // The trace memo is emptied once it passes 300 lines, so its size stays bounded.
    if (Memo6->LineCount() > 300) Memo6->Clear();

    DashboardTicks ticked{};
    for (int i = 0; i < DashboardItemCount; ++i) ticked[static_cast<size_t>(i)] = clbPid->Checked(i);
    // The next request goes out before the labels are updated. An empty request means no polled
    // item is ticked, and the polling then stops until the next refresh.
    const QByteArray request = TakeNextDashboardRequest(d, ticked);
    if (!request.isEmpty()) SendCommand(request);

    for (int i = 0; i < DashboardItemCount; ++i) {
        const auto at = static_cast<size_t>(i);
        // Only polled items are updated here; the two estimate lines are handled below, and only
        // when they are ticked.
        if (DashboardPolled(i)) PidValueLabels[at]->setText(DashboardCaption(d.PidLabels[at], d.PidValues[at]));
    }

    if (LastDecodedPid != -1) {
        const auto i = static_cast<size_t>(LastDecodedPid);
        Memo6->Add(DiagTraceLine(d.PidCodes[i], vcl::Now(), d.PidValues[i]));
    }

    // Estimates are only recomputed after a load or engine-speed reply. edRpmpmax gives the R of
    // the formulas.
    const bool estimateReply = LastDecodedPid == ItemLoad || LastDecodedPid == ItemRpm;
    DashboardEstimates e;
    if (estimateReply) {
        e = ComputeEstimates(d, RunTable, EditToFloat(edRpmpmax));
        if (ticked[ItemPowerEstimate])
            PidValueLabels[ItemPowerEstimate]->setText(
                EstimateCaption(d.PidLabels[ItemPowerEstimate], e.powerValid, e.power));
        if (ticked[ItemTorqueEstimate])
            PidValueLabels[ItemTorqueEstimate]->setText(
                EstimateCaption(d.PidLabels[ItemTorqueEstimate], e.torqueValid, e.torque));
    }

    // A log line needs three things: the box ticked, an item decoded and a file open.
    if (!cbLogDiag->isChecked() || LastDecodedPid == -1 || d.DiagLogHandle == -1) return;
    const auto i = static_cast<size_t>(LastDecodedPid);
    // Each write runs only while the previous one succeeded, so after the first failure nothing
    // more is written.
    bool ok = WriteDiagLog(d.DiagLogHandle, DiagLogLine(vcl::Now(), d.PidCodes[i], vcl::FloatToStr(d.PidValues[i])));
    // An estimate without a value (engine stopped) writes no line.
    if (ok && estimateReply && ticked[ItemPowerEstimate] && e.powerValid) {
        const QByteArray line = DiagLogLine(vcl::Now(), d.PidCodes[ItemPowerEstimate], vcl::FloatToStr(e.power));
        ok = WriteDiagLog(d.DiagLogHandle, line);
        // The power line also goes into the trace; the torque line goes only to the file.
        Memo6->Add(vcl::FromAnsi(line));
    }
    if (ok && estimateReply && ticked[ItemTorqueEstimate] && e.torqueValid)
        ok = WriteDiagLog(d.DiagLogHandle,
                          DiagLogLine(vcl::Now(), d.PidCodes[ItemTorqueEstimate], vcl::FloatToStr(e.torque)));
    // Any failed write closes the file and unticks the box.
    if (!ok) DiagLogFailed(edSaveLogDiag->text());
}

void TForm1::btVisDiagClick(QObject*)
{
    clbPidClick(clbPid);
    // With polling on after the switch, one refresh sends the first request; later requests follow
    // the replies.
    Link.SetPolling(!DiagPollingOn);
    if (DiagPollingOn) {
        btVisDiag->setText(QStringLiteral("Désactiver"));
        RefreshDiagnostics();
    } else {
        btVisDiag->setText(QStringLiteral("Activer visualisation"));
    }
    ForgetPreviousSpeeds(Live);
}

void TForm1::clbPidClick(QObject*)
{
    const bool speedTicked = clbPid->Checked(ItemSpeed);
    if (!speedTicked) ForgetPreviousSpeeds(Live);
    accTimer->SetEnabled(speedTicked);
}

void TForm1::cbLogDiagClick(QObject*)
{
    int& handle = Dashboard.DiagLogHandle;
    // Any open file is closed first, so each time logging is ticked on, it starts a new
    // logdiagN.log in the application folder.
    if (handle != -1) {
        CloseDiagLog(handle);
        handle = -1;
    }
    if (!cbLogDiag->isChecked()) return;
    edSaveLogDiag->setText(NextDiagLogName(vcl::ApplicationFolder()));
    handle = OpenDiagLog(edSaveLogDiag->text());
    // If the file cannot be created, the box is unticked, so RefreshDiagnostics never writes with
    // handle -1.
    if (handle == -1) {
        cbLogDiag->setChecked(false);
        vcl::ShowMessage(QStringLiteral("Impossible de créer le fichier d'enregistrement ") + edSaveLogDiag->text() +
                         QStringLiteral(" : les données ne sont pas enregistrées."));
    }
}

void TForm1::DiagLogFailed(const QString& path)
{
    CloseDiagLog(Dashboard.DiagLogHandle);
    Dashboard.DiagLogHandle = -1;
    cbLogDiag->setChecked(false);
    vcl::ShowMessage(QStringLiteral("Erreur d'écriture dans le fichier d'enregistrement ") + path +
                     QStringLiteral(" : l'enregistrement est arrêté."));
}

void TForm1::Button6Click(QObject*)
{
    QByteArray bytes;
    // The trace is saved as ANSI lines ending in CR LF, to logdiag.txt in the current directory
    // rather than the application folder. A save error is shown as a message.
    for (const QString& line : Memo6->Lines()) bytes += vcl::ToAnsi(line) + "\r\n";
    const QString path = QDir::currentPath() + QStringLiteral("/logdiag.txt");
    try {
        vcl::SaveWholeFile(path, bytes);
    } catch (const vcl::EInOutError& e) {
        vcl::ShowMessage(e.Message());
    }
}

void TForm1::btActiveDiagClick(QObject*) { PageControl1->setCurrentWidget(tsDiag); }
