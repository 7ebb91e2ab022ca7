/*
 * Tests that build the main window TForm1 and check what it shows at start: its caption, fixed
 * size, tab pages, status texts, stopped timers, dashboard list and link state. Other tests drive
 * a window through dashboard replies, timing, a diagnostic log and a drag on its picture, then
 * check that a second window starts afresh and that the log's descriptor closes with its window.
 * The rest cover the vehicle list read from the program folder, number parsing, the about box, the
 * secondary windows, accessible names and the event loop ending on close. Each test calls Create
 * itself, so it can prepare the program folder before the window is built.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QCloseEvent>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <memory>

#include "app/main1.h"
#include "diagnostics/graphealt.h"
#include "diagram/anim.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "vehicle/bvget.h"

// Holds the temporary program folder, the scripted dialogs that record messages, and the window
// under test.
class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Destroys the window explicitly, while the folder and the dialogs are still alive.
        form.reset();
    }
    // The window reads the program folder as it is built, so a test writes its files before
    // calling this.
    void Create() { form = std::make_unique<TForm1>(); }

    // The program folder for the test; files the window writes, such as logdiag1.log, land here.
    TempProgramFolder folder;
    // Records each message box instead of showing it, so tests can count and read
    // dialogs.messages.
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowTest, FrameCaptionSizeAndTabs)
{
    Create();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Varlim v2 beta TRI-interface --------- Version Test n°022g FR"));
    EXPECT_EQ(form->size(), QSize(855, 538));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    // Building the window also sets the global Form1 to it.
    EXPECT_EQ(Form1, form.get());

    const char* names[] = {"TabSheet1", "TabSheet2", "TabSheet3", "tsPuissance", "tsDiag", "TabSheet8", "TabSheet9"};
    const char* captions[] = {"Accueil", "Configuration voitures", "Acquisition données", "Détermination puissance",
                              "Diagnostique", "TabSheet8", "Diagramme d'acceleration"};
    // Only the home and vehicle tabs are shown until a vehicle is selected or the link comes
    // online.
    const bool visible[] = {true, true, false, false, false, false, false};
    ASSERT_EQ(form->PageControl1->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(form->PageControl1->widget(i)->objectName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(form->PageControl1->tabText(i), QString::fromUtf8(captions[i]));
        EXPECT_EQ(form->PageControl1->isTabVisible(i), visible[i]) << names[i];
    }
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    // The constants page of the inner tab control starts hidden as well.
    EXPECT_FALSE(vcl::TabVisible(form->pagectrl, form->tsK));
    EXPECT_FALSE(form->btVisDiag->isEnabled());
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_TRUE(form->CheckBox1->isHidden());
    EXPECT_EQ(form->StatusBar->PanelText(0), QStringLiteral("Aucun véhicule sélectionné"));
    EXPECT_EQ(form->StatusBar->PanelText(1), QStringLiteral("OBD Offline"));
}

TEST_F(MainWindowTest, HomeTabTexts)
{
    Create();
    QStringList texts;
    for (QLabel* l : form->TabSheet1->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Varlim 2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Programme d'acquisition et de calcul de courbes de couple et de puissance.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version test triple interface, diagnostique et calcul expérimental")));
    // By form name: the title, what the program does, which version this is.
    EXPECT_EQ(form->Label65->objectName(), QStringLiteral("Label65"));
    EXPECT_EQ(form->Label65->text(), QStringLiteral("Varlim 2"));
    EXPECT_EQ(form->Label64->objectName(), QStringLiteral("Label64"));
    EXPECT_EQ(form->Label64->text(),
              QStringLiteral("Programme d'acquisition et de calcul de courbes de couple et de puissance."));
    EXPECT_EQ(form->Label1->objectName(), QStringLiteral("Label1"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Version test triple interface, diagnostique et calcul expérimental"));
    for (QLabel* l : {form->Label65, form->Label64, form->Label1}) EXPECT_EQ(l->parentWidget(), form->TabSheet1);
    EXPECT_EQ(form->Label2->parentWidget(), form->TabSheet2);
    EXPECT_EQ(form->Label3->parentWidget(), form->TabSheet2);
    EXPECT_EQ(form->Button19->text(), QStringLiteral("About / A propos"));
}

TEST_F(MainWindowTest, TimersDisabledWithTheirIntervals)
{
    Create();
    struct T { vcl::TTimer* timer; const char* name; int interval; };
    // Each timer is given as its object, expected name and expected interval in milliseconds, so
    // one loop checks all five.
    const T timers[] = {{form->toTimer, "toTimer", 1000000}, {form->tReset, "tReset", 2000},
                        {form->tInitrpm, "tInitrpm", 2000}, {form->accTimer, "accTimer", 1000}, {form->Timer1, "Timer1", 25}};
    for (const T& t : timers) {
        EXPECT_EQ(t.timer->objectName(), QString::fromLatin1(t.name));
        EXPECT_EQ(t.timer->interval(), t.interval) << t.name;
        EXPECT_FALSE(t.timer->Enabled()) << t.name;
    }
}

TEST_F(MainWindowTest, DashboardListAndLabelsShowThePlainLabels)
{
    Create();
    ASSERT_EQ(form->clbPid->count(), 16);
    // The returned label controls are in the same order as the sixteen dashboard rows.
    const auto labels = form->PidLabelControls();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(form->clbPid->item(i)->text(), form->Dashboard.PidLabels[i]);
        EXPECT_FALSE(form->clbPid->Checked(i));
        EXPECT_EQ(labels[i]->text(), form->Dashboard.PidLabels[i]);
        // Each label is named after its code, for example lb0104 for the first row.
        EXPECT_EQ(labels[i]->objectName(), QStringLiteral("lb") + form->Dashboard.PidCodes[i]);
    }
    EXPECT_EQ(form->Dashboard.PidCodes[0], QStringLiteral("0104"));
    EXPECT_EQ(form->Dashboard.PidCodes[15], QStringLiteral("012F"));
    EXPECT_EQ(form->Dashboard.PidLabels[1], QStringLiteral("T° liq. refr.(°C)"));
    EXPECT_EQ(form->tbLisse->maximum(), 20);
}

TEST_F(MainWindowTest, InitialUnitState)
{
    Create();
    EXPECT_EQ(form->EnglishCaptions, 0);
    EXPECT_FALSE(form->GearCaptureOn);
    EXPECT_FALSE(form->GearCaptureSawSpeed);
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Idle);
    EXPECT_FALSE(form->LinkRecord.ObdOnline);
    EXPECT_EQ(form->LinkRecord.MaxTimeouts, 3);
    EXPECT_EQ(form->LinkRecord.MaxUnexpectedReplies, 13);
    EXPECT_EQ(form->Live.RealTimeMode, LiveMode::Null);
    EXPECT_EQ(form->Dashboard.LastRequestedPid, -1);
    EXPECT_EQ(form->Dashboard.DiagLogHandle, -1);
    EXPECT_EQ(form->LinkRecord.RunSampleCount, 0);
    EXPECT_TRUE(form->LinkRecord.ReplyBuffer.isEmpty());
}

// The dashboard, live read-out, run selection and reply simulator state of a
// window as it is built: codes and labels from the table, nothing decoded,
// requested or logged, no live mode, no timing, no selection, counter 0.
static void ExpectStartState(const TForm1& f)
{
    // The sixteen codes in row order; row 0 is 0104 and row 15 is 012F.
    const char* const codes[] = {"0104", "0105", "0106", "0107", "0108", "0109", "010A", "010B",
                                 "010C", "010D", "010E", "010F", "0110", "0111", "012C", "012F"};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(f.Dashboard.PidCodes[i], QString::fromLatin1(codes[i])) << i;
        // Each label must match the text its DashboardRow gives, not just some nonempty text.
        EXPECT_EQ(f.Dashboard.PidLabels[i], DashboardRow(static_cast<int>(i)).LabelText()) << i;
        EXPECT_EQ(f.Dashboard.PidValues[i], 0.0f) << i;
        EXPECT_EQ(f.PidLabelControls()[i]->text(), f.Dashboard.PidLabels[i]) << i;
    }
    EXPECT_EQ(f.Dashboard.LastRequestedPid, -1);
    EXPECT_EQ(f.Dashboard.DiagLogHandle, -1);

    const LiveData& live = f.Live;
    EXPECT_EQ(live.RealTimeMode, LiveMode::Null);
    EXPECT_EQ(live.PrevPerfSpeed, -1);
    EXPECT_EQ(live.PrevAccSpeed, -1);
    EXPECT_EQ(live.MaxAcceleration, 0.0f);
    EXPECT_FALSE(live.PerfRunning);
    EXPECT_EQ(live.PerfDistance, 0.0f);
    // All five timing timestamps start at zero.
    for (vcl::TDateTime t : {live.PerfZeroTime, live.PerfStartTime, live.PerfPrevTime, live.PerfEndTime,
                             live.PerfWaitPrevTime})
        EXPECT_EQ(t, 0.0);

    EXPECT_FALSE(f.Selection.Selecting);
    EXPECT_EQ(f.Selection.SelectionStartX, 0);
    EXPECT_EQ(f.Selection.SelectionStart, 0.0f);
    EXPECT_EQ(f.Selection.SelectionEnd, 0.0f);
    EXPECT_EQ(f.SimCounter, 0);
}

TEST_F(MainWindowTest, EachWindowStartsWithItsOwnDashboardLiveAndSelectionState)
{
    // Built outside the fixture, so the fixture's window can be built next to it and compared.
    auto first = std::make_unique<TForm1>();
    ExpectStartState(*first);

    // The first window works: a speed decoded, the timing started, the
    // acceleration read, a log opened, a window dragged and a drag begun.
    first->HandleDashboardReply("410d00", ReplyToken::Answ);
    // Starts the performance timing that the checks at 184 and 185 expect to be running.
    first->Button18Click(first->Button18);
    first->UpdatePerformanceTiming(20);
    // The first tick reads the speed decoded above as the previous speed; after speed 36 the
    // second tick sets the maximum checked at 186, and 36 / 3.6 = 10.
    first->accTimerTimer(first->accTimer);
    first->Dashboard.PidValues[ItemSpeed] = 36;
    first->accTimerTimer(first->accTimer);
    // A value that differs from the -1 start, so a shared field would show in the second window.
    first->Dashboard.LastRequestedPid = 8;
    // Ticking the box opens the diagnostic log, whose handle is checked below.
    first->cbLogDiag->click();
    // A drag from x 60 to x 200 leaves a selection with its end past its start.
    first->img1MouseDown(first->img1, 0, 0, 60, 40);
    first->img1MouseUp(first->img1, 0, 0, 200, 40);
    // A new press at x 100 starts another drag: Selecting is true and SelectionStartX becomes 100,
    // while the earlier selection stays.
    first->img1MouseDown(first->img1, 0, 0, 100, 40);
    // A counter far from 0, so a shared counter would show in ExpectStartState.
    first->SimCounter = 1000000;
    ASSERT_EQ(first->Live.RealTimeMode, LiveMode::Perfs);
    ASSERT_TRUE(first->Live.PerfRunning);
    ASSERT_EQ(first->Live.MaxAcceleration, 10.0f);
    ASSERT_EQ(first->Live.PrevAccSpeed, 36);
    const int log = first->Dashboard.DiagLogHandle;
    ASSERT_NE(log, -1);
    ASSERT_TRUE(first->Selection.Selecting);
    ASSERT_EQ(first->Selection.SelectionStartX, 100);
    ASSERT_GT(first->Selection.SelectionEnd, first->Selection.SelectionStart);

    // A window built next starts afresh, and building it leaves the first as it was.
    Create();
    ExpectStartState(*form);
    // The log box of the new window is unticked even though the first window's box is ticked.
    EXPECT_FALSE(form->cbLogDiag->isChecked());
    EXPECT_EQ(first->Live.RealTimeMode, LiveMode::Perfs);
    EXPECT_EQ(first->Dashboard.DiagLogHandle, log);
    EXPECT_TRUE(first->Selection.Selecting);

    // The log file goes with its window.
    first.reset();
    // Cleared so that the errno checked next comes from fcntl alone.
    errno = 0;
    // F_GETFD failing with EBADF shows that the descriptor was closed when the first window was
    // destroyed.
    EXPECT_EQ(::fcntl(log, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    // Closing the log leaves the file in the program folder.
    EXPECT_TRUE(QFile::exists(folder.Path(QStringLiteral("logdiag1.log"))));
    // Destroying the first window leaves the second one's state untouched.
    ExpectStartState(*form);
}

TEST_F(MainWindowTest, WithoutVehicleFileTheListIsEmpty)
{
    Create();
    EXPECT_EQ(form->lbVeh->count(), 0);
    // A missing vehicle file brings no message box; the list simply stays empty.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, WindowsMadeVehicleFileListsItsVehiclesSorted)
{
    // Names are written as single bytes with CRLF line ends. The [Audi A3] section and a second
    // section spelt [LISTE] add no rows, so only the three [Liste] keys are listed.
    folder.Write(QStringLiteral("vehicules.ini"),
                 "[Liste]\r\nPeugeot 206 S\xE9rie 1=1\r\nAudi A3=1\r\n\xC9lise=1\r\n"
                 "[Audi A3]\r\nmasse=1200\r\n[LISTE]\r\nignored=1\r\n");
    Create();
    QStringList items;
    for (int i = 0; i < form->lbVeh->count(); ++i) items << form->lbVeh->item(i)->text();
    // Sorted as the user reads them: the accented É with the E's.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Audi A3"), QString::fromUtf8("Élise"), QString::fromUtf8("Peugeot 206 Série 1")}));
}

TEST_F(MainWindowTest, EditToFloatUsesTheSystemSeparator)
{
    Create();
    QLineEdit edit;
    edit.setText(QStringLiteral("0,63"));
    // A comma is read as the decimal separator here, so 0,63 gives 0.63.
    EXPECT_DOUBLE_EQ(double(EditToFloat(&edit)), 0.63);
    // A point, an empty text and letters all raise EConvertError instead of giving a value.
    for (const char* bad : {"0.63", "", "abc"}) {
        edit.setText(QString::fromLatin1(bad));
        EXPECT_THROW(EditToFloat(&edit), vcl::EConvertError) << bad;
    }
}

TEST_F(MainWindowTest, ClosingWithLogTickedWritesNoFile)
{
    Create();
    form->cbLog->setChecked(true);
    // The file list taken before closing; the same list afterwards shows that nothing was written.
    const QStringList before = QDir(folder.Path(QString())).entryList(QDir::Files);
    // The close is accepted and returns true.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::Files), before);
}

TEST_F(MainWindowTest, AboutBoxNamesTheProduct)
{
    Create();
    form->Button19->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Varlim Beta2")));
    // Exactly one line break, so the text has two lines.
    EXPECT_EQ(dialogs.messages[0].text.count(QLatin1Char('\n')), 1);
}

TEST_F(MainWindowTest, SecondaryWindowsExist)
{
    Create();
    TForm2 f2;
    TForm3 f3;
    // TForm4 is built on the main window's Diagram.
    TForm4 f4(form->Diagram);
    // Building each secondary window sets its global pointer to it.
    EXPECT_EQ(Form2, &f2);
    EXPECT_EQ(Form3, &f3);
    EXPECT_EQ(Form4, &f4);
    EXPECT_EQ(f2.windowTitle(), QStringLiteral("Rapports de boite"));
    EXPECT_EQ(f3.windowTitle(), QStringLiteral("Graphe alternatif"));
    EXPECT_EQ(f4.windowTitle(), QStringLiteral("Animation"));
    // The race window starts with no top speed.
    EXPECT_FLOAT_EQ(f4.CurrentVmax, 0.0f);
}

TEST_F(MainWindowTest, ControlsCarryAccessibleNames)
{
    Create();
    // Every edit, list and combo box is named for assistive tools.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a combo's own editor
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w)) {
            // Unnamed children are skipped; only named controls must carry an accessible name.
            if (w->objectName().isEmpty()) continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << qPrintable(w->objectName());
        }
    }
}

// Every label that shows a value beside its caption is read by an assistive
// tool as the caption (name) and the value shown now, which follows the label.
TEST_F(MainWindowTest, ValueLabelsReadCaptionAndValue)
{
    Create();
    TForm4 race(form->Diagram);
    // A value label paired with the caption its accessible name must read.
    struct Pair {
        QLabel* value;
        const char* name;
    };
    const Pair pairs[] = {
        {form->lbPmax, "Puissance max/régime :"},
        {form->lbPowEff, "Pmoy efficace :"},
        {form->lbCouple, "Couple (Nm) :"},
        {form->lbPowa, "Puissance (cv) :"},
        {form->lbCh, "Litres/h :"},
        {form->lbC100, "Litres/100km :"},
        {form->lbAcc, "Mesure d'accélération :"},
        {form->lbMaxAcc, "max :"},
        {form->lbPerfT, "Temps :"},
        {form->lbPerfV, "Vitesse de passage :"},
        {form->lbResRepr, "Résultat :"},
        {form->lbK1, "K1 = 1/2*rho*SCx*(1/3.6)^3"},
        {form->lbK2, "K2 = m*g*f*(1/3.6)"},
        {form->lbK3, "K3 = m*(1/3.6)^2"},
        {form->lbSAE, "Coefficient SAE :"},
        {form->lbRpm, "Régime moteur"},
        {race.Label4, "Temps écoulé :"},
        {race.Label11, "Ecart :"},
        {race.Label5, "Véhicule actuel"},
        {race.Label7, "Véhicule mémorisé"},
    };
    for (const Pair& p : pairs) {
        const std::string what = p.value->objectName().toStdString();
        // The label's accessible interface supplies the name and value checked below.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(p.value);
        ASSERT_NE(a, nullptr) << what;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(p.name)) << what;
        EXPECT_FALSE(p.value->text().isEmpty()) << what;
        EXPECT_EQ(a->text(QAccessible::Value), p.value->text()) << what;
        // Changing the shown text must update the value and description at once, while the name
        // stays the caption.
        p.value->setText(QStringLiteral("12,5"));
        EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("12,5")) << what;
        EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("12,5")) << what;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(p.name)) << what;
    }
    // No other label of the windows reads as a value without its caption.
    QList<vcl::TValueLabel*> all = form->findChildren<vcl::TValueLabel*>();
    all += race.findChildren<vcl::TValueLabel*>();
    for (vcl::TValueLabel* l : all)
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(l)->text(QAccessible::Name).isEmpty()) << l->objectName().toStdString();
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheLoopWhileOtherWindowsAreOpen)
{
    Create();
    TForm3 graph;
    TForm4 race(form->Diagram);
    // Hooks the main window so that its close ends the application's event loop.
    EndLoopWhenClosed(form.get());
    form->show();
    graph.show();
    race.show();
    // The close is queued with a zero delay, so it runs inside exec below.
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    // Without the main window's close ending it, the loop would run on. The
    // guard dies with the test, so it never ends a later test's loop.
    QObject guard;
    // An exit code of 1 would show that the loop did not end when the main window closed.
    QTimer::singleShot(kSafetyNetMs, &guard, [] { QCoreApplication::exit(1); });
    // exec returns 0 only when the loop is ended by the main window's close, even with the graph
    // and race windows still shown.
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, CloseEventThatLeavesTheWindowShownKeepsTheLoopRunning)
{
    Create();
    EndLoopWhenClosed(form.get());
    form->show();
    // A close event alone, as when a close is refused: the window stays shown.
    QTimer::singleShot(0, form.get(), [this] {
        // A bare close event does not hide the window, so the loop must keep running.
        QCloseEvent e;
        QCoreApplication::sendEvent(form.get(), &e);
    });
    QObject guard;
    // After 300 ms the guard ends the loop with 7; getting 7 back shows nothing ended it sooner.
    QTimer::singleShot(300, &guard, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(qApp->exec(), 7);
    // The window is still shown after the close event.
    EXPECT_TRUE(form->isVisible());
}
