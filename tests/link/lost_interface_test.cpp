// The interface vanishing under a running link (the simulator's pseudo-terminal
// closed, as an unplugged USB adapter does), on both transports; ports that
// are no serial port; the reply buffer after a reply that raised; the empty
// manual command of a mOByDic.
#include "link_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTimer>
#include <ctime>
#include <cstdio>
#include <iostream>
#include <string>

#include "diagnostics/graphealt.h"
#include "diagnostics/live.h"
#include "support/obd_simulator.h"

namespace {

class LostInterface : public LinkTest, public ::testing::WithParamInterface<Transport> {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ShortPauses();
    }
    void TearDown() override
    {
        for (auto& s : sims) s->Stop();
        LinkTest::TearDown();
    }

    ObdSimulator& NewSim(ObdSimulator::Mode mode = ObdSimulator::Mode::Elm327)
    {
        sims.push_back(std::make_unique<ObdSimulator>(mode));
        EXPECT_TRUE(sims.back()->Start());
        return *sims.back();
    }

    // "Connecter" on the simulator's device with the transport of the test,
    // then `body`. The alternate port's click returns only once its port is
    // closed: `body` then runs inside its read loop, and the loop ends by
    // itself when the device is lost.
    void ConnectThen(const ObdSimulator& sim, const std::function<void()>& body) { ConnectThen(sim.SlavePath(), body); }
    void ConnectThen(const QString& device, const std::function<void()>& body)
    {
        form->ComComboBox1->setEditText(device);
        form->cbAltCom->setChecked(GetParam() == Transport::AltPort);
        bool ran = false;
        auto run = [&] {
            ran = true;
            body();
        };
        if (GetParam() == Transport::ComPort1) {
            form->Button1->click();
            run();
        } else {
            QTimer::singleShot(0, form.get(), run);
            form->Button1->click();
            // The click came back: the port is closed, its loop has ended.
            EXPECT_FALSE(AltPort->IsOpen);
            EXPECT_FALSE(AltPort->Listening);
        }
        EXPECT_TRUE(ran);
    }
    // The same, `whileOpen` running once the link is online.
    void ConnectAndRun(const ObdSimulator& sim, const std::function<void()>& whileOpen)
    {
        ConnectAndRun(sim.SlavePath(), whileOpen);
    }
    void ConnectAndRun(const QString& device, const std::function<void()>& whileOpen)
    {
        ConnectThen(device, [&] {
            ASSERT_TRUE(WaitUntil([] { return ObdOnline; }));
            whileOpen();
        });
    }

    // Pulls the device and waits until the program has noticed.
    void Unplug(ObdSimulator& sim)
    {
        sim.Vanish();
        ASSERT_TRUE(WaitUntil([this] { return !dialogs.messages.empty(); }));
    }

    QString LossMessage(const QString& path) const
    {
        const QString reason = GetParam() == Transport::ComPort1
                                   ? QStringLiteral("le périphérique a disparu ou ne répond plus")
                                   : QStringLiteral("la ligne a été coupée");
        return QStringLiteral("L'interface OBD du port %1 est perdue ou débranchée (%2). "
                              "Rebranchez-la, puis cliquez sur \"Connecter\".")
            .arg(path, reason);
    }

    bool PortClosed() const
    {
        return GetParam() == Transport::ComPort1 ? !form->ComPort1->Connected() : !AltPort->IsOpen;
    }

    // The share of one processor the program takes while its events run for
    // a while with nothing to do.
    double IdleCpuShare()
    {
        const std::clock_t c0 = std::clock();
        QElapsedTimer wall;
        wall.start();
        bool fired = false;
        QTimer::singleShot(300, form.get(), [&] { fired = true; });
        EXPECT_TRUE(WaitUntil([&] { return fired; }));
        return double(std::clock() - c0) / CLOCKS_PER_SEC / (double(wall.elapsed()) / 1000.0);
    }

    // The whole run exported through its button: one line per sample.
    void ExpectRunExported(int samples)
    {
        form->Selection.SelectionStart = -1;
        form->Selection.SelectionEnd = 1e6f;
        dialogs.saveAnswers.push_back(folder.Path(QStringLiteral("run.txt")));
        form->btExpClick(nullptr);
        EXPECT_EQ(folder.Read(QStringLiteral("run.txt")).count("\r\n"), samples);
    }

    std::vector<std::unique_ptr<ObdSimulator>> sims;
};

TEST_P(LostInterface, RecordingStopsKeepsItsSamplesAndConnecterWorksAgain)
{
    ObdSimulator& first = NewSim();
    form->cbIf->setCurrentIndex(1);
    int recorded = 0;
    ConnectAndRun(first, [&] {
        form->btWrpm->click();   // armed, with the engine-speed view started
        ASSERT_TRUE(WaitUntil([] { return RunSampleCount >= 5; }));
        Unplug(first);
        recorded = RunSampleCount;
    });

    // One message, in French, naming the port.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, LossMessage(first.SlavePath()));
    EXPECT_EQ(dialogs.messages[0].kind, vcl::MsgKind::Error);
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(ObdOnline);
    // The stream and the recording stopped as "Stopper" stops them.
    EXPECT_FALSE(RpmViewOn || AcquisitionArmed || Acquiring);
    EXPECT_TRUE(Status().contains(QStringLiteral("Arrêt d'acquisition")));
    for (vcl::TTimer* t : {form->toTimer, form->tReset, form->tInitrpm}) EXPECT_FALSE(t->isActive());
    EXPECT_FALSE(form->btRrpm->isEnabled());
    EXPECT_FALSE(form->btReset->isEnabled());
    // Nothing polls a dead line.
    EXPECT_LT(IdleCpuShare(), 0.5);
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The samples are kept, and the export writes them.
    EXPECT_EQ(RunSampleCount, recorded);
    ExpectRunExported(recorded);

    // Another interface, in the same program.
    ObdSimulator& second = NewSim();
    ConnectAndRun(second, [&] {
        EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
        form->btRrpm->click();
        ASSERT_TRUE(WaitUntil([&] { return second.CommandCount("010c") + second.CommandCount("") >= 3; }));
        if (GetParam() == Transport::AltPort) form->Button8Click(nullptr);
    });
    EXPECT_EQ(second.CommandCount("atz"), 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(RunSampleCount, recorded);
}

TEST_P(LostInterface, WhileConnectingTheSequenceStopsAndNothingIsLeftToFire)
{
    ObdSimulator& sim = NewSim();
    sim.SetSilent(true);   // the reset goes out and nothing answers
    form->cbIf->setCurrentIndex(1);
    form->ResetIntervalMs = 2000;
    ConnectThen(sim, [&] {
        ASSERT_TRUE(WaitUntil([] { return LinkState == LinkStep::ResetWait; }));
        ASSERT_TRUE(form->tReset->isActive());
        Unplug(sim);
    });
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(sim.SlavePath())});
    EXPECT_FALSE(form->tReset->isActive());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_EQ(LinkState, LinkStep::Idle);
    EXPECT_TRUE(PortClosed());
}

TEST_P(LostInterface, DashboardLiveModeAndBoostFeedStopAsTheirButtonsDo)
{
    const auto graph = std::make_unique<TForm3>();
    ObdSimulator& sim = NewSim();
    form->cbIf->setCurrentIndex(1);
    ConnectAndRun(sim, [&] {
        // Performance timing polls the speed; the boost graph adds its items.
        form->Button18->click();
        ASSERT_TRUE(DiagPollingOn);
        form->Button31->click();
        ASSERT_EQ(PressureMode, PressureUse::BoostGraph);
        ASSERT_EQ(form->btVisDiag->text(), QStringLiteral("Désactiver"));
        ASSERT_TRUE(WaitUntil([&] { return sim.CommandCount("010B") >= 2; }));
        Unplug(sim);
    });
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(sim.SlavePath())});
    EXPECT_FALSE(DiagPollingOn);
    EXPECT_EQ(PressureMode, PressureUse::Nothing);
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Activer visualisation"));
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
    EXPECT_TRUE(form->Button15->isEnabled() && form->Button16->isEnabled());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(vcl::TabVisible(form->PageControl1, form->tsDiag));
    EXPECT_LT(IdleCpuShare(), 0.5);
}

// An interface in a process of its own: this test program run again on the
// serving case below, which starts a simulator, gives its device on a line
// "DEVICE <path>", then for each line read answers how often that command
// came ("COUNT <n>"), until its input ends or it is killed.
TEST(SimulatorProcess, DISABLED_Serve)
{
    if (qEnvironmentVariable("VARLIM_SIMULATOR_PROCESS").isEmpty())
        GTEST_SKIP() << "started by LostInterface.AnInterfaceWhoseProcessIsKilled*";
    ObdSimulator sim(ObdSimulator::Mode::Elm327);
    ASSERT_TRUE(sim.Start());
    std::printf("\nDEVICE %s\n", sim.SlavePath().toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::printf("COUNT %d\n", sim.CommandCount(QByteArray::fromStdString(line)));
        std::fflush(stdout);
    }
}

namespace {

// The parent's side of a simulator process.
class SimulatorProcess {
public:
    // Its input ends, so a simulator still running stops by itself.
    ~SimulatorProcess()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kSafetyNetMs)) process_.kill();
    }
    bool Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GTEST_TOTAL_SHARDS");
        env.remove("GTEST_SHARD_INDEX");
        env.insert("VARLIM_SIMULATOR_PROCESS", "1");
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(),
                       {"--gtest_also_run_disabled_tests", "--gtest_filter=SimulatorProcess.DISABLED_Serve"});
        const QByteArray line = Line("DEVICE ");
        device_ = QString::fromUtf8(line);
        return !device_.isEmpty();
    }
    const QString& Device() const { return device_; }
    int CommandCount(const QByteArray& command)
    {
        process_.write(command + '\n');
        return Line("COUNT ").toInt();
    }
    // SIGKILL: the process ends at once and the system closes its side of the
    // pseudo-terminal, as when an adapter's driver goes away.
    void Kill()
    {
        process_.kill();
        process_.waitForFinished(kSafetyNetMs);
    }

private:
    // What follows `tag` on the next line that starts with it.
    QByteArray Line(const QByteArray& tag)
    {
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith(tag)) return line.mid(tag.size());
            }
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(kSafetyNetMs)) return {};
        }
    }

    QProcess process_;
    QString device_;
};

} // namespace

// The interface's own process killed mid-run, on both transports: while the
// engine-speed view and a recording run, then while the dashboard polls with a
// live mode and the boost feed on. Each loss is told once, stops what ran, keeps
// the samples, and a new interface connects in the same program.
TEST_P(LostInterface, AnInterfaceWhoseProcessIsKilledIsLostAndANewOneConnects)
{
    form->cbIf->setCurrentIndex(1);
    SimulatorProcess first;
    ASSERT_TRUE(first.Start());
    int recorded = 0;
    ConnectAndRun(first.Device(), [&] {
        form->btRrpm->click();
        ASSERT_TRUE(RpmViewOn);
        form->btWrpm->click();
        ASSERT_TRUE(WaitUntil([] { return RunSampleCount >= 5; }));
        first.Kill();
        ASSERT_TRUE(WaitUntil([this] { return !dialogs.messages.empty(); }));
        recorded = RunSampleCount;
    });
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(first.Device())});
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(RpmViewOn || AcquisitionArmed || Acquiring);
    EXPECT_LT(IdleCpuShare(), 0.5);
    EXPECT_EQ(RunSampleCount, recorded);
    ExpectRunExported(recorded);

    const auto graph = std::make_unique<TForm3>();
    SimulatorProcess second;
    ASSERT_TRUE(second.Start());
    ConnectAndRun(second.Device(), [&] {
        EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
        form->Button18->click();
        form->Button31->click();
        ASSERT_TRUE(DiagPollingOn);
        ASSERT_EQ(form->btVisDiag->text(), QStringLiteral("Désactiver"));
        ASSERT_TRUE(WaitUntil([&] { return second.CommandCount("010B") >= 2; }));
        second.Kill();
        ASSERT_TRUE(WaitUntil([this] { return dialogs.messages.size() >= 2; }));
    });
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{LossMessage(first.Device()), LossMessage(second.Device())}));
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(DiagPollingOn);
    EXPECT_EQ(PressureMode, PressureUse::Nothing);
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Activer visualisation"));
    EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
    EXPECT_LT(IdleCpuShare(), 0.5);
    EXPECT_EQ(RunSampleCount, recorded);

    // And once more, to a third interface that stays.
    SimulatorProcess third;
    ASSERT_TRUE(third.Start());
    ConnectAndRun(third.Device(), [&] {
        EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
        form->btRrpm->click();
        ASSERT_TRUE(WaitUntil([&] { return third.CommandCount("010c") + third.CommandCount("") >= 3; }));
        if (GetParam() == Transport::AltPort) form->Button8Click(nullptr);
    });
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Transports, LostInterface, ::testing::Values(Transport::ComPort1, Transport::AltPort),
                         TransportName);

// Paths that are no serial port, on either transport: refused with the path
// and the reason, nothing written, no reset.
struct BadPath {
    const char* name;
    std::function<QString(const TempProgramFolder&)> path;
    const char* reason;
};

class NotAPort : public LinkTest, public ::testing::WithParamInterface<BadPath> {};

TEST_P(NotAPort, IsRefusedByBothTransportsWithItsPathAndReason)
{
    const BadPath& c = GetParam();
    folder.Write(QStringLiteral("notes.txt"), "mes notes\n");
    const QString path = c.path(folder);
    const QString expected =
        QStringLiteral("Erreur ouverture port %1 : %2.").arg(path, QString::fromUtf8(c.reason));
    form->cbIf->setCurrentIndex(1);
    form->ComComboBox1->setEditText(path);

    form->cbAltCom->setChecked(true);
    form->Button1Click(form->Button1);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{expected});
    EXPECT_FALSE(AltPort->IsOpen);

    form->cbAltCom->setChecked(false);
    try {
        form->Button1Click(form->Button1);
        ADD_FAILURE() << "ComPort1 opened " << path.toStdString();
    } catch (const EComPort& e) {
        EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_FALSE(form->ComPort1->Connected());

    // No reset ran, and the file is as it was.
    EXPECT_FALSE(Status().join(QLatin1Char('\n')).contains(QStringLiteral("Ouverture du port")));
    EXPECT_EQ(Panel(), QStringLiteral("Connexion OBD"));
    EXPECT_EQ(folder.Read(QStringLiteral("notes.txt")), QByteArray("mes notes\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotAPort,
    ::testing::Values(
        BadPath{"PlainFile", [](const TempProgramFolder& f) { return f.Path(QStringLiteral("notes.txt")); },
                "ce n'est pas un port série"},
        BadPath{"DevNull", [](const TempProgramFolder&) { return QStringLiteral("/dev/null"); },
                "ce n'est pas un port série"},
        BadPath{"Missing", [](const TempProgramFolder& f) { return f.Path(QStringLiteral("ttyUSB9")); },
                "ce port n'existe pas"}),
    [](const ::testing::TestParamInfo<BadPath>& info) { return std::string(info.param.name); });

class ReplyPath : public LostInterface {};

// A reply that raises in its pass leaves nothing behind: the next reply is
// read alone, so the first sample of the next run is right.
TEST_P(ReplyPath, ATruncatedReplyIsShownOnceAndTheNextRunStartsRight)
{
    ObdSimulator& sim = NewSim();
    form->cbIf->setCurrentIndex(1);
    ConnectAndRun(sim, [&] {
        sim.QueueReply("41 0C\r\r>");
        form->btWrpm->click();
        ASSERT_TRUE(WaitUntil([this] { return !dialogs.messages.empty(); }));
        EXPECT_TRUE(ReplyBuffer.isEmpty());
        form->btSrpm->click();
        form->btWrpm->click();
        ASSERT_TRUE(WaitUntil([] { return RunSampleCount >= 1; }));
        if (GetParam() == Transport::AltPort) form->Button8Click(nullptr);
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, vcl::MsgKind::Error);
    EXPECT_FLOAT_EQ(RunSamples[0].Rpm, 1726.0f);
}

// An empty manual command to a mOByDic is traced and refused: nothing is
// written and no request is left half-done; the next command goes through.
TEST_P(ReplyPath, AnEmptyMobyManualCommandIsRefusedAfterItsTraceLine)
{
    ObdSimulator& sim = NewSim(ObdSimulator::Mode::Moby);
    form->cbIf->setCurrentIndex(2);
    ConnectAndRun(sim, [&] {
        const QByteArray before = sim.Received();
        form->edManuCmd->clear();
        EXPECT_THROW(form->btCmdClick(form->btCmd), vcl::Exception);
        EXPECT_EQ(Sent().last(), QString());
        EXPECT_FALSE(MobyCommandPending);
        EXPECT_TRUE(MobyPendingCommand.isEmpty());
        form->edManuCmd->setText(QStringLiteral("010c"));
        form->btCmdClick(form->btCmd);
        ASSERT_TRUE(WaitUntil([this] { return Data().contains(QStringLiteral("0,5<<410c1af8")); }));
        EXPECT_EQ(sim.Received().mid(before.size()), QByteArray("\x02\x01\x0c", 3));
        if (GetParam() == Transport::AltPort) form->Button8Click(nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Transports, ReplyPath, ::testing::Values(Transport::ComPort1, Transport::AltPort),
                         TransportName);

} // namespace
