// A full-throttle run from an emulated car: the interface simulator answers
// over a pseudo-terminal, the run is recorded between the thresholds, a window
// is dragged on the view and exported, and the file is read back.
#include <QMouseEvent>
#include <atomic>

#include "acq_fixture.h"
#include "link/comport.h"
#include "platform/application.h"
#include "support/obd_simulator.h"
#include "support/sim_connect.h"
#include "support/wait_until.h"

namespace {

class FullRun : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<ObdSimulator> sim;

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->ResetIntervalMs = 30;
        form->tInitrpm->setInterval(30);
    }
    void TearDown() override
    {
        if (sim) sim->Stop();
        form.reset();
    }
    void Mouse(QEvent::Type type, int x)
    {
        const QPointF local(x, 60);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, form->img1->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(form->img1, &e);
    }
};

TEST_F(FullRun, RecordedWindowIsExportedLineByLine)
{
    // Idle at 900 rpm until the recording is armed, then full throttle at
    // 3000 rpm/s. The simulator's time moves on 10 ms at every request and the
    // program reads its clock from it: the n-th request after arming is
    // answered 30n rpm higher, at exactly 10n ms, however busy the machine is.
    std::atomic<double> armedAt{1e9};
    sim = std::make_unique<ObdSimulator>(ObdSimulator::Mode::Elm327);
    sim->UseStepTime(0.01);
    SimulatorClock clock(*sim);
    sim->SetRpmProfile([&armedAt](double s) { return s < armedAt ? 900.0 : 900.0 + 3000.0 * (s - armedAt); });
    ASSERT_TRUE(sim->Start());
    ASSERT_TRUE(ConnectElm327(*form, *sim));
    ASSERT_TRUE(form->btWrpm->isEnabled());

    // The status trace empties itself past 300 lines: keep every line it shows.
    QStringList status;
    form->Memo5->OnLineAdded = [&](const QString& line) {
        if (!line.isEmpty()) status << line;
    };
    form->edRv3->setText(QStringLiteral("31,5"));
    form->edRstart->setText(QStringLiteral("1500"));
    form->edRstop->setText(QStringLiteral("3500"));
    armedAt = sim->Seconds();
    form->btWrpm->click();
    EXPECT_FLOAT_EQ(form->LinkRecord.RunGearSpeedPer1000, 31.5f);
    ASSERT_TRUE(WaitUntil([this] { return !form->LinkRecord.RpmViewOn; }));
    EXPECT_FALSE(form->LinkRecord.Acquiring);
    EXPECT_TRUE(form->btRrpm->isEnabled());

    // The run lies between the thresholds, in time order, from 0 s: the
    // first reply above 1500 rpm is the 21st (1530 rpm), the last below
    // 3500 rpm the 86th (3480 rpm), one sample every 10 ms.
    ASSERT_EQ(form->LinkRecord.RunSampleCount, 66);
    EXPECT_EQ(form->LinkRecord.RunSamples[0].Time, 0.0f);
    for (int i = 0; i < form->LinkRecord.RunSampleCount; ++i) {
        EXPECT_EQ(form->LinkRecord.RunSamples[i].Rpm, 1530.0f + 30.0f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[i].Time, static_cast<float>(i / 100.0)) << i;
        EXPECT_GT(form->LinkRecord.RunSamples[i].Rpm, 1500.0f) << i;
        EXPECT_LE(form->LinkRecord.RunSamples[i].Rpm, 3500.0f) << i;
        if (i > 0) {
            EXPECT_GE(form->LinkRecord.RunSamples[i].Time, form->LinkRecord.RunSamples[i - 1].Time) << i;
            EXPECT_GE(form->LinkRecord.RunSamples[i].Rpm, form->LinkRecord.RunSamples[i - 1].Rpm) << i;
        }
    }
    const int waiting = status.lastIndexOf(QStringLiteral("Acquisition en attente"));
    const int started = status.lastIndexOf(QStringLiteral("Acquisition ..."));
    const int stopped = status.lastIndexOf(QStringLiteral("Arrêt d'acquisition"));
    ASSERT_GE(waiting, 0);
    EXPECT_LT(waiting, started);
    EXPECT_LT(started, stopped);

    // Drag across the view; the drawing's time axis gives the pixel mapping.
    const int span = static_cast<int>(form->LinkRecord.RunSamples[form->LinkRecord.RunSampleCount - 1].Time + 1.0L);
    const float pxPerSecond = static_cast<float>(369.0L / span);
    const int from = 30 + static_cast<int>(0.1f * pxPerSecond);
    const int to = 30 + static_cast<int>(0.45f * pxPerSecond);
    Mouse(QEvent::MouseButtonPress, from);
    Mouse(QEvent::MouseMove, (from + to) / 2);
    Mouse(QEvent::MouseButtonRelease, to);
    const float selStart = static_cast<float>((from - 30) / static_cast<long double>(pxPerSecond));
    const float selEnd = static_cast<float>((to - 30) / static_cast<long double>(pxPerSecond));
    EXPECT_FLOAT_EQ(form->Selection.SelectionStart, selStart);
    EXPECT_FLOAT_EQ(form->Selection.SelectionEnd, selEnd);
    ASSERT_TRUE(form->btExp->isEnabled());

    dialogs.saveAnswers.push_back(folder.Path(QStringLiteral("pleine_charge.txt")));
    form->btExp->click();
    const QByteArray bytes = folder.Read(QStringLiteral("pleine_charge.txt"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');

    int k = 0;
    for (int i = 0; i < form->LinkRecord.RunSampleCount; ++i) {
        const RunSample& r = form->LinkRecord.RunSamples[i];
        if (r.Time < selStart || r.Time > selEnd) continue;
        ASSERT_LT(k, lines.size());
        const QByteArray expected = vcl::FloatToStr(static_cast<double>(r.Time) - selStart).toLatin1() + ";" +
                                    QByteArray::number(static_cast<int>(r.Rpm));
        QByteArray line = lines[k++];
        if (line.endsWith('\r')) line.chop(1);
        else if (k < lines.size()) ADD_FAILURE() << "line " << k << " does not end with CR LF";
        EXPECT_EQ(line, expected) << "line " << k;
    }
    EXPECT_EQ(k, lines.size());
    // The window from 0,098 s to 0,450 s holds the samples at 0,10 to 0,44 s.
    EXPECT_EQ(k, 35);
    // Times restart near 0 at the window's start.
    const QList<QByteArray> first = lines.first().split(';');
    EXPECT_LT(vcl::StrToFloat(QString::fromLatin1(first[0]).remove(QLatin1Char('\r'))), 0.05L);
    EXPECT_EQ(form->Memo5->Lines().last(), QStringLiteral("Extraction terminée."));
}

} // namespace
