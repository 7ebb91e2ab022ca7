// Live modes on the main window: the list locked, the items polled, and each
// read-out and timing shown at the replies.
#include "diag_fixture.h"
#include "diagnostics/dashboard.h"
#include "diagnostics/live.h"
#include "support/curve_store_fixture.h"

namespace {

// The main window in a live mode.
class LiveModes : public DiagWindow {
protected:
    // A vehicle-speed reply after `ms` more milliseconds.
    void Speed(int kmh, double ms)
    {
        // The fixture clock advances first, so the reply carries the spacing the timing computes
        // from.
        clock.AdvanceMs(ms);
        // Encodes the speed as the single data byte of a mode 01 PID 0D (vehicle speed) reply in
        // upper-case hex, padded to two digits: 100 gives "64" and 5 gives "05".
        const QByteArray hex = QByteArray::number(kmh, 16).rightJustified(2, '0').toUpper();
        Elm("41 0D " + hex + " \r\r>");
    }
    void Speeds(std::initializer_list<int> kmh, double ms)
    {
        for (int v : kmh) Speed(v, ms);
    }
    // An item counts as enabled only when its ItemIsEnabled flag is set; switching a mode on
    // clears this flag on every item.
    bool Enabled(int item) const { return form->clbPid->item(item)->flags() & Qt::ItemIsEnabled; }
};

TEST_F(LiveModes, SwitchingAModeOnLocksTheListAndPollsItsItems)
{
    // Whatever is ticked here before the mode starts does not survive: afterwards only items 0 and
    // 8 are checked.
    Tick({1, 4});
    form->Button15->click();
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Powa);
    EXPECT_EQ(form->Button15->text(), QStringLiteral("Stopper"));
    EXPECT_TRUE(form->LinkRecord.DiagPollingOn);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(form->clbPid->Checked(i), i == 0 || i == 8) << i;
        EXPECT_FALSE(Enabled(i)) << i;
    }
    EXPECT_FALSE(form->btVisDiag->isEnabled());
    EXPECT_FALSE(form->Button16->isEnabled());
    EXPECT_FALSE(form->Button18->isEnabled());
    EXPECT_TRUE(form->Button15->isEnabled());
    // Exactly one request, 0104, has gone out when the mode switches on.
    EXPECT_EQ(Sent(), QStringList{Cmd("0104\r")});

    // A second click switches the mode off: polling stops, every item is unticked and enabled
    // again, and the other mode buttons come back.
    form->Button15->click();
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_EQ(form->Button15->text(), QStringLiteral("Activer"));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(form->clbPid->Checked(i)) << i;
        EXPECT_TRUE(Enabled(i)) << i;
    }
    EXPECT_TRUE(form->btVisDiag->isEnabled());
    EXPECT_TRUE(form->Button16->isEnabled());
}

// Fuel kind and air-flow sensor choice, with the item indices the consumption mode is expected to
// tick.
struct ItemsCase {
    bool diesel, airFlow;
    std::vector<int> items;
};

class ConsumptionItems : public LiveModes, public ::testing::WithParamInterface<ItemsCase> {};

TEST_P(ConsumptionItems, ModeTicksWhatItsFormulaReads)
{
    const ItemsCase& c = GetParam();
    (c.diesel ? form->rbRTdiesel : form->rbRTess)->setChecked(true);
    (c.airFlow ? form->rbRTMAF : form->rbRTnoMAF)->setChecked(true);
    form->Button16->click();
    ASSERT_EQ(form->Live.RealTimeMode, LiveMode::Conso);
    for (int i = 0; i < 16; ++i) {
        // An item must be ticked exactly when its index is in the case's list. For petrol without
        // air flow, items 2, 7, 8, 9 and 11 are ticked and the rest are not.
        const bool wanted = std::find(c.items.begin(), c.items.end(), i) != c.items.end();
        EXPECT_EQ(form->clbPid->Checked(i), wanted) << i;
    }
}

// Both diesel cases expect the same items, with or without an air-flow sensor.
INSTANTIATE_TEST_SUITE_P(Engines, ConsumptionItems,
                         ::testing::Values(ItemsCase{false, true, {2, 9, 12}}, ItemsCase{false, false, {2, 7, 8, 9, 11}},
                                           ItemsCase{true, true, {2, 9, 12, 13}}, ItemsCase{true, false, {2, 9, 12, 13}}),
                         [](const ::testing::TestParamInfo<ItemsCase>& info) {
                             // Builds case names such as "PetrolNoAirFlow".
                             return std::string(info.param.diesel ? "Diesel" : "Petrol") +
                                    (info.param.airFlow ? "AirFlow" : "NoAirFlow");
                         });

TEST_F(LiveModes, ModeSwitchedOnOfflineStartsNoPolling)
{
    // Offline, the mode still switches on and ticks item 9, but no polling starts and nothing is
    // sent.
    form->SetOnline(false);
    form->Button18->click();
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Perfs);
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_TRUE(form->clbPid->Checked(9));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(LiveModes, PowerAndTorqueAtTheCurrentLoad)
{
    form->cbSAE->setChecked(false);
    form->Button15->click();
    // Without a curve the labels keep their text.
    ASSERT_FALSE(form->CurveStore.CurveAvailable());
    const QString power = form->lbPowa->text(), torque = form->lbCouple->text();
    Elm("41 04 80 \r\r>");
    EXPECT_EQ(form->lbPowa->text(), power);
    EXPECT_EQ(form->lbCouple->text(), torque);
    // Curve 0: a flat 150 Nm, so 1726 rpm gives 1726 x 150 / 7021 cv.
    AddCurve(form->CurveStore, MakeCurve({150}));
    // Load 0x80 = 128, and 128 x 100 / 255 = 50.196 %. Torque is 150 x 0.50196 = 75.294 Nm; power
    // is 0 because the engine speed is still 0.
    Elm("41 04 80 \r\r>");   // 50.196...%, engine speed still 0
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("0"));
    EXPECT_EQ(form->lbCouple->text(), QStringLiteral("75,294"));
    // The engine speed is (0x1A x 256 + 0xF8) / 4 = 6904 / 4 = 1726 rpm. Power is 1726 x 75.294 /
    // 7021 = 18.5098, truncated to thousandths as 18,509.
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("18,509"));
    EXPECT_EQ(form->lbCouple->text(), QStringLiteral("75,294"));
    // With the throttle instead of the load; with the debug box, the speed.
    form->Button15->click();
    form->rbRTATP->setChecked(true);
    form->Button15->click();
    EXPECT_TRUE(form->clbPid->Checked(13));
    // Throttle 0xFF gives 100 %, so torque is the full 150 Nm. Power is 1726 x 150 / 7021 =
    // 36.8751, shown as 36,875.
    Elm("41 11 FF \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("36,875"));
    EXPECT_EQ(form->lbCouple->text(), QStringLiteral("150"));
    // With the debug box ticked, the value stored at item 9 enters the power figure, so the same
    // engine-speed reply now gives 18,437.
    form->cbdebugm->setChecked(true);
    form->Dashboard.PidValues[9] = 50;
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->lbPowa->text(), QStringLiteral("18,437"));
}

TEST_F(LiveModes, ConsumptionShownAtEachReply)
{
    form->rbRTess->setChecked(true);
    form->rbRTMAF->setChecked(true);
    form->edRTmolE->setText(QStringLiteral("120"));
    form->edRTrhoE->setText(QStringLiteral("700"));
    form->Button16->click();
    // Trim 0x80 is 0 %, and mass air flow 0x03E8 = 1000 / 100 = 10 g/s, matching the petrol
    // air-flow case of LitresPerHour. Per 100 km reads "oo" while no speed has been seen.
    Elm("41 06 80 \r\r>");      // trim 0
    Elm("41 10 03 E8 \r\r>");   // 10 g/s
    EXPECT_EQ(form->lbCh->text(), QStringLiteral("2,91517639160156"));
    EXPECT_EQ(form->lbC100->text(), QStringLiteral("oo"));
    // At 50 km/h, 2.91518 x 100 / 50 gives 5.83035 l/100 km.
    Speed(50, 100);
    EXPECT_NEAR(vcl::StrToFloat(form->lbC100->text()), 5.83035, 1e-5);
}

TEST_F(LiveModes, ZeroConsumptionSettingsAreRefusedOrShownAndPollingGoesOn)
{
    form->rbRTess->setChecked(true);
    // A density of 0 is refused at switch-on: one message is shown, the mode stays Null and no
    // polling starts.
    form->edRTrhoE->setText(QStringLiteral("0"));
    form->Button16->click();
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);

    form->edRTrhoE->setText(QStringLiteral("700"));
    form->Button16->click();
    ASSERT_EQ(form->Live.RealTimeMode, LiveMode::Conso);
    // Set to 0 after the mode is on, the same setting gives "N/A" at the next reply, yet one more
    // request still goes out.
    form->edRTrhoE->setText(QStringLiteral("0"));
    const int sent = Sent().size();
    Elm("41 10 03 E8 \r\r>");
    EXPECT_EQ(form->lbCh->text(), QStringLiteral("N/A"));
    EXPECT_EQ(Sent().size(), sent + 1);
}

TEST_F(LiveModes, AccelerationReadOutAndItsMaximum)
{
    // The timer handler is called directly, so each call counts as one period of the timer's 1000
    // ms interval.
    form->accTimerTimer(form->accTimer);   // no previous speed yet
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("0m/s²"));
    // Item 9's stored value is the speed the handler reads. From 0 to 36 km/h in one second gives
    // 10 m/s².
    form->Dashboard.PidValues[9] = 36;
    form->accTimerTimer(form->accTimer);
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("10m/s²"));
    EXPECT_EQ(form->lbMaxAcc->text(), QStringLiteral("10m/s²"));
    // Button17 zeroes both the shown maximum and the recorded one.
    form->Button17->click();
    EXPECT_EQ(form->lbMaxAcc->text(), QStringLiteral("0m/s²"));
    EXPECT_EQ(form->Live.MaxAcceleration, 0.0f);
    // 36 to 45 km/h gives 2.5 m/s², a new maximum. 45 to 53 km/h gives 8 / 3.6, about 2.22, which
    // leaves the maximum at 2.5.
    form->Dashboard.PidValues[9] = 45;
    form->accTimerTimer(form->accTimer);
    form->Dashboard.PidValues[9] = 53;
    form->accTimerTimer(form->accTimer);
    EXPECT_EQ(form->lbAcc->text(), vcl::FloatToStr(static_cast<float>(8 / 3.6L)) + QStringLiteral("m/s²"));
    EXPECT_EQ(form->lbMaxAcc->text(), QStringLiteral("2,5m/s²"));
    // Without fresh speeds it reads 0.
    form->accTimerTimer(form->accTimer);
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("0m/s²"));
}

TEST_F(LiveModes, ZeroToHundredFromMidpointToMidpoint)
{
    form->Button18->click();
    Speeds({0, 0, 12, 30, 50, 70, 85, 98, 103}, 250);
    // Start between the last 0 (0,25 s) and 12 (0,5 s); end between 98 and 103.
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("1,500s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("100km/h"));
    // With the beep box ticked by default, two beeps are expected over the run.
    EXPECT_EQ(beeper.count, 2);
    // A finished timing switches the mode off, stops polling and puts the start caption back.
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
}

TEST_F(LiveModes, ExactEndSpeedEndsAtThatReply)
{
    form->cbBeep->setChecked(false);
    form->Button18->click();
    // 0 at 200 ms and 20 at 400 ms start the timing from 300 ms. 100 at 1000 ms is the end speed
    // itself, so 1000 - 300 = 0,700 s.
    Speeds({0, 20, 60}, 200);
    Speed(100, 400);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0,700s"));
    EXPECT_EQ(beeper.count, 0);
}

TEST_F(LiveModes, FirstReplyAfterResetStartsNothing)
{
    form->Button18->click();
    // The first reply counts as a standstill, and 40 after 30 starts nothing; 5 after 0 does.
    Speeds({30, 40}, 250);
    EXPECT_FALSE(form->Live.PerfRunning);
    Speeds({0, 5}, 250);
    EXPECT_TRUE(form->Live.PerfRunning);
    Speed(50, 250);
    form->Button17->click();   // resets the previous speed; the measurement keeps running
    EXPECT_TRUE(form->Live.PerfRunning);
}

TEST_F(LiveModes, FourHundredMetresFromStandstill)
{
    form->rb400m->setChecked(true);
    form->Button18->click();
    Speeds({0, 0, 36}, 1000);
    // 15 m, then 20 m per second at 72 km/h: 400 m are passed at the 21st.
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0s")) << i;
        Speed(72, 1000);
    }
    // 15 m for the 36 to 72 km/h second, then 20 x 20 m: 415 m in all.
    EXPECT_FLOAT_EQ(form->Live.PerfDistance, 415.0f);
    EXPECT_EQ(form->lbdist->text(), QStringLiteral("415"));
    // From the middle of 0 and 36 to the middle of the last two replies.
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("21,000s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("72km/h"));
}

TEST_F(LiveModes, ThousandMetresResultSpeedIsTheTruncatedMean)
{
    form->rb1000m->setChecked(true);
    form->Button18->click();
    Speeds({0, 50}, 1000);
    // The 200-reply bound keeps the loop finite if the run never ends.
    for (int i = 0; i < 200 && form->Live.PerfRunning; ++i) Speed(i % 2 ? 101 : 100, 1000);
    EXPECT_FALSE(form->Live.PerfRunning);
    // The last two replies, 101 and 100, average to 100 km/h after truncation.
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("100km/h"));
}

TEST_F(LiveModes, FlyingStartFromSpeedToSpeed)
{
    // The from/to mode with the default speeds of 80 and 120 km/h.
    form->rbDea->setChecked(true);
    form->Button18->click();
    // Replies land at 0.5 s steps: the start is (1 + 1.5) / 2 = 1.25 s and the end is (2.5 + 3) /
    // 2 = 2.75 s.
    Speeds({60, 70, 85, 100, 118, 125}, 500);
    // Start between 70 and 85, end between 118 and 125: three periods.
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("1,500s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("120km/h"));
}

TEST_F(LiveModes, EndBelowStartEndsAtTheNextReply)
{
    form->rbDea->setChecked(true);
    // 125 at 1.5 s starts the timing from 1.25 s. 130 at 2 s is already past 80, so it ends at
    // 1.75 s and shows the end speed, 80 km/h.
    form->edDe->setText(QStringLiteral("120"));
    form->edA->setText(QStringLiteral("80"));
    form->Button18->click();
    Speeds({100, 110, 125}, 500);
    EXPECT_TRUE(form->Live.PerfRunning);
    Speed(130, 500);
    EXPECT_FALSE(form->Live.PerfRunning);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0,500s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("80km/h"));
}

TEST_F(LiveModes, FlyingDistanceFromItsSpeed)
{
    // 54 km/h is 15 m/s, so 105 m are reached at the 7th second after the start at 2.5 s, ending
    // at 9.5 s: 7,000 s.
    form->rbLance->setChecked(true);
    form->edM->setText(QStringLiteral("100"));
    form->edMA->setText(QStringLiteral("50"));
    form->Button18->click();
    Speeds({40, 45, 54}, 1000);   // start between 45 and 54
    Speeds({54, 54, 54, 54, 54, 54, 54}, 1000);   // 15 m per second
    EXPECT_FALSE(form->Live.PerfRunning);
    EXPECT_FLOAT_EQ(form->Live.PerfDistance, 105.0f);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("7,000s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("54km/h"));
}

TEST_F(LiveModes, SwitchingOffDuringAMeasurementAndOnAgainStartsAfresh)
{
    form->Button18->click();
    Speeds({0, 0, 20}, 250);
    ASSERT_TRUE(form->Live.PerfRunning);
    // Switching off mid-run abandons the measurement. After switching on again, the first reply,
    // 50, starts nothing; 0 then 10 start from 3.25 s, and 100 ends at 4.75 s.
    form->Button18->click();
    EXPECT_FALSE(form->Live.PerfRunning);
    form->Button18->click();
    Speeds({50, 0, 10, 100}, 1000);
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("1,500s"));
}

TEST_F(LiveModes, BadTimingSettingStopsThePass)
{
    form->rbDea->setChecked(true);
    form->edDe->setText(QStringLiteral("abc"));
    form->Button18->click();
    const int sent = Sent().size();
    // The non-numeric start speed raises a conversion error inside the reply handler, and no
    // further request is sent.
    EXPECT_THROW(form->HandleDashboardReply("410d10", ReplyToken::Answ), vcl::EConvertError);
    EXPECT_EQ(Sent().size(), sent);
}

} // namespace
