// The dashboard against the interface simulator over a pseudo-terminal, as a
// user connects: ELM327 and mOByDic, labels decoded by hand, the log file,
// polling through "NO DATA" and "?", a timed run and the boost graph.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <atomic>

#include "app/main1.h"
#include "diagnostics/graphealt.h"
#include "support/obd_simulator.h"
#include "support/scripted_services.h"
#include "support/sim_connect.h"
#include "support/temp_folder.h"

namespace {

// Data bytes each PID answers, with the label a person decodes from them.
struct Pinned {
    int pid;
    QByteArray bytes;
    const char* label;
};

const Pinned kPinned[] = {
    {0x04, "\x80", "Charge calculée (%) : 50,1960792541504"},
    {0x05, "\x5A", "T° liq. refr.(°C) : 50"},
    {0x06, "\xC0", "Richesse court terme 1-3 : 50"},
    {0x07, "\x8A\x80", "Richesse long terme 1-3 : 35456"},
    {0x08, "\x7E", "Richesse court terme 2-4 : 126"},
    {0x09, "\x81", "Richesse long terme 2-4 : 129"},
    {0x0A, "\x64", "Pression rampe carburant (kPa) : 300"},
    {0x0B, "\x96", "Psi collecteur adm. (kPa) : 150"},
    {0x0C, "\x1A\xF8", "Régime (tr/mn) : 1726"},
    {0x0D, "\x32", "Vitesse (km/h) : 50"},
    {0x0E, "\x94", "Avance à l'allumage (°) : 10"},
    {0x0F, "\x41", "T° air admis (°C) : 25"},
    {0x10, "\x04\xD2", "Débit massique air (g/s) : 12,3400001525879"},
    {0x11, "\xFF", "Ouverture papillon (%) : 100"},
};

class DashboardOverTheWire : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    CountingBeeper beeper;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm3> graph;
    std::unique_ptr<ObdSimulator> sim;
    std::unique_ptr<SimulatorClock> clock;

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        graph = std::make_unique<TForm3>();
        form->ResetIntervalMs = 30;
        form->tInitrpm->setInterval(30);
    }
    void TearDown() override
    {
        if (form->LinkRecord.DiagPollingOn) form->btVisDiagClick(nullptr);
        if (form->cbLogDiag->isChecked()) form->cbLogDiag->click();
        if (sim) sim->Stop();
        graph.reset();
        form.reset();
    }
    // Starts the simulator and connects to it. With a step, the simulator
    // runs in step time and the program's clock is read from it.
    void Start(ObdSimulator::Mode mode, double stepSeconds = 0)
    {
        sim = std::make_unique<ObdSimulator>(mode);
        if (stepSeconds > 0) {
            sim->UseStepTime(stepSeconds);
            clock = std::make_unique<SimulatorClock>(*sim);
        }
        ASSERT_TRUE(sim->Start());
        if (mode == ObdSimulator::Mode::Moby) {
            form->ComComboBox1->setEditText(sim->SlavePath());
            form->cbIf->setCurrentIndex(2);
            form->cbAltCom->setChecked(false);
            form->Button1Click(form->Button1);
            ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
        } else {
            ASSERT_TRUE(ConnectElm327(*form, *sim));
        }
    }
    // Waits until every item has been requested `rounds` more times.
    bool Rounds(int rounds, int items)
    {
        const int from = requests_;
        return WaitUntil([&] { return requests_ >= from + rounds * items; });
    }
    void CountRequests()
    {
        form->meData->OnLineAdded = [this](const QString& line) {
            if (line.contains(QStringLiteral(">>01"))) ++requests_;
        };
    }
    std::atomic<int> requests_{0};
};

TEST_F(DashboardOverTheWire, Elm327LabelsLogAndPollingThroughNoData)
{
    Start(ObdSimulator::Mode::Elm327);
    for (const Pinned& p : kPinned) sim->SetPidBytes(p.pid, p.bytes);
    form->btActiveDiag->click();
    ASSERT_EQ(form->PageControl1->currentWidget(), form->tsDiag);
    for (int i = 0; i < 14; ++i) form->clbPid->SetChecked(i, true);
    form->cbLogDiag->click();
    ASSERT_NE(form->Dashboard.DiagLogHandle, -1);
    CountRequests();
    form->btVisDiag->click();
    ASSERT_TRUE(Rounds(2, 14));

    // A "NO DATA" and a "?" in the middle: the polling goes on.
    sim->QueueReply("NO DATA\r\r>");
    sim->QueueReply("?\r\r>");
    ASSERT_TRUE(Rounds(2, 14));
    form->btVisDiag->click();
    ASSERT_TRUE(WaitUntil([this] { return !form->LinkRecord.DiagPollingOn; }));

    const auto labels = form->PidLabelControls();
    for (int i = 0; i < 14; ++i) EXPECT_EQ(labels[i]->text(), QString::fromUtf8(kPinned[i].label)) << i;

    // The log: one line per decoded value, ANSI text, CR LF, in request order.
    form->cbLogDiag->click();
    const QByteArray log = folder.Read(QStringLiteral("logdiag1.log"));
    ASSERT_TRUE(log.endsWith("\r\n"));
    QList<QByteArray> lines = log.split('\n');
    lines.removeLast();   // after the last line's end
    ASSERT_GE(lines.size(), 4 * 14 - 2);
    static const QRegularExpression line(QStringLiteral("^[0-9]+,[0-9]+<(01[0-9A-F]{2})>([-0-9,]+)\r$"));
    QStringList codes;
    for (const QByteArray& l : lines) {
        const auto m = line.match(QString::fromLatin1(l));
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        codes << m.captured(1);
        const auto& pidCodes = form->Dashboard.PidCodes;
        const auto item = static_cast<size_t>(std::find(pidCodes.begin(), pidCodes.end(), m.captured(1)) - pidCodes.begin());
        ASSERT_LT(item, std::size(kPinned));
        EXPECT_TRUE(QString::fromUtf8(kPinned[item].label).endsWith(QStringLiteral(" : ") + m.captured(2))) << l.toStdString();
    }
    EXPECT_EQ(codes.mid(0, 3), (QStringList{QStringLiteral("0104"), QStringLiteral("0105"), QStringLiteral("0106")}));
    // Every reply left a line but the two that decoded nothing and the one
    // that may have come after the polling stopped.
    const int unlogged = requests_ - static_cast<int>(lines.size());
    EXPECT_GE(unlogged, 2);
    EXPECT_LE(unlogged, 3);
}

TEST_F(DashboardOverTheWire, MobydicLabelsFromDataFrames)
{
    Start(ObdSimulator::Mode::Moby);
    for (const Pinned& p : kPinned) sim->SetPidBytes(p.pid, p.bytes);
    const int items[] = {0, 3, 7, 8, 9, 12};
    for (int i : items) form->clbPid->SetChecked(i, true);
    CountRequests();
    form->btVisDiag->click();
    ASSERT_TRUE(Rounds(2, 6));
    form->btVisDiag->click();
    const auto labels = form->PidLabelControls();
    for (int i : items) EXPECT_EQ(labels[i]->text(), QString::fromUtf8(kPinned[i].label)) << i;
    EXPECT_EQ(labels[1]->text(), QStringLiteral("T° liq. refr.(°C) : 0"));
}

TEST_F(DashboardOverTheWire, ZeroToHundredOnARampMatchesTheRampTime)
{
    // Standing still until the mode is on, then 30 km/h per second to 120.
    // The simulator's time moves on 20 ms at every request and the program
    // reads its clock from it, so the timing sees the same replies at the
    // same instants however busy the machine is.
    std::atomic<double> goAt{1e9};
    Start(ObdSimulator::Mode::Elm327, 0.02);
    sim->SetSpeedProfile([&goAt](double s) { return s < goAt ? 0.0 : std::min(120.0, 30.0 * (s - goAt)); });
    sim->SetRpmProfile([&goAt](double s) { return s < goAt ? 900.0 : std::min(6000.0, 900 + 1500 * (s - goAt)); });
    form->Button18->click();
    ASSERT_TRUE(form->LinkRecord.DiagPollingOn);
    ASSERT_TRUE(WaitUntil([this] { return form->Live.PrevPerfSpeed == 0; }));
    goAt = sim->Seconds() + 0.3;
    ASSERT_TRUE(WaitUntil([this] { return form->Live.RealTimeMode == LiveMode::Null; }));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("100km/h"));
    // 1 to 100 km/h at 30 km/h per second: 3,3 s, within the reply spacing.
    const double shown = vcl::StrToFloat(form->lbPerfT->text().chopped(1));
    EXPECT_NEAR(shown, 99.0 / 30.0, 0.1);
    EXPECT_EQ(beeper.count, 2);
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
}

TEST_F(DashboardOverTheWire, BoostGraphDrawsTheSimulatedBoost)
{
    // Step time: the points' times are those of the replies, not of the wall clock.
    Start(ObdSimulator::Mode::Elm327, 0.05);
    form->Button31->click();
    ASSERT_TRUE(graph->isVisible());
    // A hundred replies over the pseudo-terminal: give a loaded machine time.
    ASSERT_TRUE(WaitUntil([&] { return graph->Series1->Count() >= 50 && graph->Series2->Count() >= 50; }, 30000));
    form->btVisDiag->click();
    for (int i = 0; i < graph->Series2->Count(); ++i) {
        // 101 to 200 kPa against 1070 mbar.
        EXPECT_GE(graph->Series2->YValue(i), 1010 - 1070) << i;
        EXPECT_LE(graph->Series2->YValue(i), 2000 - 1070) << i;
        if (i > 0) {
            EXPECT_GE(graph->Series2->XValue(i), graph->Series2->XValue(i - 1)) << i;
        }
    }
    EXPECT_EQ(graph->Series1->YValue(0), 1726.0);
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Nothing);
}

} // namespace
