// The interface vanishing under a running link (the simulator's pseudo-terminal
// closed, as an unplugged USB adapter does), and "Déconnecter", during each
// activity of the link, on both transports, each followed by a new connection
// that starts clean; ports that are no serial port; the reply buffer after a
// reply that raised; the empty manual command of a mOByDic.
#include "link_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTimer>
#include <ctime>
#include <cstdio>
#include <iostream>
#include <string>

#include "diagnostics/dashboard.h"
#include "diagnostics/graphealt.h"
#include "diagnostics/live.h"
#include "support/obd_simulator.h"
#include "support/special_files.h"
#include "vehicle/bvget.h"

namespace {

// The tests of a real port; `port` is the transport a case runs on.
class PortTest : public LinkTest {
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
        form->cbAltCom->setChecked(port == Transport::AltPort);
        bool ran = false;
        auto run = [&] {
            ran = true;
            body();
        };
        if (port == Transport::ComPort1) {
            form->Button1->click();
            run();
        } else {
            QTimer::singleShot(0, form.get(), run);
            form->Button1->click();
            // The click came back: the port is closed, its loop has ended.
            EXPECT_FALSE(form->AltPort->IsOpen);
            EXPECT_FALSE(form->AltPort->Listening);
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
            ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.ObdOnline; }));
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
        const QString reason = port == Transport::ComPort1
                                   ? QStringLiteral("le périphérique a disparu ou ne répond plus")
                                   : QStringLiteral("la ligne a été coupée");
        return QStringLiteral("L'interface OBD du port %1 est perdue ou débranchée (%2). "
                              "Rebranchez-la, puis cliquez sur \"Connecter\".")
            .arg(path, reason);
    }

    bool PortClosed() const
    {
        return port == Transport::ComPort1 ? !form->ComPort1->Connected() : !form->AltPort->IsOpen;
    }
    // Ends a connection made by ConnectAndRun: the alternative port's loop
    // only ends once its port is closed.
    void CloseAltPort()
    {
        if (port == Transport::AltPort) form->Button8Click(nullptr);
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
    Transport port = Transport::ComPort1;
};

class LostInterface : public PortTest, public ::testing::WithParamInterface<Transport> {
protected:
    void SetUp() override
    {
        port = GetParam();
        PortTest::SetUp();
    }
};

// What runs on the link when its port goes: each activity is started, the
// interface is lost (or "Déconnecter" closes ComPort1), and everything stops as
// its own control stops it, the samples kept. The next connection starts with
// "atz" in full, and nothing of before goes on by itself.
enum class Activity { Stream, Recording, LiveMode, Polling, BoostFeed, GearCapture };
enum class Ending { Lost, Disconnected };

struct ActivityCase {
    Transport transport;
    Activity activity;
    Ending ending;
};

std::string ActivityCaseName(const ::testing::TestParamInfo<ActivityCase>& info)
{
    static const char* const activities[] = {"Stream", "Recording", "LiveMode", "Polling", "BoostFeed", "GearCapture"};
    const ActivityCase& c = info.param;
    return std::string(c.transport == Transport::ComPort1 ? "ComPort1" : "AltPort") + "_" +
           activities[static_cast<int>(c.activity)] + (c.ending == Ending::Lost ? "_Lost" : "_Disconnected");
}

class LinkActivity : public PortTest, public ::testing::WithParamInterface<ActivityCase> {
protected:
    void SetUp() override
    {
        port = GetParam().transport;
        PortTest::SetUp();
        graph = std::make_unique<TForm3>();
        gears = std::make_unique<TForm2>();
    }
    void TearDown() override
    {
        gears.reset();
        graph.reset();
        PortTest::TearDown();
    }

    // Starts the activity on the online link and waits until it runs: a few
    // requests of its own reach the interface (a repeated ELM command is a
    // bare carriage return).
    void Start(Activity a, const ObdSimulator& sim)
    {
        const qsizetype before = sim.Commands().size();
        const auto requested = [&](const QByteArray& first, int more) {
            return WaitUntil([&] { return sim.CommandCount(first) >= 1 && sim.Commands().size() >= before + more; });
        };
        switch (a) {
        case Activity::Stream:
            form->btRrpm->click();
            ASSERT_TRUE(requested("", 3));
            break;
        case Activity::Recording:
            form->btWrpm->click();
            ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.RunSampleCount >= 5; }));
            break;
        case Activity::LiveMode:   // the performance timing polls the road speed
            form->Button18->click();
            ASSERT_EQ(form->Live.RealTimeMode, LiveMode::Perfs);
            ASSERT_TRUE(requested("010D", 3));
            break;
        case Activity::Polling:
            form->clbPid->SetChecked(ItemRpm, true);
            form->btVisDiag->click();
            ASSERT_EQ(form->btVisDiag->text(), QStringLiteral("Désactiver"));
            ASSERT_TRUE(requested("010C", 3));
            break;
        case Activity::BoostFeed:
            form->Button31->click();
            ASSERT_EQ(form->LinkRecord.PressureMode, PressureUse::BoostGraph);
            ASSERT_TRUE(requested("010B", 3));
            break;
        case Activity::GearCapture:   // started by the next reply: a manual command's
            gears->RadioButton2->click();
            gears->Button3->click();
            ASSERT_TRUE(form->GearCaptureOn);
            form->edManuCmd->setText(QStringLiteral("0105"));
            form->btCmd->click();
            ASSERT_TRUE(requested("010d", 4));
            break;
        }
    }

    // Nothing runs on the link, each stopped as its own control leaves it.
    void ExpectNothingRuns()
    {
        EXPECT_FALSE(form->LinkRecord.RpmViewOn || form->LinkRecord.AcquisitionArmed || form->LinkRecord.Acquiring);
        EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
        EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Activer visualisation"));
        EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Nothing);
        EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
        EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
        EXPECT_TRUE(form->Button15->isEnabled() && form->Button16->isEnabled());
        EXPECT_FALSE(form->GearCaptureOn);
        for (vcl::TTimer* t : {form->toTimer, form->tReset, form->tInitrpm}) EXPECT_FALSE(t->isActive());
    }

    std::unique_ptr<TForm3> graph;
    std::unique_ptr<TForm2> gears;
};

TEST_P(LinkActivity, StopsWithThePortAndTheNextConnectionStartsClean)
{
    const ActivityCase c = GetParam();
    ObdSimulator& first = NewSim();
    form->cbIf->setCurrentIndex(1);
    int recorded = 0;
    ConnectAndRun(first, [&] {
        Start(c.activity, first);
        if (c.ending == Ending::Lost) {
            Unplug(first);
        } else {
            form->Button8->click();
            EXPECT_TRUE(Status().contains(QStringLiteral("Fermeture du port...")));
        }
        recorded = form->LinkRecord.RunSampleCount;
    });
    if (c.ending == Ending::Lost) {
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(first.SlavePath())});
        EXPECT_LT(IdleCpuShare(), 0.5);   // nothing polls a dead line
    } else {
        EXPECT_TRUE(dialogs.messages.empty());
    }
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_FALSE(form->btRrpm->isEnabled() || form->btReset->isEnabled() || gears->Button3->isEnabled());
    ExpectNothingRuns();
    if (c.activity == Activity::Recording) {
        // The samples are kept, and the export writes them.
        EXPECT_TRUE(Status().contains(QStringLiteral("Arrêt d'acquisition")));
        EXPECT_GE(recorded, 5);
        ExpectRunExported(recorded);
    }

    // A new interface after a loss; the same one after "Déconnecter".
    ObdSimulator& next = c.ending == Ending::Lost ? NewSim() : first;
    // What went out before "Déconnecter" is read and answered before the
    // count starts; the reopened port drops those answers.
    ASSERT_TRUE(next.WaitQuiet());
    const qsizetype before = next.Commands().size();
    ConnectAndRun(next, [&] {
        EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
        EXPECT_EQ(next.Commands().mid(before), (QList<QByteArray>{"atz", "ate0", "010c"}));
        // The user asks for the engine speed: only that comes, and no old run
        // goes on from its old start time.
        form->btRrpm->click();
        ASSERT_TRUE(WaitUntil([&] { return next.Commands().size() - before >= 6; }));
        for (const QByteArray& command : next.Commands().mid(before + 3)) EXPECT_TRUE(command == "010c" || command.isEmpty()) << command.constData();
        EXPECT_FALSE(form->LinkRecord.Acquiring || form->LinkRecord.AcquisitionArmed);
        EXPECT_FALSE(form->GearCaptureOn);
        EXPECT_EQ(form->LinkRecord.RunSampleCount, recorded);
        EXPECT_EQ(form->lbRpm->text(), QStringLiteral("1726tr/mn"));
        CloseAltPort();
    });
    EXPECT_EQ(dialogs.messages.size(), c.ending == Ending::Lost ? 1u : 0u);
}

std::vector<ActivityCase> ActivityCases()
{
    std::vector<ActivityCase> out;
    for (const Activity a : {Activity::Stream, Activity::Recording, Activity::LiveMode, Activity::Polling,
                             Activity::BoostFeed, Activity::GearCapture}) {
        out.push_back({Transport::ComPort1, a, Ending::Lost});
        out.push_back({Transport::AltPort, a, Ending::Lost});
        // On the alternative port "Déconnecter" leaves the port open.
        out.push_back({Transport::ComPort1, a, Ending::Disconnected});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, LinkActivity, ::testing::ValuesIn(ActivityCases()), ActivityCaseName);

// An interface lost just after "atz" went out: the next interface gets the
// reset in full, not a bare carriage return that would repeat nothing.
TEST_P(LostInterface, LostJustAfterAtzTheNextInterfaceIsResetInFull)
{
    ObdSimulator& first = NewSim();
    first.SetSilent(true);
    form->cbIf->setCurrentIndex(1);
    ConnectThen(first, [&] {
        ASSERT_TRUE(WaitUntil([&] { return first.CommandCount("atz") == 1; }));
        ASSERT_EQ(form->LinkRecord.LastCommand, QByteArray("atz\r"));
        Unplug(first);
    });
    ObdSimulator& second = NewSim();
    ConnectAndRun(second, [&] {
        EXPECT_EQ(second.Commands(), (QList<QByteArray>{"atz", "ate0", "010c"}));
        EXPECT_EQ(second.Received().left(4), QByteArray("atz\r"));
        CloseAltPort();
    });
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(first.SlavePath())});
}


TEST_P(LostInterface, WhileConnectingTheSequenceStopsAndNothingIsLeftToFire)
{
    ObdSimulator& sim = NewSim();
    sim.SetSilent(true);   // the reset goes out and nothing answers
    form->cbIf->setCurrentIndex(1);
    form->ResetIntervalMs = 2000;
    ConnectThen(sim, [&] {
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.LinkState == LinkStep::ResetWait; }));
        ASSERT_TRUE(form->tReset->isActive());
        Unplug(sim);
    });
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(sim.SlavePath())});
    EXPECT_FALSE(form->tReset->isActive());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
    EXPECT_TRUE(PortClosed());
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
        ASSERT_TRUE(form->LinkRecord.RpmViewOn);
        form->btWrpm->click();
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.RunSampleCount >= 5; }));
        first.Kill();
        ASSERT_TRUE(WaitUntil([this] { return !dialogs.messages.empty(); }));
        recorded = form->LinkRecord.RunSampleCount;
    });
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LossMessage(first.Device())});
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(form->LinkRecord.RpmViewOn || form->LinkRecord.AcquisitionArmed || form->LinkRecord.Acquiring);
    EXPECT_LT(IdleCpuShare(), 0.5);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, recorded);
    ExpectRunExported(recorded);

    const auto graph = std::make_unique<TForm3>();
    SimulatorProcess second;
    ASSERT_TRUE(second.Start());
    ConnectAndRun(second.Device(), [&] {
        EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
        form->Button18->click();
        form->Button31->click();
        ASSERT_TRUE(form->LinkRecord.DiagPollingOn);
        ASSERT_EQ(form->btVisDiag->text(), QStringLiteral("Désactiver"));
        ASSERT_TRUE(WaitUntil([&] { return second.CommandCount("010B") >= 2; }));
        second.Kill();
        ASSERT_TRUE(WaitUntil([this] { return dialogs.messages.size() >= 2; }));
    });
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{LossMessage(first.Device()), LossMessage(second.Device())}));
    EXPECT_TRUE(PortClosed());
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Nothing);
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Activer visualisation"));
    EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
    EXPECT_LT(IdleCpuShare(), 0.5);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, recorded);

    // And once more, to a third interface that stays.
    SimulatorProcess third;
    ASSERT_TRUE(third.Start());
    ConnectAndRun(third.Device(), [&] {
        EXPECT_EQ(Panel(), QStringLiteral("OBD Online"));
        form->btRrpm->click();
        ASSERT_TRUE(WaitUntil([&] { return third.CommandCount("010c") + third.CommandCount("") >= 3; }));
        CloseAltPort();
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

// A node of that kind in the folder, by its name in SpecialFileKinds.
QString MadeSpecial(const TempProgramFolder& folder, const char* kind)
{
    const QString path = folder.Path(QStringLiteral("ttyS9"));
    for (const SpecialFileKind& k : SpecialFileKinds()) {
        if (std::string(k.name) == kind) {
            EXPECT_TRUE(k.make(path)) << kind;
        }
    }
    return path;
}

class NotAPort : public LinkTest, public ::testing::WithParamInterface<BadPath> {};

TEST_P(NotAPort, IsRefusedByBothTransportsWithItsPathAndReason)
{
    const BadPath& c = GetParam();
    folder.Write(QStringLiteral("notes.txt"), "mes notes\n");
    const QString path = c.path(folder);
    const QString expected =
        QStringLiteral("Erreur ouverture port. %1 : %2.").arg(path, QString::fromUtf8(c.reason));
    form->cbIf->setCurrentIndex(1);
    form->ComComboBox1->setEditText(path);

    form->cbAltCom->setChecked(true);
    form->Button1Click(form->Button1);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{expected});
    EXPECT_FALSE(form->AltPort->IsOpen);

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
                "ce port n'existe pas"},
        // Typed or picked by mistake: each is named for what it is, never an
        // unknown error, and the same on both ports.
        BadPath{"Folder", [](const TempProgramFolder& f) { return MadeSpecial(f, "Folder"); },
                "c'est un dossier, pas un port série"},
        BadPath{"Socket", [](const TempProgramFolder& f) { return MadeSpecial(f, "Socket"); },
                "ce n'est pas un port série"},
        BadPath{"Fifo", [](const TempProgramFolder& f) { return MadeSpecial(f, "Fifo"); },
                "ce n'est pas un port série"}),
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
        EXPECT_TRUE(form->LinkRecord.ReplyBuffer.isEmpty());
        form->btSrpm->click();
        form->btWrpm->click();
        ASSERT_TRUE(WaitUntil([this] { return form->LinkRecord.RunSampleCount >= 1; }));
        CloseAltPort();
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, vcl::MsgKind::Error);
    EXPECT_FLOAT_EQ(form->LinkRecord.RunSamples[0].Rpm, 1726.0f);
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
        EXPECT_FALSE(form->LinkRecord.MobyCommandPending);
        EXPECT_TRUE(form->LinkRecord.MobyPendingCommand.isEmpty());
        form->edManuCmd->setText(QStringLiteral("010c"));
        form->btCmdClick(form->btCmd);
        ASSERT_TRUE(WaitUntil([this] { return Data().contains(QStringLiteral("0,5<<410c1af8")); }));
        EXPECT_EQ(sim.Received().mid(before.size()), QByteArray("\x02\x01\x0c", 3));
        CloseAltPort();
    });
}

INSTANTIATE_TEST_SUITE_P(Transports, ReplyPath, ::testing::Values(Transport::ComPort1, Transport::AltPort),
                         TransportName);

} // namespace
