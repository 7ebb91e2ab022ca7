// The acquisition group: its three buttons, the mouse selection on the run
// view and the RunFile export.
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <sys/stat.h>
#include <QApplication>

#include "acq_fixture.h"
#include "support/fifo_guard.h"
#include "support/special_files.h"

namespace {

// Fixture for the run view: helpers send mouse events to img1 and build a known run.
class View : public AcqWindow {
protected:
    void Mouse(QEvent::Type type, int x, int y = 50)
    {
        const QPointF local(x, y);
        // A move carries no button of its own, a press or release carries the left button, and
        // only a release reports no buttons held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, form->img1->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(form->img1, &e);
    }
    void Drag(int from, int to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, to);
        Mouse(QEvent::MouseButtonRelease, to);
    }
    // A run of ten seconds: span 10, 36.9 pixels per second.
    void TenSecondRun()
    {
        form->LinkRecord.RunSampleCount = 0;
        // Forty samples 0.25 s apart, rising from 1000 rpm by 100 each, then one more at 9.7 s and
        // 5000 rpm.
        for (int i = 0; i < 40; ++i) form->LinkRecord.RunSamples[form->LinkRecord.RunSampleCount++] = {i * 0.25f, 1000.0f + 100 * i};
        form->LinkRecord.RunSamples[form->LinkRecord.RunSampleCount++] = {9.7f, 5000.0f};
    }
};

TEST_F(View, FormDefaults)
{
    EXPECT_EQ(form->btRrpm->text(), QStringLiteral("Visualiser régime"));
    EXPECT_FALSE(form->btRrpm->isEnabled());
    EXPECT_FALSE(form->btWrpm->isEnabled());
    EXPECT_TRUE(form->btSrpm->isEnabled());
    EXPECT_FALSE(form->btExp->isEnabled());
    EXPECT_FALSE(form->btAffCourbe->isEnabled());
    EXPECT_TRUE(form->btAffCourbe->isHidden());
    EXPECT_TRUE(form->bvSelec->isHidden());
    EXPECT_TRUE(form->edSelec->isHidden());
    EXPECT_EQ(form->edSelec->text(), QStringLiteral("0s -> 0s"));
    EXPECT_TRUE(form->cbRTV->isChecked());
    EXPECT_TRUE(form->cbForceConn->isChecked());
    EXPECT_FALSE(form->cbRH->isChecked());
    EXPECT_FALSE(form->cbUseSpd->isChecked());
    // The image sits at x 209, y 25 inside the acquisition group, and the selection band shares
    // its top. The gauge top of 700 tens matches the "7000" label.
    EXPECT_EQ(form->img1->geometry(), QRect(209, 25, 399, 183));
    EXPECT_EQ(form->img1->parentWidget(), form->gbAcquisition);
    EXPECT_EQ(form->gbAcquisition->parentWidget(), form->TabSheet3);
    EXPECT_EQ(form->bvSelec->y(), 25);
    EXPECT_EQ(form->bvSelec->height(), 165);
    EXPECT_EQ(form->pbRPM->maximum(), 700);
    EXPECT_EQ(form->lbRpmMax->text(), QStringLiteral("7000"));
    EXPECT_EQ(form->lbRpm->text(), QStringLiteral("0tr/mn"));
    EXPECT_EQ(form->edRstart->text(), QStringLiteral("0"));
    EXPECT_EQ(form->edRstop->text(), QStringLiteral("0"));
}

TEST_F(View, ViewTakesTheGearSpeedAndAsksOnlyWhenOnline)
{
    // Gear "3" picks edRv3, whose comma decimal "32,5" becomes the run's gear speed.
    form->cbGear->setCurrentText(QStringLiteral("3"));
    form->edRv3->setText(QStringLiteral("32,5"));
    form->btExp->setEnabled(true);
    form->bvSelec->setVisible(true);
    // Offline, the view starts without sending: the link waits in ResetWait with the timer
    // running. Starting the view also disables export and hides the band.
    form->btRrpmClick(nullptr);
    EXPECT_FLOAT_EQ(form->LinkRecord.RunGearSpeedPer1000, 32.5f);
    EXPECT_TRUE(form->LinkRecord.RpmViewOn);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::ResetWait);
    EXPECT_EQ(Status().last(), QStringLiteral("Visualisation régime"));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(form->toTimer->Enabled());
    EXPECT_FALSE(form->btExp->isEnabled());
    EXPECT_TRUE(form->bvSelec->isHidden());

    form->LinkRecord.ObdOnline = true;
    form->cbUseSpd->setChecked(true);
    // Once online, the view sends its first request at once.
    form->btRrpmClick(nullptr);
    // The first request is the engine speed, even with the road speed chosen.
    EXPECT_EQ(Sent(), QStringList{Cmd("010c\r")});
}

TEST_F(View, BadGearSpeedStopsTheViewBeforeItStarts)
{
    form->cbGear->setCurrentText(QStringLiteral("2"));
    form->edRv2->setText(QStringLiteral("abc"));
    // The buffer is cleared and armed before the gear speed is read, so the raise leaves it armed
    // but with no view and no timer.
    EXPECT_THROW(form->btWrpmClick(nullptr), vcl::EConvertError);
    // Already armed with an empty buffer, but the view is off and the button stays.
    EXPECT_TRUE(form->LinkRecord.AcquisitionArmed);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 0);
    EXPECT_FALSE(form->LinkRecord.RpmViewOn);
    EXPECT_FALSE(form->toTimer->Enabled());
}

TEST_F(View, ArmingRestartsTheBufferAndStartsTheViewOnce)
{
    form->edRv3->setText(QStringLiteral("30"));
    form->LinkRecord.RunSampleCount = 55;
    form->btRrpm->setEnabled(true);
    form->btWrpmClick(nullptr);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 0);
    EXPECT_TRUE(form->LinkRecord.AcquisitionArmed);
    EXPECT_TRUE(form->LinkRecord.RpmViewOn);
    EXPECT_FALSE(form->btRrpm->isEnabled());
    EXPECT_EQ(Status().mid(Status().size() - 2),
              (QStringList{QStringLiteral("Acquisition en attente"), QStringLiteral("Visualisation régime")}));
    // Pressed again while viewing: armed again, the view does not restart.
    form->btExp->setEnabled(true);
    form->LinkRecord.RunSampleCount = 7;
    form->btWrpmClick(nullptr);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 0);
    EXPECT_EQ(Status().last(), QStringLiteral("Acquisition en attente"));
    // Export stays enabled because the view start, which disables it, did not run again; only
    // arming and its status line repeat.
    EXPECT_TRUE(form->btExp->isEnabled());
}

TEST_F(View, StopClearsFlagsEnablesViewAndDrawsOnlyARunningRecording)
{
    form->LinkRecord.RunSamples[0] = {0.0f, 3000};
    form->LinkRecord.RunSamples[1] = {1.0f, 3000};
    form->LinkRecord.RunSampleCount = 2;
    form->LinkRecord.RpmViewOn = form->LinkRecord.AcquisitionArmed = true;
    form->toTimer->SetEnabled(true);
    form->img1->Picture().fill(Qt::blue);
    // Not recording: Stopper clears the flags, re-enables the view button, stops the timer and
    // leaves the picture alone.
    form->btSrpmClick(nullptr);
    EXPECT_FALSE(form->LinkRecord.RpmViewOn);
    EXPECT_FALSE(form->LinkRecord.AcquisitionArmed);
    EXPECT_TRUE(form->btRrpm->isEnabled());  // also offline
    EXPECT_FALSE(form->toTimer->Enabled());
    EXPECT_EQ(Status().last(), QStringLiteral("Arrêt d'acquisition"));
    EXPECT_EQ(form->img1->Picture().pixelColor(398, 0), QColor(Qt::blue));

    form->LinkRecord.Acquiring = true;
    // While recording, Stopper also draws the held run: a white background and the 3000 rpm line
    // at y 93.
    form->btSrpmClick(nullptr);
    EXPECT_FALSE(form->LinkRecord.Acquiring);
    EXPECT_EQ(form->img1->Picture().pixelColor(398, 0), QColor(Qt::white));
    EXPECT_EQ(form->img1->Picture().pixelColor(100, 93), QColor(Qt::red));
}

TEST_F(View, DragSelectsAWindowInTheDrawingsTimeBase)
{
    TenSecondRun();
    // A press at x 67 shows a band one pixel wide at the image's x plus 67, together with the time
    // field.
    Mouse(QEvent::MouseButtonPress, 67);
    EXPECT_TRUE(form->Selection.Selecting);
    EXPECT_FALSE(form->bvSelec->isHidden());
    EXPECT_FALSE(form->edSelec->isHidden());
    EXPECT_EQ(form->bvSelec->geometry(), QRect(209 + 67, 25, 1, 165));
    Mouse(QEvent::MouseMove, 140);
    EXPECT_EQ(form->bvSelec->width(), 73);
    Mouse(QEvent::MouseMove, 50);  // left of the start: unchanged
    EXPECT_EQ(form->bvSelec->width(), 73);
    // On release, the band spans 177 - 67 = 110 pixels. Times count from a 30-pixel margin at 36.9
    // pixels a second, so (67 - 30) / 36.9 = 1.0027 s and (177 - 30) / 36.9 = 3.9837 s. They are
    // shown cut to three decimals with a comma.
    Mouse(QEvent::MouseButtonRelease, 177);
    EXPECT_FALSE(form->Selection.Selecting);
    EXPECT_EQ(form->bvSelec->width(), 110);
    EXPECT_FLOAT_EQ(form->Selection.SelectionStart, static_cast<float>(37 / static_cast<long double>(36.9f)));
    EXPECT_FLOAT_EQ(form->Selection.SelectionEnd, static_cast<float>(147 / static_cast<long double>(36.9f)));
    EXPECT_EQ(form->edSelec->text(), QStringLiteral("1,002s -> 3,983s"));
    EXPECT_TRUE(form->btExp->isEnabled());
    EXPECT_TRUE(form->btAffCourbe->isEnabled());
}

TEST_F(View, EmptyRunMapsWithOneSecondAndReversedDragKeepsTheBand)
{
    // With no samples, the time base is one second across 369 pixels, so the start is (214 - 30) /
    // 369 = 0.4986 s.
    form->LinkRecord.RunSampleCount = 0;
    Mouse(QEvent::MouseButtonPress, 214);
    Mouse(QEvent::MouseMove, 250);
    // The release left of the start keeps the band width from the last move, 250 - 214 = 36, and
    // sets an end of (30 - 30) / 369 = 0, below the start.
    Mouse(QEvent::MouseButtonRelease, 30);
    EXPECT_EQ(form->bvSelec->width(), 36);
    EXPECT_FLOAT_EQ(form->Selection.SelectionStart, static_cast<float>(184 / 369.0L));
    EXPECT_FLOAT_EQ(form->Selection.SelectionEnd, 0.0f);
    EXPECT_LT(form->Selection.SelectionEnd, form->Selection.SelectionStart);
    EXPECT_EQ(form->edSelec->text(), QStringLiteral("0,498s -> 0s"));
}

class Export : public View {
protected:
    void Select(float from, float to)
    {
        form->Selection.SelectionStart = from;
        form->Selection.SelectionEnd = to;
    }
};

TEST_F(Export, WritesTheWindowRelativeToItsStart)
{
    form->LinkRecord.RunSamples[0] = {0.25f, 1000};
    form->LinkRecord.RunSamples[1] = {0.5f, 2000};
    form->LinkRecord.RunSamples[2] = {1.75f, 3250};
    form->LinkRecord.RunSamples[3] = {2.0f, 3500};
    form->LinkRecord.RunSampleCount = 4;
    // The window includes both its ends, and each time is written less the window start: 0.5
    // becomes 0 and 1.75 becomes 1.25. Each line is "time;rpm" with a comma decimal, ending in
    // CRLF.
    Select(0.5f, 1.75f);
    dialogs.saveAnswers.push_back(folder.Path(QStringLiteral("run.txt")));
    form->btExpClick(nullptr);
    EXPECT_EQ(folder.Read(QStringLiteral("run.txt")), QByteArray("0;2000\r\n1,25;3250\r\n"));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const vcl::FileDialogRequest& r = dialogs.saveRequests[0];
    EXPECT_EQ(r.initialDir, vcl::ApplicationFolder());
    EXPECT_EQ(r.filter, QStringLiteral("Fichier texte (*.txt)|*.txt|Fichier CSV (*.csv)|*.csv|Fichier RPM (*.rpm)|*.rpm|"
                                       "Tous les fichiers (*.*)|*.*"));
    EXPECT_EQ(r.defaultExt, QStringLiteral("*.txt"));
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_EQ(Status().mid(Status().size() - 2),
              (QStringList{QStringLiteral("Démarrage de l'extraction."), QStringLiteral("Extraction terminée.")}));
}

TEST_F(Export, ExistingFileIsReplaced)
{
    form->LinkRecord.RunSamples[0] = {1.0f, 1000};
    form->LinkRecord.RunSampleCount = 1;
    folder.Write(QStringLiteral("old.txt"), "previous content that is longer\r\n");
    Select(0.5f, 1.5f);
    dialogs.saveAnswers.push_back(folder.Path(QStringLiteral("old.txt")));
    form->btExpClick(nullptr);
    // The longer old content is gone entirely, and the single line's time is 1.0 - 0.5, written
    // "0,5".
    EXPECT_EQ(folder.Read(QStringLiteral("old.txt")), QByteArray("0,5;1000\r\n"));
}

// A window without samples has nothing to write: no file is asked for, and a
// run kept under any name stays as it was.
TEST_F(Export, AWindowWithoutSamplesSaysSoAndWritesNothing)
{
    form->LinkRecord.RunSamples[0] = {1.0f, 1000};
    const struct {
        const char* name;
        int count;
        float from, to;
    } cases[] = {{"released to the left", 1, 2.0f, 1.0f}, {"after the run", 1, 3.0f, 4.0f}, {"no run", 0, 0.0f, 10.0f}};
    folder.Write(QStringLiteral("old.txt"), "previous content\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        form->LinkRecord.RunSampleCount = c.count;
        Select(c.from, c.to);
        // Memo5's line count is taken so the test can show that no extraction status line was
        // added.
        const int lines = form->Memo5->LineCount();
        dialogs.saveAnswers = {folder.Path(QStringLiteral("old.txt"))};
        form->btExpClick(nullptr);
        EXPECT_EQ(dialogs.MessageTexts(),
                  QStringList{QStringLiteral("Aucun échantillon dans la fenêtre sélectionnée : rien n'est exporté.")});
        EXPECT_TRUE(dialogs.saveRequests.empty());
        EXPECT_EQ(form->Memo5->LineCount(), lines);
        EXPECT_EQ(folder.Read(QStringLiteral("old.txt")), QByteArray("previous content\r\n"));
    }
}

class ExportOnto : public Export, public ::testing::WithParamInterface<SpecialFileKind> {};

// A FIFO, a device, a socket or a folder chosen as the run file: refused with
// its name before anything is opened, never replaced, and the window goes on.
TEST_P(ExportOnto, IsRefusedAndLeftAsItWas)
{
    const QString path = folder.Path(QStringLiteral("run.txt"));
    // Kinds of node that the system cannot create here are skipped.
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot be made here";
    const NodeIdentity before = NodeOf(path);
    form->LinkRecord.RunSamples[0] = {1.0f, 1000};
    form->LinkRecord.RunSampleCount = 1;
    Select(0.0f, 5.0f);
    FifoGuard guard(path);
    dialogs.saveAnswers.push_back(path);
    form->btExpClick(nullptr);
    EXPECT_FALSE(guard.Fired());
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{NotRegularFileRefusal(path, GetParam())});
    EXPECT_EQ(Status().last(), QStringLiteral("Démarrage de l'extraction."));
    EXPECT_TRUE(NodeOf(path) == before);
    // Only run.txt is in the folder afterwards, so the export left nothing beside it.
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("run.txt")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExportOnto, ::testing::ValuesIn(SpecialFileKinds()),
                         [](const ::testing::TestParamInfo<SpecialFileKind>& i) { return std::string(i.param.name); });

TEST_F(Export, CancelDoesNothing)
{
    form->LinkRecord.RunSamples[0] = {1.0f, 1000};
    form->LinkRecord.RunSampleCount = 1;
    Select(0.0f, 5.0f);
    const int lines = form->Memo5->LineCount();
    // No save answer is queued, so the dialog is cancelled: nothing is written and no message or
    // status line appears.
    form->btExpClick(nullptr);
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(form->Memo5->LineCount(), lines);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Export, FailureIsShownAndLeavesNoFile)
{
    form->LinkRecord.RunSamples[0] = {1.0f, 1000};
    form->LinkRecord.RunSampleCount = 1;
    Select(0.0f, 5.0f);
    // The folder does not exist, so the file cannot be opened. The message names the path, and the
    // status ends at the start line.
    const QString path = folder.Path(QStringLiteral("missing/run.txt"));
    dialogs.saveAnswers.push_back(path);
    form->btExpClick(nullptr);
    EXPECT_FALSE(vcl::FileExists(path));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(path));
    EXPECT_EQ(Status().last(), QStringLiteral("Démarrage de l'extraction."));
}

// The run file is the user's: a read-only one stays as it is, a linked one is
// replaced through its link, and the message says why the export failed.
TEST_F(Export, AProtectedOrLinkedRunFileIsTreatedAsTheUsersOwn)
{
    form->LinkRecord.RunSamples[0] = {1.0f, 1000};
    form->LinkRecord.RunSampleCount = 1;
    Select(0.0f, 5.0f);
    const QString kept = folder.Path(QStringLiteral("gardé.txt"));
    folder.Write(QStringLiteral("gardé.txt"), "ancien\r\n");
    // Mode 0444 makes the file read-only for everyone, including its owner.
    ASSERT_EQ(chmod(QFile::encodeName(kept).constData(), 0444), 0);
    dialogs.saveAnswers.push_back(kept);
    form->btExpClick(nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Impossible d'écrire le fichier ") + kept + QStringLiteral(" : le fichier est en lecture seule."));
    EXPECT_EQ(folder.Read(QStringLiteral("gardé.txt")), QByteArray("ancien\r\n"));

    QDir(folder.Path(QString())).mkdir(QStringLiteral("runs"));
    folder.Write(QStringLiteral("runs/dernier.txt"), "ancien\r\n");
    // The link target is relative to the link's folder. Writing through the link replaces
    // runs/dernier.txt, and lien.txt stays a link.
    ASSERT_TRUE(QFile::link(QStringLiteral("runs/dernier.txt"), folder.Path(QStringLiteral("lien.txt"))));
    dialogs.saveAnswers.push_back(folder.Path(QStringLiteral("lien.txt")));
    form->btExpClick(nullptr);
    // Still one message, so the second export succeeded.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(QFileInfo(folder.Path(QStringLiteral("lien.txt"))).isSymLink());
    EXPECT_EQ(folder.Read(QStringLiteral("runs/dernier.txt")), QByteArray("1;1000\r\n"));
}

TEST_F(Export, LargestRunIsWrittenWhole)
{
    // Samples 0.004 s apart all fit in the 0 to 100 window, so every one of them is written.
    for (int i = 0; i < RunSampleCapacity; ++i) form->LinkRecord.RunSamples[i] = {i * 0.004f, 2000.0f + i % 500};
    form->LinkRecord.RunSampleCount = RunSampleCapacity;
    Select(0.0f, 100.0f);
    dialogs.saveAnswers.push_back(folder.Path(QStringLiteral("all.txt")));
    form->btExpClick(nullptr);
    // Splitting on '\n' gives one part per line, each ending in '\r', plus an empty part after the
    // final line break.
    const QList<QByteArray> lines = folder.Read(QStringLiteral("all.txt")).split('\n');
    EXPECT_EQ(lines.size(), RunSampleCapacity + 1);
    EXPECT_EQ(lines.first(), QByteArray("0;2000\r"));
    EXPECT_TRUE(lines.last().isEmpty());
}

} // namespace
