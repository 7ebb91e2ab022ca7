// The dashboard's handlers on the main window: the reply step, the refresh with
// its next request, the polling switch and the log file.
#include <QDir>

#include "app/main1.h"
#include "diagnostics/dashboard.h"
#include "platform/encoding.h"
#include "platform/inifile.h"
#include "platform/services.h"

void TForm1::HandleDashboardReply(const QByteArray& data, ReplyToken token)
{
    // An acknowledgement is neither decoded nor followed by a request.
    if (token == ReplyToken::MobyAck) return;

    const int item = DashboardItemOf(data);
    if (item >= 0) {
        const float value = DashboardRow(item).Decode(data);
        PidValues[static_cast<size_t>(item)] = value;
        LastDecodedPid = item;
        if (item == ItemRpm && cbShift->isChecked() && EditToFloat(Edit2) < value) vcl::MessageBeep();
    }
    if (PressureMode == PressureUse::BoostGraph) HandleBoostGraphReply(data);
    if (item == ItemSpeed) {
        const int speed = static_cast<int>(vcl::Trunc(PidValues[ItemSpeed]));
        if (RealTimeMode == QLatin1String("perfs")) UpdatePerformanceTiming(speed);
        PrevPerfSpeed = speed;
    }
    if (CurveStore.CurveAvailable && RealTimeMode == QLatin1String("powa")) UpdateLivePower();
    if (RealTimeMode == QLatin1String("conso")) UpdateLiveConsumption();
    RefreshDiagnostics();
}

void TForm1::RefreshDiagnostics()
{
    if (Memo6->LineCount() > 300) Memo6->Clear();

    std::array<bool, DashboardItemCount> ticked{};
    for (int i = 0; i < DashboardItemCount; ++i) ticked[static_cast<size_t>(i)] = clbPid->Checked(i);
    const int next = NextDashboardRequest(LastRequestedPid, ticked);
    if (next >= 0) {
        SendCommand(PidCodes[static_cast<size_t>(next)].toLatin1() + '\r');
        LastRequestedPid = next;
    }

    const auto labels = PidLabelControls();
    for (size_t i = 0; i < DashboardRequestedItems; ++i) labels[i]->setText(DashboardCaption(PidLabels[i], PidValues[i]));

    if (LastDecodedPid != -1) {
        const auto i = static_cast<size_t>(LastDecodedPid);
        Memo6->Add(DiagTraceLine(PidCodes[i], vcl::Now(), PidValues[i]));
    }

    const bool estimateReply = LastDecodedPid == ItemLoad || LastDecodedPid == ItemRpm;
    DashboardEstimates e;
    if (estimateReply) {
        const float n = PidValues[ItemRpm];
        const vcl::Extended power = RunPowerAtRpm(n, RunTable);
        e = ComputeEstimates(n, PidValues[ItemLoad], power, EditToFloat(edRpmpmax));
        if (ticked[ItemPowerEstimate])
            lb012C->setText(EstimateCaption(PidLabels[ItemPowerEstimate], e.powerValid, e.power));
        if (ticked[ItemTorqueEstimate])
            lb012F->setText(EstimateCaption(PidLabels[ItemTorqueEstimate], e.torqueValid, e.torque));
    }

    if (!cbLogDiag->isChecked() || LastDecodedPid == -1 || DiagLogHandle == -1) return;
    const auto i = static_cast<size_t>(LastDecodedPid);
    bool ok = WriteDiagLog(DiagLogHandle, DiagLogLine(vcl::Now(), PidCodes[i], vcl::FloatToStr(PidValues[i])));
    // An estimate without a value (engine stopped) writes no line.
    if (ok && estimateReply && ticked[ItemPowerEstimate] && e.powerValid) {
        const QByteArray line = DiagLogLine(vcl::Now(), PidCodes[ItemPowerEstimate], vcl::FloatToStr(e.power));
        ok = WriteDiagLog(DiagLogHandle, line);
        Memo6->Add(vcl::FromAnsi(line));
    }
    if (ok && estimateReply && ticked[ItemTorqueEstimate] && e.torqueValid)
        ok = WriteDiagLog(DiagLogHandle, DiagLogLine(vcl::Now(), PidCodes[ItemTorqueEstimate], vcl::FloatToStr(e.torque)));
    if (!ok) DiagLogFailed(edSaveLogDiag->text());
}

void TForm1::btVisDiagClick(QObject*)
{
    clbPidClick(clbPid);
    DiagPollingOn = !DiagPollingOn;
    if (DiagPollingOn) {
        btVisDiag->setText(QStringLiteral("Désactiver"));
        RefreshDiagnostics();
    } else {
        btVisDiag->setText(QStringLiteral("Activer visualisation"));
        PressureMode = PressureUse::Nothing;
    }
    PrevAccSpeed = -1;
    PrevPerfSpeed = -1;
}

void TForm1::clbPidClick(QObject*)
{
    const bool speedTicked = clbPid->Checked(ItemSpeed);
    if (!speedTicked) {
        PrevAccSpeed = -1;
        PrevPerfSpeed = -1;
    }
    accTimer->SetEnabled(speedTicked);
}

void TForm1::cbLogDiagClick(QObject*)
{
    if (DiagLogHandle != -1) {
        CloseDiagLog(DiagLogHandle);
        DiagLogHandle = -1;
    }
    if (!cbLogDiag->isChecked()) return;
    edSaveLogDiag->setText(NextDiagLogName(vcl::ApplicationFolder()));
    DiagLogHandle = OpenDiagLog(edSaveLogDiag->text());
    if (DiagLogHandle == -1) {
        cbLogDiag->setChecked(false);
        vcl::ShowMessage(QStringLiteral("Impossible de créer le fichier d'enregistrement ") + edSaveLogDiag->text() +
                         QStringLiteral(" : les données ne sont pas enregistrées."));
    }
}

void TForm1::DiagLogFailed(const QString& path)
{
    CloseDiagLog(DiagLogHandle);
    DiagLogHandle = -1;
    cbLogDiag->setChecked(false);
    vcl::ShowMessage(QStringLiteral("Erreur d'écriture dans le fichier d'enregistrement ") + path +
                     QStringLiteral(" : l'enregistrement est arrêté."));
}

void TForm1::Button6Click(QObject*)
{
    QByteArray bytes;
    for (const QString& line : Memo6->Lines()) bytes += vcl::ToAnsi(line) + "\r\n";
    const QString path = QDir::currentPath() + QStringLiteral("/logdiag.txt");
    if (!vcl::WriteFileAtomically(path, bytes))
        vcl::ShowMessage(QStringLiteral("Impossible d'écrire le fichier ") + path + QLatin1Char('.'));
}

void TForm1::btActiveDiagClick(QObject*) { PageControl1->setCurrentWidget(tsDiag); }
