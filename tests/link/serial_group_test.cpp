// The serial group and the hidden serial options.
#include "link_fixture.h"

#include "support/obd_simulator.h"
#include "support/screenshot.h"

namespace {

class SerialGroupTest : public LinkTest {};

// Checks the form as it opens: the interface list, the serial tab's hidden baud choice, the
// disabled buttons, the French captions, and ComPort1's own settings, which do not follow the
// checked 9600 button until "Connecter" applies it.
TEST_F(SerialGroupTest, FormState)
{
    EXPECT_EQ(form->cbIf->currentText(), QStringLiteral("mOByDic"));
    EXPECT_EQ(form->cbIf->count(), 3);
    EXPECT_TRUE(form->ComComboBox1->isEditable());
    EXPECT_TRUE(form->rb9600->isChecked());
    // Visibility is taken relative to TabSheet3, so the check holds whether or not the tab itself
    // is shown.
    EXPECT_FALSE(form->rb9600->isVisibleTo(form->TabSheet3));
    EXPECT_FALSE(form->Label110->isVisibleTo(form->TabSheet3));
    EXPECT_FALSE(form->btReset->isEnabled());
    EXPECT_FALSE(form->btCmd->isEnabled());
    EXPECT_FALSE(form->cbAltCom->isChecked());
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Connecter"));
    EXPECT_EQ(form->Button8->text(), QStringLiteral("Déconnecter"));
    EXPECT_EQ(form->cbAltCom->text(), QStringLiteral("Gestion COM alternative"));
    EXPECT_EQ(form->cbLog->text(), QStringLiteral("Sauvegarder log"));
    EXPECT_EQ(form->GroupBox12->title(), QStringLiteral("Suivi données"));
    EXPECT_EQ(form->meData->Lines(), QStringList{QStringLiteral("#Varlim >> suivi des données")});
    EXPECT_EQ(form->Memo5->Lines(), QStringList{QStringLiteral("Varlim >> suivi des états")});
    EXPECT_EQ(form->btActiveDiag->parentWidget(), form->GroupBox12);
    EXPECT_FALSE(form->btActiveDiag->isEnabled());
    EXPECT_EQ(form->ComPort1->BaudRate, 38400);
    EXPECT_EQ(form->ComPort1->Events, AllComEvents);
    // '>' is the prompt that ends a reply, so the port raises its event when a reply completes.
    EXPECT_EQ(form->ComPort1->EventChar, '>');
    EXPECT_EQ(form->ComPort1->SyncMethod(), TSyncMethod::smThreadSync);
    EXPECT_FALSE(form->ComPort1->DiscardNull);
    EXPECT_EQ(form->ComPort1->InBufferSize(), 1024);
    // Each edit and list is named by the label beside it or by its own name.
    for (QWidget* w : std::initializer_list<QWidget*>{form->cbIf, form->ComComboBox1, form->Memo5, form->meData, form->edManuCmd}) {
        // The object name is streamed so that a failure names the widget with no accessible name.
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    // The hidden options tab stays hidden.
    EXPECT_FALSE(vcl::TabVisible(form->PageControl1, form->TabSheet8));
    // The hidden tab's lists still hold their start values.
    EXPECT_EQ(form->ComComboBox3->currentText(), QStringLiteral("38400"));
    EXPECT_EQ(form->ComComboBox6->currentText(), QStringLiteral("COM1"));
}

// Index 1 shows the baud choice. Index 2 hides it and puts the checked rate back to 9600 even
// after 38400 was chosen. Index 0 shows it again with 9600 kept.
TEST_F(SerialGroupTest, InterfaceChoiceShowsOrHidesTheBaudRate)
{
    form->cbIf->setCurrentIndex(1);
    EXPECT_TRUE(form->rb38400->isVisibleTo(form->TabSheet3));
    EXPECT_TRUE(form->Label110->isVisibleTo(form->TabSheet3));
    form->rb38400->setChecked(true);
    form->cbIf->setCurrentIndex(2);
    EXPECT_FALSE(form->rb38400->isVisibleTo(form->TabSheet3));
    EXPECT_TRUE(form->rb9600->isChecked());
    form->cbIf->setCurrentIndex(0);
    EXPECT_TRUE(form->rb9600->isVisibleTo(form->TabSheet3));
    EXPECT_TRUE(form->rb9600->isChecked());
}

// Shared by every open attempt below: the path never exists, so each "Connecter" ends with this
// message rather than a link.
const QString kNoSuchPort = QStringLiteral("Erreur ouverture port. /nonexistent/tty : ce port n'existe pas.");

// With the alternative port ticked, the failed open is shown as a message, not thrown. The
// interface, baud rate and event set are all recorded before the open is tried.
TEST_F(SerialGroupTest, ConnecterRecordsTheInterfaceAndEventSet)
{
    form->cbAltCom->setChecked(true);
    form->ComComboBox1->setEditText(QStringLiteral("/nonexistent/tty"));
    form->cbIf->setCurrentIndex(1);
    form->rb38400->setChecked(true);
    form->Button1Click(form->Button1);
    EXPECT_TRUE(form->LinkRecord.InterfaceIsElm);
    EXPECT_EQ(form->ComPort1->BaudRate, 38400);
    EXPECT_EQ(form->AltPort->Dcb->BaudRate, 38400);
    EXPECT_TRUE(form->AltPort->EventCharEnabled);
    EXPECT_EQ(form->ComPort1->Events, AllComEvents);
    EXPECT_TRUE(dialogs.MessageTexts().contains(kNoSuchPort));

    dialogs.messages.clear();
    form->cbIf->setCurrentIndex(2);
    form->Button1Click(form->Button1);
    EXPECT_FALSE(form->LinkRecord.InterfaceIsElm);
    EXPECT_EQ(form->ComPort1->BaudRate, 9600);
    EXPECT_FALSE(form->AltPort->EventCharEnabled);
    // For the interface at index 2, evRxFlag is taken out of ComPort1's events and the alternative
    // port's event char is turned off.
    EXPECT_EQ(form->ComPort1->Events, AllComEvents & ~evRxFlag);
    // The order matters: the OK box is shown before the port is opened.
    ASSERT_EQ(dialogs.messages.size(), 2u);   // the OK box first, then the open error
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Veuillez connecter l'interface")));

    // With the hidden debug box ticked the box is skipped.
    dialogs.messages.clear();
    // With the debug box ticked, only the open error remains in the messages.
    form->CheckBox1->setChecked(true);
    form->Button1Click(form->Button1);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{kNoSuchPort});
}

// Choosing a method in the list applies both the method and edBufSize's number to the in and out
// buffers. Index 1 is smNone.
TEST_F(SerialGroupTest, SyncMethodAndBufferSizes)
{
    form->edBufSize->setText(QStringLiteral("2048"));
    form->cbSyncMeth->setCurrentIndex(1);
    EXPECT_EQ(form->ComPort1->SyncMethod(), TSyncMethod::smNone);
    EXPECT_EQ(form->ComPort1->InBufferSize(), 2048);
    EXPECT_EQ(form->ComPort1->OutBufferSize(), 2048);

    form->edBufSize->setText(QStringLiteral("abc"));
    // A size that is not a number throws from the change handler before any buffer is set, so 2048
    // stays.
    EXPECT_THROW(form->cbSyncMethChange(form->cbSyncMeth), vcl::EConvertError);
    EXPECT_EQ(form->ComPort1->InBufferSize(), 2048);
}

TEST_F(SerialGroupTest, SyncMethodRefusedWhileConnected)
{
    ObdSimulator sim(ObdSimulator::Mode::Elm327);
    ASSERT_TRUE(sim.Start());
    form->ComPort1->Port = sim.SlavePath();
    // Passing cbDebugConn as the sender makes this click open the port, and the discard-null box
    // is applied on the way.
    form->cbDebugConn->setChecked(true);
    form->cbDiscardNull->setChecked(true);
    form->cbDiscardNullClick(form->cbDebugConn);
    ASSERT_TRUE(form->ComPort1->Connected());
    EXPECT_TRUE(form->ComPort1->DiscardNull);
    // The opening ran the reset.
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Probe);   // mOByDic at start: query sent at once
    form->edBufSize->setText(QStringLiteral("4096"));
    // Signals are blocked so that moving the list does not run the handler. The direct call below
    // then lets its exception reach EXPECT_THROW.
    form->cbSyncMeth->blockSignals(true);
    form->cbSyncMeth->setCurrentIndex(2);
    form->cbSyncMeth->blockSignals(false);
    EXPECT_THROW(form->cbSyncMethChange(form->cbSyncMeth), EComPort);
    // While connected, a different method is refused, and the new buffer size is not applied
    // either.
    EXPECT_EQ(form->ComPort1->SyncMethod(), TSyncMethod::smThreadSync);
    EXPECT_EQ(form->ComPort1->InBufferSize(), 1024);
    form->ComPort1->Close();
}

TEST_F(SerialGroupTest, SameSyncMethodWhileConnectedIsNoChangeAndSetsTheBuffers)
{
    ObdSimulator sim(ObdSimulator::Mode::Elm327);
    ASSERT_TRUE(sim.Start());
    form->ComPort1->Port = sim.SlavePath();
    form->ComPort1->Open();
    ASSERT_TRUE(form->ComPort1->Connected());
    // The list was left on another method by an earlier refusal; choosing
    // the port's own method again is no change, so the buffers follow.
    form->cbSyncMeth->blockSignals(true);
    form->cbSyncMeth->setCurrentIndex(2);
    form->cbSyncMeth->blockSignals(false);
    form->edBufSize->setText(QStringLiteral("4096"));
    // Index 0 is the port's own thread sync method, so this change is accepted while connected and
    // sets both buffers to 4096.
    form->cbSyncMeth->setCurrentIndex(0);
    EXPECT_EQ(form->ComPort1->SyncMethod(), TSyncMethod::smThreadSync);
    EXPECT_EQ(form->ComPort1->InBufferSize(), 4096);
    EXPECT_EQ(form->ComPort1->OutBufferSize(), 4096);
    form->ComPort1->Close();
}

// The typed command has no terminator. The simulator must see it exactly once, and the trace must
// show it with the carriage return that was added.
TEST_F(SerialGroupTest, ManualCommandGoesOutWithItsTerminator)
{
    ObdSimulator sim(ObdSimulator::Mode::Elm327);
    ASSERT_TRUE(sim.Start());
    form->ComComboBox1->setEditText(sim.SlavePath());
    form->cbIf->setCurrentIndex(1);
    form->Button1Click(form->Button1);
    form->edManuCmd->setText(QStringLiteral("0105"));
    form->btCmdClick(form->btCmd);
    ASSERT_TRUE(WaitUntil([&] { return sim.CommandCount("0105") == 1; }));
    EXPECT_TRUE(Sent().contains(Cr("0105\r")));
}

TEST_F(SerialGroupTest, TabLooksRight)
{
    // The fixed window size and forced-visible tab make the saved shot and the geometry checks
    // below comparable between runs.
    form->resize(855, 538);
    vcl::SetTabVisible(form->PageControl1, form->TabSheet3, true);
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    form->cbIf->setCurrentIndex(1);
    EXPECT_TRUE(ShotSaved(form->grab().toImage(), folder.Path(QStringLiteral("link_tab.png"))));
    // Every visible control of the groups lies inside its group box, and the
    // groups stay left of the acquisition group.
    for (QGroupBox* g : {form->gbSerial, form->GroupBox12, form->GroupBox13}) {
        // 236 is the x limit that keeps each group left of the acquisition group.
        EXPECT_LE(g->geometry().right(), 236) << g->objectName().toStdString();
        // Only direct children are checked, since their geometry is in the group's coordinates,
        // the same ones as g->rect().
        for (QWidget* w : g->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(g)) {
                EXPECT_TRUE(g->rect().contains(w->geometry())) << w->objectName().toStdString();
            }
    }
}

TEST_F(SerialGroupTest, CaptionsShowWholeAndControlsDoNotOverlap)
{
    // Each group's visible direct children must each be wide enough for their caption, and no two
    // may overlap.
    form->cbIf->setCurrentIndex(1);   // the baud choice shown too
    for (QGroupBox* g : {form->gbSerial, form->GroupBox12, form->GroupBox13}) {
        QList<QWidget*> shown;
        for (QWidget* w : g->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(g)) shown << w;
        for (QWidget* w : shown) {
            // A caption cut short reads as another text. Check and radio
            // boxes need their indicator too; a push button a small margin.
            int need = 0;
            // A push button needs its text width plus 6. A label needs its text width alone.
            if (auto* b = qobject_cast<QPushButton*>(w)) need = b->fontMetrics().horizontalAdvance(b->text()) + 6;
            else if (auto* l = qobject_cast<QLabel*>(w)) need = l->fontMetrics().horizontalAdvance(l->text());
            else if (qobject_cast<QAbstractButton*>(w)) need = w->sizeHint().width();
            EXPECT_GE(w->width(), need) << w->objectName().toStdString();
            // Every pair is compared, in both orders, so an overlap is reported under both
            // widgets' names.
            for (QWidget* other : shown)
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << w->objectName().toStdString() << " / " << other->objectName().toStdString();
                }
        }
    }
}

} // namespace
