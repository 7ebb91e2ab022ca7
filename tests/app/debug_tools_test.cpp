// The hidden debug tools: debug start, online toggle, buffer dump and the
// automatic acquisition sequence with its reply simulator.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <memory>

#include "app/main1.h"
#include "platform/application.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// A clock that moves on by one millisecond at every reading, so that the
// simulated run has rising times.
class SteppingClock : public vcl::ClockService {
public:
    // Installs this object as the clock for as long as it lives and removes it on destruction; the
    // fixture declares it before form, so it is in place before SetUp builds the form and outlives
    // the form.
    SteppingClock() { vcl::SetClock(this); }
    ~SteppingClock() override { vcl::SetClock(nullptr); }
    // Adds 1/86400000 of a day, which is one millisecond, before returning, so even the first
    // reading is already one step past the start value and no two readings are equal.
    double Now() override { return now += 1.0 / 86400000.0; }
    double now = 46000.5;
};

class DebugTools : public ::testing::Test {
protected:
    // Members are built in the order declared, so the folder, dialogs and clock all exist before
    // SetUp creates the form.
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    SteppingClock clock;
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
    }
    void TearDown() override { form.reset(); }

    // Sets both the interface combo and the record's flag, so the two agree whatever the combo's
    // own handlers do.
    void UseElm()
    {
        form->cbIf->setCurrentIndex(1);
        form->LinkRecord.InterfaceIsElm = true;
    }
    // Starts the sequence and lets Timer1 run until it stops itself.
    void RunSequence()
    {
        // Passes the button itself as sender, as a real click would.
        form->Button14Click(form->Button14);
        EXPECT_TRUE(form->Timer1->Enabled());
        QElapsedTimer t;
        t.start();
        // Pumps events so the 25 ms Timer1 can tick; kSafetyNetMs bounds the wait if the sequence
        // never disables the timer.
        while (form->Timer1->Enabled() && t.elapsed() < kSafetyNetMs) {
            vcl::TApplication::ProcessMessages();
            // Sleeps briefly between passes so the wait does not spin at full speed.
            QThread::msleep(1);
        }
        // Fails the test outright if the timer is still running, rather than checking a
        // half-finished run.
        ASSERT_FALSE(form->Timer1->Enabled());
    }
    QStringList Status() const { return form->Memo5->Lines(); }
    // Engine speed the simulator injects at tick n (n >= 2) of a sequence.
    static int TickRpm(int n) { return static_cast<int>(std::sqrt(1000000.0 + (n - 1) * 10000000.0)) / 4; }
};

TEST_F(DebugTools, ControlsAreBuiltHidden)
{
    // Every debug control, with the caption it must carry while hidden.
    struct { QWidget* w; const char* text; } controls[] = {
        {form->Button13, "1 start"}, {form->Button10, "2 debug : obdonline"},
        {form->btDebugSend, "3 debug:send2tampon"}, {form->Button14, "sequence acquisition auto"},
        {form->Button12, "afficher tampon"}, {form->edDebugSend, "410C1000"}};
    for (const auto& c : controls) {
        ASSERT_NE(c.w, nullptr) << c.text;
        EXPECT_TRUE(c.w->isHidden()) << c.text;
        EXPECT_EQ(ControlText(c.w), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(form->Button12->parentWidget(), form->GroupBox12);
    EXPECT_EQ(form->Timer1->interval(), 25);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_TRUE(form->CheckBox1->isHidden());
}

TEST_F(DebugTools, DebugStartSuppressesTransmissionAndWaitsForReset)
{
    form->btReset->setEnabled(false);
    form->Button13Click(nullptr);
    EXPECT_TRUE(form->LinkRecord.NoTransmit);
    EXPECT_EQ(form->StatusBar->PanelText(1), QStringLiteral("Connexion OBD"));
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::ResetWait);
    EXPECT_TRUE(form->btReset->isEnabled());
}

TEST_F(DebugTools, OnlineToggleGoesBothWays)
{
    form->Button10Click(nullptr);
    EXPECT_TRUE(form->LinkRecord.ObdOnline);
    EXPECT_FALSE(form->LinkRecord.Connecting);
    EXPECT_TRUE(form->btRrpm->isEnabled());
    form->Button10Click(nullptr);
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_FALSE(form->btRrpm->isEnabled());
}

TEST_F(DebugTools, BufferDumpAddsTheRawBufferAsOneLine)
{
    // Counts lines first, because the second, empty dump must still add one empty line, giving
    // before + 2.
    const int before = form->meData->LineCount();
    form->LinkRecord.ReplyBuffer = "41 0C 1A";
    form->Button12Click(nullptr);
    EXPECT_EQ(form->meData->Lines().last(), QStringLiteral("41 0C 1A"));
    form->LinkRecord.ReplyBuffer.clear();
    form->Button12Click(nullptr);
    EXPECT_EQ(form->meData->LineCount(), before + 2);
    EXPECT_EQ(form->meData->Lines().last(), QString());
}

TEST_F(DebugTools, SequenceRecordsThe39SampleRun)
{
    UseElm();
    RunSequence();
    ASSERT_EQ(form->LinkRecord.RunSampleCount, 39);
    // Sample 0 comes from the starting text "410C1000": the OBD engine speed bytes 0x1000=4096,
    // divided by 4, give 1024.
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[0].Rpm, 1024.0f);
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[1].Rpm, 829.0f);
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[2].Rpm, 1145.0f);
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[38].Rpm, 4879.0f);
    for (int n = 2; n <= 39; ++n) EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[n - 1].Rpm, static_cast<float>(TickRpm(n))) << n;
    // The first sample is taken on the pass that starts the recording, so its time is about zero.
    EXPECT_LT(form->LinkRecord.RunSamples[0].Time, 0.01f);  // about 0 on the pass that starts the recording
    // Strictly rising times depend on SteppingClock moving on at every reading.
    for (int i = 1; i < 39; ++i) EXPECT_GT(form->LinkRecord.RunSamples[i].Time, form->LinkRecord.RunSamples[i - 1].Time);
    // After 40 ticks the counter is 1,000,000 + 40 × 10,000,000 = 401,000,000, whose integer
    // square root 20024 is 0x4E38, the text expected next.
    EXPECT_EQ(form->SimCounter, 1000000 + 40 * 10000000);
    EXPECT_EQ(form->edDebugSend->text(), QStringLiteral("410C4E38"));
    EXPECT_FALSE(form->LinkRecord.RpmViewOn);
    EXPECT_FALSE(form->LinkRecord.Acquiring);
    EXPECT_TRUE(form->LinkRecord.NoTransmit);

    // The trace tells the story in order.
    const QStringList s = Status();
    const int waiting = s.indexOf(QStringLiteral("Acquisition en attente"));
    const int started = s.indexOf(QStringLiteral("Acquisition ..."));
    const int stopped = s.indexOf(QStringLiteral("Arrêt d'acquisition"));
    ASSERT_GE(waiting, 0);
    EXPECT_GT(started, waiting);
    EXPECT_GT(stopped, started);
    EXPECT_EQ(s.count(QStringLiteral("Arrêt d'acquisition")), 1);
    // The last tick's reply still went through the reply path after the stop.
    EXPECT_EQ(s.last(), QStringLiteral("410c4d3d : ANSW 1"));
    // The run was drawn at the stop: red curve on the view.
    bool red = false;
    // Scans for a pure red pixel, starting at column 31.
    const QImage& pic = form->img1->Picture();
    for (int y = 0; y < pic.height() && !red; ++y)
        for (int x = 31; x < pic.width() && !red; ++x) red = pic.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red);
}

TEST_F(DebugTools, SecondSequenceStartsFromTheTextTheFirstLeft)
{
    UseElm();
    RunSequence();
    // A second toggle is needed because the first sequence leaves the link online.
    form->Button10Click(nullptr);  // back offline, so that the toggle brings it online again
    RunSequence();
    ASSERT_EQ(form->LinkRecord.RunSampleCount, 39);
    // The second run starts from the text the first left behind: 0x4E38=20024, divided by 4 gives
    // 5006.
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[0].Rpm, 5006.0f);
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[38].Rpm, 4879.0f);
}

TEST_F(DebugTools, SequenceStartedOnlineFeedsTheConnectionSequence)
{
    UseElm();
    RunSequence();
    ASSERT_TRUE(form->LinkRecord.ObdOnline);
    // Starting while already online sends the injected replies into the connection sequence
    // instead of recording a run.
    RunSequence();
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 0);
    EXPECT_FALSE(form->btWrpm->isEnabled());
    EXPECT_TRUE(form->meData->Lines().join(QLatin1Char('\n')).contains(QStringLiteral("Réponse non attendue : ")));
}

TEST_F(DebugTools, StopThresholdEndsTheRunWhileTheTimerRunsOn)
{
    UseElm();
    // With thresholds of 2000 and 4000, recording starts above the first and stops at or below the
    // second.
    form->edRstart->setText(QStringLiteral("2000"));
    form->edRstop->setText(QStringLiteral("4000"));
    RunSequence();
    ASSERT_GT(form->LinkRecord.RunSampleCount, 0);
    EXPECT_GT(form->LinkRecord.RunSamples[0].Rpm, 2000.0f);
    for (int i = 0; i < form->LinkRecord.RunSampleCount; ++i) EXPECT_LE(form->LinkRecord.RunSamples[i].Rpm, 4000.0f);
    // The timer still ran its 40 ticks.
    EXPECT_EQ(form->SimCounter, 1000000 + 40 * 10000000);
    // Two stop messages are expected here, against one in the run without thresholds.
    EXPECT_EQ(Status().count(QStringLiteral("Arrêt d'acquisition")), 2);
}

TEST_F(DebugTools, MobyDicRecordsNothingFromTheUpperCaseText)
{
    // Index 2 with the ELM flag cleared selects the other interface, for which no sample is
    // recorded.
    form->cbIf->setCurrentIndex(2);
    form->LinkRecord.InterfaceIsElm = false;
    RunSequence();
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 0);
    EXPECT_EQ(form->edDebugSend->text(), QStringLiteral("410C4E38"));
    // Every tick's text still went through the reply path: traced as received.
    int injected = 0;
    for (const QString& l : form->meData->Lines())
        if (l.contains(QStringLiteral("<<410C"))) ++injected;
    // One traced "<<410C" line per tick gives 40 lines, the same tick count as the ELM run.
    EXPECT_EQ(injected, 40);
    EXPECT_TRUE(form->meData->Lines().join(QLatin1Char('\n')).contains(QStringLiteral("<<410C1000")));
}

} // namespace

namespace {

TEST(DebugAutoSelection, LoadsAndSelectsThe25thVehicleOfTheList)
{
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    // The file uses CRLF line ends and lists V30 down to V01, so the order in the file is the
    // reverse of the sorted order.
    QByteArray ini = "[liste]\r\n";
    // rightJustified pads single digits, so 5 becomes "V05" and the names sort in the same order
    // as their numbers.
    for (int i = 30; i >= 1; --i) ini += QByteArray("V") + QByteArray::number(i).rightJustified(2, '0') + "=x\r\n";
    ini += "[V25]\r\ncouple conique=4,06\r\n1e=3,73\r\n2e=2,05\r\n3e=1,32\r\n4e=0,97\r\n5e=0,79\r\n6e=0\r\n"
           "v1e=7,33\r\nv2e=13,35\r\nv3e=20,73\r\nv4e=28,21\r\nv5e=34,64\r\nv6e=0\r\n"
           "jante=14\r\naspect=60\r\nlargeur=185\r\nPT=12\r\ninertieR=14\r\ninertieT=0,12\r\nSCX=0,65\r\n"
           "altitude=1013\r\nt\xb0=18\r\nhumidite=12\r\nmasse=1050\r\nmasseeqpt=80\r\ncylindree=1390\r\nnbcyl=4\r\n";
    folder.Write(QStringLiteral("vehicules.ini"), ini);
    TForm1 form;
    // Loads the list and selects the vehicle with no dialog; the checks below read what that left
    // in the window.
    form.DebugAutoSelect();
    // The list is sorted, so row 24 is V25 whatever the order in the file.
    EXPECT_EQ(form.lbVeh->currentRow(), 24);
    EXPECT_TRUE(form.StatusBar->PanelText(0).endsWith(QStringLiteral("V25")));
    // The v3e value keeps its comma decimal as written in the file.
    EXPECT_EQ(form.edRv3->text(), QStringLiteral("20,73"));
    EXPECT_TRUE(vcl::TabVisible(form.PageControl1, form.TabSheet3));
    // Then the diagram with "Max", from the stored curves (none here: no data, no result).
    EXPECT_TRUE(form.cbMax->isChecked());
    EXPECT_TRUE(form.meReg->Lines().isEmpty());
    EXPECT_TRUE(form.meDpas->Lines().isEmpty());
    EXPECT_TRUE(form.Button37->isEnabled());
}

} // namespace
