// The live modes on the main window: power/torque, consumption, performance
// timing, and the acceleration read-out.
#include "app/main1.h"
#include "diagnostics/dashboard.h"
#include "diagnostics/live.h"
#include "platform/services.h"

namespace {
const QString kAcceleration = QStringLiteral("m/s²");
}

// Locking stops polling first. Unless cbdebugm is ticked, every item is unticked, whether locking
// or unlocking, and then disabled or enabled. The owner button stays enabled so that it can stop
// its own mode.
void TForm1::LockRealTimeControls(bool lock, QPushButton* owner)
{
    if (lock && DiagPollingOn) btVisDiagClick(nullptr);
    if (!cbdebugm->isChecked()) {
        // The flag stays raised while the ticks are being set by code.
        settingPidTicks_ = true;
        for (int i = 0; i < clbPid->count(); ++i) {
            clbPid->SetChecked(i, false);
            QListWidgetItem* it = clbPid->item(i);
            it->setFlags(lock ? it->flags() & ~Qt::ItemIsEnabled : it->flags() | Qt::ItemIsEnabled);
        }
        settingPidTicks_ = false;
    }
    btVisDiag->setEnabled(!lock);
    for (QPushButton* b : {Button15, Button16, Button18})
        if (b != owner) b->setEnabled(!lock);
}

void TForm1::ToggleRealTimeMode(QPushButton* button, LiveMode mode, const QString& offCaption)
{
    // Starting a mode: LockRealTimeControls leaves polling off and the items unticked, the mode's
    // items are ticked, the mode is set, and then btVisDiagClick turns polling on when online.
    if (Live.RealTimeMode != mode) {
        LockRealTimeControls(true, button);
        button->setText(QStringLiteral("Stopper"));
        std::vector<int> items;
        if (mode == LiveMode::Powa) {
            // Power needs engine speed plus load or throttle, chosen by rbRTCLV.
            items = {ItemRpm, rbRTCLV->isChecked() ? ItemLoad : ItemThrottle};
        } else if (mode == LiveMode::Conso) {
            items = {ItemSpeed, ItemShortTrim};
            if (rbRTdiesel->isChecked() || rbRTMAF->isChecked()) items.push_back(ItemAirFlow);
            // A petrol engine without an airflow sensor needs engine speed, intake temperature and
            // manifold pressure for the manifold formula.
            if (rbRTess->isChecked() && rbRTnoMAF->isChecked())
                items.insert(items.end(), {ItemRpm, ItemIntakeTemp, ItemManifold});
        } else {
            items = {ItemSpeed};
        }
        settingPidTicks_ = true;
        for (int i : items) clbPid->SetChecked(i, true);
        // Throttle is ticked only for diesel and explicitly unticked otherwise.
        if (mode == LiveMode::Conso) clbPid->SetChecked(ItemThrottle, rbRTdiesel->isChecked());
        settingPidTicks_ = false;
        SetLiveMode(Live, mode);
        if (ObdOnline) btVisDiagClick(nullptr);
        return;
    }
    // Stopping: polling is switched off before unlocking, and unlocking unticks every item.
    if (DiagPollingOn) btVisDiagClick(nullptr);
    LockRealTimeControls(false, button);
    button->setText(offCaption);
    SetLiveMode(Live, LiveMode::Null);
}

void TForm1::StopDiagnostics()
{
    // Each running mode is stopped through its own button, which toggles it off.
    switch (Live.RealTimeMode) {
    case LiveMode::Powa: Button15Click(nullptr); break;
    case LiveMode::Conso: Button16Click(nullptr); break;
    case LiveMode::Perfs: Button18Click(nullptr); break;
    case LiveMode::Null: break;
    }
    if (DiagPollingOn) btVisDiagClick(nullptr);
}

void TForm1::Button15Click(QObject*) { ToggleRealTimeMode(Button15, LiveMode::Powa, QStringLiteral("Activer")); }

void TForm1::Button16Click(QObject*)
{
    // Settings of 0 would divide by zero at every reply: refuse them up front.
    if (Live.RealTimeMode != LiveMode::Conso) {
        const bool zero = rbRTdiesel->isChecked() ? EditToFloat(edRTsto) == 0 || EditToFloat(edRTrhoD) == 0
                                                  : EditToFloat(edRTrhoE) == 0;
        if (zero) {
            vcl::ShowMessage(QStringLiteral("Consommation instantannée : le rapport air/carburant et la masse "
                                            "volumique du carburant doivent être différents de 0."));
            return;
        }
    }
    ToggleRealTimeMode(Button16, LiveMode::Conso, QStringLiteral("Activer"));
}

void TForm1::Button18Click(QObject*) { ToggleRealTimeMode(Button18, LiveMode::Perfs, QStringLiteral("Démarrer")); }

void TForm1::UpdateLivePower()
{
    const auto& PidValues = Dashboard.PidValues;
    float load = rbRTCLV->isChecked() ? PidValues[ItemLoad] : PidValues[ItemThrottle];
    // With cbdebugm ticked, speed stands in for load.
    if (cbdebugm->isChecked()) load = PidValues[ItemSpeed];
    const int n = static_cast<int>(vcl::Trunc(PidValues[ItemRpm]));
    // The power label uses the curve variant passed true, the torque label the one passed false.
    lbPowa->setText(vcl::FloatToStr(LiveCurveReading(EvaluateCurve(0, n, true), load)));
    lbCouple->setText(vcl::FloatToStr(LiveCurveReading(EvaluateCurve(0, n, false), load)));
}

void TForm1::UpdateLiveConsumption()
{
    auto& PidValues = Dashboard.PidValues;
    // These values are written into Dashboard.PidValues itself, so the dashboard labels show them
    // too on the following refresh.
    if (cbdebugm->isChecked()) {
        PidValues[ItemShortTrim] = 0;
        PidValues[ItemManifold] = 100;
        PidValues[ItemIntakeTemp] = 40;
        PidValues[ItemThrottle] = 100;
    }
    // Settings start from the ConsumptionSettings defaults. rempl and cyl are read only for the
    // manifold formula.
    ConsumptionSettings s;
    if (rbRTdiesel->isChecked()) {
        s.engine = ConsumptionSettings::Engine::Diesel;
        s.molD = EditToFloat(edRTmolD);
        s.sto = EditToFloat(edRTsto);
        s.rhoD = EditToFloat(edRTrhoD);
    } else {
        s.engine = rbRTMAF->isChecked() ? ConsumptionSettings::Engine::PetrolAirFlow
                                        : ConsumptionSettings::Engine::PetrolManifold;
        s.molE = EditToFloat(edRTmolE);
        s.rhoE = EditToFloat(edRTrhoE);
        if (s.engine == ConsumptionSettings::Engine::PetrolManifold) {
            s.rempl = EditToFloat(edRTrempl);
            s.cyl = EditToFloat(edCyl);
        }
    }
    ConsumptionInputs in;
    in.stft = PidValues[ItemShortTrim];
    in.maf = PidValues[ItemAirFlow];
    in.tps = PidValues[ItemThrottle];
    in.map = PidValues[ItemManifold];
    in.n = PidValues[ItemRpm];
    in.iat = PidValues[ItemIntakeTemp];
    const std::optional<float> q = LitresPerHour(s, in);
    if (!q) {
        // A setting changed to 0 during the mode: nothing to show, polling goes on.
        lbCh->setText(QStringLiteral("N/A"));
        lbC100->setText(QStringLiteral("N/A"));
        return;
    }
    lbCh->setText(vcl::FloatToStr(*q));
    lbC100->setText(LitresPer100Text(*q, PidValues[ItemSpeed]));
}

void TForm1::UpdatePerformanceTiming(int speed)
{
    PerfSettings s;
    // rb0100 uses the defaults of 1 to 100 km/h. rbDea times from edDe to edA with a flying start.
    // rbLance times the distance edM from edMA. rb400m times 400 m from standstill.
    s.speedMode = rb0100->isChecked() || rbDea->isChecked();
    if (rbDea->isChecked()) {
        s.flyingStart = true;
        s.startSpeed = static_cast<int>(vcl::Trunc(EditToFloat(edDe)));
        s.endSpeed = static_cast<int>(vcl::Trunc(EditToFloat(edA)));
    }
    if (rbLance->isChecked()) {
        s.flyingStart = true;
        s.startSpeed = static_cast<int>(vcl::Trunc(EditToFloat(edMA)));
        s.distance = static_cast<int>(vcl::Trunc(EditToFloat(edM)));
    }
    if (rb400m->isChecked()) s.distance = 400;

    const PerfOutcome out = PerformanceStep(Live, s, speed, vcl::Now());
    if (out.started && cbBeep->isChecked()) vcl::MessageBeep();
    if (out.distanceShown) lbdist->setText(vcl::FloatToStr(Live.PerfDistance));
    if (out.finished) {
        lbPerfV->setText(vcl::IntToStr(out.resultSpeed) + QStringLiteral("km/h"));
        lbPerfT->setText(PerfTimeText(out.elapsed));
        if (cbBeep->isChecked()) vcl::MessageBeep();
        // After a result, the Perfs button stops the mode, and that turns polling off.
        Button18Click(nullptr);
    }
}

void TForm1::accTimerTimer(QObject*)
{
    // The timer period in milliseconds is the interval between two speed samples.
    const AccelerationReading r = AccelerationTick(Live, Dashboard.PidValues[ItemSpeed], accTimer->interval());
    if (!r.shown) return;
    lbAcc->setText(vcl::FloatToStr(r.value) + kAcceleration);
    if (r.newMaximum) lbMaxAcc->setText(vcl::FloatToStr(r.value) + kAcceleration);
}

void TForm1::Button17Click(QObject*)
{
    ResetMaxAcceleration(Live);
    lbMaxAcc->setText(QStringLiteral("0") + kAcceleration);
}
