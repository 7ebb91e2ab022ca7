// The dashboard on the main window: replies through the receive path, labels,
// request rotation, trace memo, estimates and the log file.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>

#include "diag_fixture.h"
#include "diagnostics/dashboard.h"
#include "platform/encoding.h"
#include "support/fifo_guard.h"
#include "support/special_files.h"
#include "support/wait_until.h"

namespace {

// The fixture adds nothing to DiagWindow. The tests drive the form through its Tick, StartPolling,
// Elm, Sent and Label helpers.
class Dashboard : public DiagWindow {};

TEST_F(Dashboard, NothingTickedChangesTheCaptionRefreshesAndSendsNothing)
{
    // A stored value of −1 shows as N/A. With nothing ticked, starting the polling changes the
    // caption and refreshes the labels but sends no request.
    form->Dashboard.PidValues[1] = -1;
    StartPolling();
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Désactiver"));
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(Label(0), QStringLiteral("Charge calculée (%) : 0"));
    EXPECT_EQ(Label(1), QStringLiteral("T° liq. refr.(°C) : N/A"));
    // The estimates keep their plain labels.
    EXPECT_EQ(Label(14), QStringLiteral("Commande EGR (%)"));
}

TEST_F(Dashboard, TickedItemsAreRequestedInTurnAndEachReplyShown)
{
    Tick({3, 8});
    // The last requested item is set to 8 so that the rotation starts at item 3 (0107) and wraps
    // back to 3 after 8. 0x1AF8 / 4 = 1726 rpm, and the two-byte reply "8A 80" shows as 0x8A80 =
    // 35456.
    form->Dashboard.LastRequestedPid = 8;
    StartPolling();
    Elm("41 07 8A \r\r>");
    Elm("41 0C 1A F8 \r\r>");
    Elm("41 07 8A 80 \r\r>");
    EXPECT_EQ(Sent(), (QStringList{Cmd("0107\r"), Cmd("010C\r"), Cmd("0107\r"), Cmd("010C\r")}));
    EXPECT_EQ(Label(8), QStringLiteral("Régime (tr/mn) : 1726"));
    EXPECT_EQ(Label(3), QStringLiteral("Richesse long terme 1-3 : 35456"));
    EXPECT_EQ(form->Dashboard.LastRequestedPid, 8);
    // The coolant reply of 39 shows N/A; a reply to an unticked item is decoded too.
    Elm("41 05 27 \r\r>");
    // Coolant is the byte less 40, so 0x27 = 39 gives −1, which shows as N/A like the −1 stored
    // above. Item 5 is not ticked but is still decoded.
    EXPECT_EQ(Label(1), QStringLiteral("T° liq. refr.(°C) : N/A"));
}

TEST_F(Dashboard, NoDataAndQuestionMarkMoveThePollingOn)
{
    Tick({9});
    StartPolling();
    // 0x32 = 50 km/h. "NO DATA" and "?" decode nothing but each sends the next request, which
    // makes four sends in all and leaves LastDecodedPid at −1.
    Elm("41 0D 32 \r\r>");
    Elm("NO DATA\r\r>");
    Elm("?\r\r>");
    EXPECT_EQ(Sent().size(), 4);
    for (const QString& s : Sent()) EXPECT_EQ(s, Cmd("010D\r"));
    EXPECT_EQ(form->Dashboard.PidValues[9], 50.0f);
    EXPECT_EQ(Label(9), QStringLiteral("Vitesse (km/h) : 50"));
    EXPECT_EQ(form->LinkRecord.LastDecodedPid, -1);
}

TEST_F(Dashboard, ShiftAlertBeepsAboveItsEngineSpeed)
{
    // The beep needs the speed strictly above Edit2: 1726 beeps against 1700 but not against 1726,
    // and nothing beeps once the box is unchecked.
    Tick({8});
    form->cbShift->setChecked(true);
    form->Edit2->setText(QStringLiteral("1700"));
    StartPolling();
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(beeper.count, 1);
    form->Edit2->setText(QStringLiteral("1726"));
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(beeper.count, 1);
    form->cbShift->setChecked(false);
    form->Edit2->setText(QStringLiteral("0"));
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(beeper.count, 1);
}

TEST_F(Dashboard, BadAlertSettingStopsThePassBeforeTheNextRequest)
{
    Tick({8});
    form->cbShift->setChecked(true);
    form->Edit2->setText(QStringLiteral("abc"));
    StartPolling();
    const int sent = Sent().size();
    // The reply's value is stored first. Then reading "abc" as the alert speed raises
    // EConvertError, so the next request is never sent.
    EXPECT_THROW(form->HandleDashboardReply("410c1af8", ReplyToken::Answ), vcl::EConvertError);
    EXPECT_EQ(Sent().size(), sent);
    EXPECT_EQ(form->Dashboard.PidValues[8], 1726.0f);
}

TEST_F(Dashboard, AcknowledgementIsNeitherDecodedNorFollowed)
{
    Tick({8});
    StartPolling();
    const int sent = Sent().size();
    // An acknowledgement token is neither decoded nor followed by a request.
    form->HandleDashboardReply("410c1af8", ReplyToken::MobyAck);
    EXPECT_EQ(Sent().size(), sent);
    EXPECT_EQ(form->Dashboard.PidValues[8], 0.0f);
}

TEST_F(Dashboard, NoDashboardStepWhilePollingIsOff)
{
    Tick({8});
    // With polling off, a reply changes no value and sends nothing.
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->Dashboard.PidValues[8], 0.0f);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(Dashboard, TraceMemoGetsOneLinePerDecodedValueAndEmptiesPastThreeHundred)
{
    Tick({8});
    StartPolling();
    Elm("41 0C 1A F8 \r\r>");
    // Each memo line is the request, '>', the clock's time, '<' and the value. "NO DATA" adds no
    // line. Past 300 lines the memo is emptied before the new line is added.
    EXPECT_EQ(form->Memo6->LastLine(), QStringLiteral("010C>46000,5<1726"));
    Elm("NO DATA\r\r>");
    EXPECT_EQ(form->Memo6->LastLine(), QStringLiteral("010C>46000,5<1726"));
    while (form->Memo6->LineCount() <= 300) form->Memo6->Add(QStringLiteral("x"));
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(form->Memo6->Lines(), QStringList{QStringLiteral("010C>46000,5<1726")});
}

TEST_F(Dashboard, EstimatesFromLoadOrEngineSpeedReplies)
{
    // The run table gives 80 cv around 3000 rpm.
    form->RunTable[0] = RunRecord{0, 2900, 0, 0, 0};
    // The 800 in the rate column at 3000 rpm is the source of the 80 cv the comment above names.
    form->RunTable[1] = RunRecord{0, 3000, 0, 800, 0};
    form->RunTable[2] = RunRecord{0, 3100, 0, 0, 0};
    form->edRpmpmax->setText(QStringLiteral("5000"));
    Tick({0, 8, 14, 15});
    StartPolling();
    Elm("41 04 80 \r\r>");          // load 50.196...%
    Elm("41 0C 2E E0 \r\r>");       // 3000 rpm
    // The expected labels are built from the stored load with the same FloatToStr, so float
    // rounding matches the label.
    const long double load = form->Dashboard.PidValues[0];
    const long double p = 80;
    EXPECT_EQ(Label(14), QStringLiteral("Commande EGR (%) : ") +
                             vcl::FloatToStr(p * load * 0.01L * 5000 / 3000));
    EXPECT_EQ(Label(15), QStringLiteral("Niveau d'essence (%) : ") +
                             vcl::FloatToStr(p * load * 0.01L * 7000 / 3000 * 5000 / 3000));
    // Engine stopped: no value, and the polling goes on.
    const int sent = Sent().size();
    // A zero engine speed turns both estimates to N/A while the polling still sends its next
    // request.
    Elm("41 0C 00 00 \r\r>");
    EXPECT_EQ(Label(14), QStringLiteral("Commande EGR (%) : N/A"));
    EXPECT_EQ(Label(15), QStringLiteral("Niveau d'essence (%) : N/A"));
    EXPECT_EQ(Sent().size(), sent + 1);
    // Other replies leave the estimates as they are.
    Elm("41 0D 10 \r\r>");
    EXPECT_EQ(Label(14), QStringLiteral("Commande EGR (%) : N/A"));
}

TEST_F(Dashboard, LogFileLinesInOrderWithEstimatesAndItsNumbering)
{
    // With logdiag1.log already present, turning logging on picks the next free number,
    // logdiag2.log, and leaves the old file untouched.
    form->RunTable[0] = RunRecord{0, 1700, 0, 0, 0};
    form->RunTable[1] = RunRecord{0, 1750, 0, 655, 0};
    form->RunTable[2] = RunRecord{0, 1800, 0, 0, 0};
    form->edRpmpmax->setText(QStringLiteral("1726"));
    form->Dashboard.PidValues[0] = 100;
    Tick({8, 9, 14, 15});
    folder.Write(QStringLiteral("logdiag1.log"), "old");
    form->cbLogDiag->click();
    ASSERT_TRUE(form->cbLogDiag->isChecked());
    EXPECT_EQ(form->edSaveLogDiag->text(), folder.Path(QStringLiteral("logdiag2.log")));
    StartPolling();
    Elm("41 0C 1A F8 \r\r>");
    Elm("NO DATA\r\r>");
    Elm("41 0D 32 \r\r>");
    const QByteArray expected = "46000,5<010C>1726\r\n"
                                "46000,5<012C>65,5\r\n"
                                "46000,5<012F>265,643105446118\r\n"
                                "46000,5<010D>50\r\n";
    EXPECT_EQ(folder.Read(QStringLiteral("logdiag2.log")), expected);
    EXPECT_EQ(folder.Read(QStringLiteral("logdiag1.log")), QByteArray("old"));
    // The power estimate line also goes to the trace memo, followed by an empty line.
    const QStringList memo = form->Memo6->Lines();
    // In the memo the power estimate line comes right after the speed line and is followed by an
    // empty line.
    const int at = memo.indexOf(QStringLiteral("46000,5<012C>65,5"));
    ASSERT_GE(at, 1);
    EXPECT_EQ(memo[at - 1], QStringLiteral("010C>46000,5<1726"));
    EXPECT_EQ(memo[at + 1], QString());

    // Switching off closes the file; switching on again starts the next number.
    form->cbLogDiag->click();
    EXPECT_EQ(form->Dashboard.DiagLogHandle, -1);
    Elm("41 0D 33 \r\r>");
    EXPECT_EQ(folder.Read(QStringLiteral("logdiag2.log")), expected);
    form->cbLogDiag->click();
    EXPECT_EQ(form->edSaveLogDiag->text(), folder.Path(QStringLiteral("logdiag3.log")));
    EXPECT_NE(form->Dashboard.DiagLogHandle, -1);
}

TEST_F(Dashboard, LogFileThatCannotBeCreatedIsShownAndLoggingSwitchesOff)
{
    // Pointing the application folder at a missing subfolder makes the log file impossible to
    // create. The message names the file, the box is unchecked, and polling still sends its two
    // requests.
    vcl::SetApplicationFolder(folder.Path(QStringLiteral("missing/")));
    form->cbLogDiag->click();
    EXPECT_FALSE(form->cbLogDiag->isChecked());
    EXPECT_EQ(form->Dashboard.DiagLogHandle, -1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("logdiag1.log")));
    Tick({8});
    StartPolling();
    Elm("41 0C 1A F8 \r\r>");
    EXPECT_EQ(Sent().size(), 2);
}

TEST_F(Dashboard, LogWriteFailureIsShownAndPollingGoesOn)
{
    // Every write to /dev/full fails. The handle is opened directly, so the first log write is the
    // one that fails.
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    Tick({8});
    form->cbLogDiag->setChecked(true);
    form->Dashboard.DiagLogHandle = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(form->Dashboard.DiagLogHandle, 0);
    StartPolling();
    Elm("41 0C 1A F8 \r\r>");
    // The failed write closes the handle, unchecks logging and shows a message, and the next
    // request still goes out.
    EXPECT_EQ(form->Dashboard.DiagLogHandle, -1);
    EXPECT_FALSE(form->cbLogDiag->isChecked());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("l'enregistrement est arrêté")));
    EXPECT_EQ(Sent().size(), 2);
}

TEST_F(Dashboard, HiddenSaveWritesTheTraceToTheWorkingFolder)
{
    // The hidden save writes logdiag.txt relative to the working folder. The folder is restored
    // before the checks so that a failing expectation cannot leave it changed.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.Path(QString()));
    folder.Write(QStringLiteral("logdiag.txt"), "older and longer content");
    form->Memo6->Add(QStringLiteral("010C>46000,5<1726"));
    form->Memo6->Add(QStringLiteral("T°"));
    form->Button6Click(form->Button6);
    QDir::setCurrent(before);
    // The shorter content replaces the older, longer file whole. The memo's first line "Memo6" is
    // written too, lines end in CRLF, and "°" becomes the single byte 0xB0.
    EXPECT_EQ(folder.Read(QStringLiteral("logdiag.txt")), QByteArray("Memo6\r\n010C>46000,5<1726\r\nT\xB0\r\n"));
}

// logdiag.txt that is a FIFO, a device, a socket or a folder: refused with
// its name, never opened nor replaced.
TEST_F(Dashboard, HiddenSaveOntoSomethingElseThanAFileIsRefused)
{
    const QString before = QDir::currentPath();
    const QString path = folder.Path(QStringLiteral("logdiag.txt"));
    // For each special node, the refusal names the path as written (working folder plus name), and
    // the node's identity stays the same. A folder is removed with rmdir and anything else with
    // remove.
    for (const SpecialFileKind& kind : SpecialFileKinds()) {
        SCOPED_TRACE(kind.name);
        // Kinds that cannot be made on this system are skipped.
        if (!kind.make(path)) continue;
        const NodeIdentity node = NodeOf(path);
        dialogs.messages.clear();
        QDir::setCurrent(folder.Path(QString()));
        const QString written = QDir::currentPath() + QStringLiteral("/logdiag.txt");
        {
            // The guard reports whether anything opened the FIFO, and it is scoped so that it is
            // torn down before the remaining checks.
            FifoGuard guard(path);
            form->Button6Click(form->Button6);
            EXPECT_FALSE(guard.Fired());
        }
        QDir::setCurrent(before);
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{NotRegularFileRefusal(written, kind)});
        EXPECT_TRUE(NodeOf(path) == node);
        if (!QDir().rmdir(path)) QFile::remove(path);
    }
}

TEST_F(Dashboard, SwitchingOffEndsTheGraphModeAndForgetsPreviousSpeeds)
{
    Tick({9});
    StartPolling();
    // Switching off ends the boost-graph mode, sets both previous speeds to −1 and restores the
    // "Activer" caption. Losing the link stops the polling but keeps the "Désactiver" caption.
    form->LinkRecord.PressureMode = PressureUse::BoostGraph;
    form->Live.PrevPerfSpeed = 50;
    form->Live.PrevAccSpeed = 40;
    form->btVisDiag->click();
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Activer visualisation"));
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Nothing);
    EXPECT_EQ(form->Live.PrevPerfSpeed, -1);
    EXPECT_EQ(form->Live.PrevAccSpeed, -1);
    // The link dropping stops the polling but keeps the caption.
    StartPolling();
    form->SetOnline(false);
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Désactiver"));
}

TEST_F(Dashboard, TickingTheSpeedRunsTheAccelerationTimer)
{
    // Ticking speed starts the acceleration timer. A gain of 36 km/h, which is 10 m/s, over the 50
    // ms period reads 10 / 0.05 = 200 m/s². The loop runs events until the label changes or the
    // safety net expires.
    form->accTimer->setInterval(50);
    form->clbPid->SetChecked(9, true);
    EXPECT_TRUE(form->accTimer->Enabled());
    // The timer's period drives the read-out: 36 km/h gained in 50 ms.
    form->Live.PrevAccSpeed = 0;
    form->Dashboard.PidValues[9] = 36;
    QElapsedTimer waited;
    waited.start();
    while (form->lbAcc->text() == QStringLiteral("0m/s²") && waited.elapsed() < kSafetyNetMs) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("200m/s²"));
    form->Live.PrevPerfSpeed = 30;
    // Unticking speed stops the timer and resets the previous performance speed to −1.
    form->clbPid->SetChecked(9, false);
    EXPECT_FALSE(form->accTimer->Enabled());
    EXPECT_EQ(form->Live.PrevPerfSpeed, -1);
}

TEST_F(Dashboard, ActivateButtonBringsTheTabToTheFront)
{
    ASSERT_TRUE(form->btActiveDiag->isEnabled());
    // The button brings the diagnostics tab to the front of the page control.
    form->btActiveDiag->click();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsDiag);
}

} // namespace
