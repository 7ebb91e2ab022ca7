// The boost graph's controls on the main window and its reply step.
#include "app/main1.h"
#include "diagnostics/dashboard.h"
#include "diagnostics/graphealt.h"
#include "platform/services.h"

void TForm1::Button33Click(QObject*)
{
    vcl::ShowMessage(QStringLiteral("Attention : pour la détermination automatique de la pression sur moteur essence, "
                                    "mettre le contact, OBD connecté, moteur arrêté."));
    Link.RequestAtmosphericPressure();
}

void TForm1::Button31Click(QObject*)
{
    // settingPidTicks_ is true only while these two items are being ticked.
    settingPidTicks_ = true;
    clbPid->SetChecked(ItemManifold, true);
    clbPid->SetChecked(ItemRpm, true);
    settingPidTicks_ = false;
    Form3->show();
    // Diagnostic polling is switched on here only when it is off.
    if (!DiagPollingOn) btVisDiagClick(nullptr);
    Link.StartBoostFeed();
    // The time origin is set after the feed starts; Button32 resets it the same way when it
    // empties both series.
    Form3->GraphStartTime = vcl::Now();
}

void TForm1::Button32Click(QObject*)
{
    Form3->Series2->Clear();
    Form3->Series1->Clear();
    Form3->GraphStartTime = vcl::Now();
}

void TForm1::HandleBoostGraphReply(const QByteArray& data)
{
    // A reply that comes with no graph window is dropped.
    if (!Form3) return;
    const auto& PidValues = Dashboard.PidValues;
    // One reply is tested against both rows, and each row it answers adds its own point: the
    // manifold value with false, the engine speed with true.
    if (DashboardRow(ItemManifold).Answers(data)) {
        Form3->AddBoostGraphPoint(PidValues[ItemManifold], false);
        // The alarm counts in mbar of boost, as the graph shows it.
        if (cbBarAlert->isChecked() &&
            BoostMbar(PidValues[ItemManifold], vcl::StrToInt(edGPatm->text())) > vcl::StrToInt(Edit6->text()))
            vcl::MessageBeep();
    }
    if (DashboardRow(ItemRpm).Answers(data)) Form3->AddBoostGraphPoint(PidValues[ItemRpm], true);
}
