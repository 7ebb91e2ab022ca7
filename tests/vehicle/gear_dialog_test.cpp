// The gear calibration dialog: typed rows through "Ok" into the main window,
// "Annuler", the capture switch, and captured replies filling the selected gear.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <memory>

#include "app/main1.h"
#include "link/comport.h"
#include "platform/application.h"
#include "support/obd_simulator.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/sim_connect.h"
#include "support/wait_until.h"
#include "vehicle/bvget.h"
#include "support/screenshot.h"

using gearcal::CaptureReading;

namespace {

// --- the dialog with the main window -------------------------------------------

class GearDialog : public ::testing::Test {
protected:
    // The main window is made before the dialog, and the dialog sets the global Form2 when it is
    // made, as ComponentsCaptionsAndDefaults checks.
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        dialog = std::make_unique<TForm2>();
    }
    // The windows are destroyed here, in the reverse order of SetUp, while the scripted services
    // and the temporary folder held by the fixture are still installed. Dropping the dialog clears
    // Form2.
    void TearDown() override
    {
        dialog.reset();
        form.reset();
    }
    // Gear runs from 1 to 6 and maps to element gear - 1, as in every row helper below.
    QLineEdit* Speed(int gear) const
    {
        QLineEdit* const e[] = {dialog->edRv1, dialog->edRv2, dialog->edRv3, dialog->edRv4, dialog->edRv5, dialog->edRv6};
        return e[gear - 1];
    }
    // The engine speed fields carry the plain names Edit1 to Edit6, matched to gears 1 to 6.
    QLineEdit* Rpm(int gear) const
    {
        QLineEdit* const e[] = {dialog->Edit1, dialog->Edit2, dialog->Edit3, dialog->Edit4, dialog->Edit5, dialog->Edit6};
        return e[gear - 1];
    }
    // These are the main window's own speed fields, which the dialog's "Ok" writes into. They are
    // not the dialog's fields of the same names.
    QLineEdit* MainSpeed(int gear) const
    {
        QLineEdit* const e[] = {form->edRv1, form->edRv2, form->edRv3, form->edRv4, form->edRv5, form->edRv6};
        return e[gear - 1];
    }
    QStringList MainSpeeds() const
    {
        QStringList out;
        for (int g = 1; g <= 6; ++g) out << MainSpeed(g)->text();
        return out;
    }
    // One dialog row as {speed, engine speed}, so that a whole row can be compared in one
    // assertion.
    QStringList Row(int gear) const { return {Speed(gear)->text(), Rpm(gear)->text()}; }
    // Texts must hold six entries, one per gear in order.
    void SetMainSpeeds(const QStringList& texts)
    {
        for (int g = 1; g <= 6; ++g) MainSpeed(g)->setText(texts[g - 1]);
    }
    // A complete ELM reply, through framing, classification and the dispatcher.
    void Elm(const QByteArray& raw)
    {
        form->LinkRecord.ReplyBuffer = raw;
        // The receive handler is called directly with no sender, so no port is needed. It reads
        // the reply from the buffer set just before.
        form->ComPort1RxFlag(nullptr);
    }
    // Marks the link as an online ELM link with no real port behind it. SetOnline(true) is what
    // enables the dialog's capture button, as CaptureButtonFollowsTheLinkAndTheFlagStays shows.
    void Online()
    {
        form->LinkRecord.InterfaceIsElm = true;
        form->LinkRecord.NoTransmit = true;
        form->LinkRecord.ObdOnline = true;
        form->LinkRecord.Connecting = false;
        form->SetOnline(true);
    }

    // Declared before the windows, so these services are installed before any window exists and
    // are removed only after TearDown has destroyed the windows.
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> dialog;
};

TEST_F(GearDialog, ComponentsCaptionsAndDefaults)
{
    EXPECT_EQ(Form2, dialog.get());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rapports de boite"));
    EXPECT_EQ(dialog->size(), QSize(606, 207));
    EXPECT_TRUE(dialog->windowFlags() & Qt::Dialog);
    EXPECT_FALSE(dialog->isVisible());
    const QStringList gears = {"Première :", "Seconde :", "Troisième :", "Quatrième :", "Cinquième :", "Sixième :"};
    const QStringList radios = {"Calibrer la première", "Calibrer la seconde", "Calibrer la troisième",
                                "Calibrer la quatrième", "Calibrer la cinquième", "Calibrer la sixième"};
    QLabel* const labels[] = {dialog->Label14, dialog->Label15, dialog->Label16,
                              dialog->Label17, dialog->Label18, dialog->Label19};
    QRadioButton* const radioButtons[] = {dialog->RadioButton1, dialog->RadioButton2, dialog->RadioButton3,
                                          dialog->RadioButton4, dialog->RadioButton5, dialog->RadioButton6};
    for (int g = 1; g <= 6; ++g) {
        EXPECT_EQ(labels[g - 1]->text(), gears[g - 1]);
        // The labels are numbered from 14: gear 1 is Label14 and gear 6 is Label19, hence 13 + g.
        EXPECT_EQ(labels[g - 1]->objectName(), QStringLiteral("Label%1").arg(13 + g));
        EXPECT_EQ(Row(g), (QStringList{"0", "0"}));
        EXPECT_EQ(Speed(g)->objectName(), QStringLiteral("edRv%1").arg(g));
        EXPECT_EQ(Rpm(g)->objectName(), QStringLiteral("Edit%1").arg(g));
        EXPECT_EQ(radioButtons[g - 1]->text(), radios[g - 1]);
        EXPECT_EQ(radioButtons[g - 1]->objectName(), QStringLiteral("RadioButton%1").arg(g));
        EXPECT_FALSE(radioButtons[g - 1]->isChecked());
    }
    // Zero stands for no radio button checked.
    EXPECT_EQ(dialog->SelectedGear(), 0);
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Vitesse (km/h)"));
    EXPECT_EQ(dialog->Label2->text(), QStringLiteral("Régime (tr/mn)"));
    EXPECT_EQ(dialog->Label3->text(), QStringLiteral("Auto calibration (la connexion doit être active) :"));
    EXPECT_EQ(dialog->Label4->text(), QStringLiteral("Ne pas oublier d'enregistrer les changements après calibration"));
    EXPECT_EQ(dialog->Button1->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dialog->Button2->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(dialog->Button3->text(), QStringLiteral("Démarrer/Arrêter capture"));
    EXPECT_FALSE(dialog->Button3->isEnabled());
    // The radio buttons exclude each other.
    dialog->RadioButton2->click();
    dialog->RadioButton5->click();
    EXPECT_FALSE(dialog->RadioButton2->isChecked());
    EXPECT_EQ(dialog->SelectedGear(), 5);
}

TEST_F(GearDialog, DestructorClearsTheGlobal)
{
    dialog.reset();
    EXPECT_EQ(Form2, nullptr);
}

TEST_F(GearDialog, Button30ShowsTheDialogModelessKeepingItsValues)
{
    form->show();
    Speed(2)->setText(QStringLiteral("42"));
    form->Button30->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The main window still takes input while the dialog is open.
    EXPECT_TRUE(form->isEnabled());
    // A second click while the dialog is shown leaves it shown and keeps the typed rows.
    form->Button30->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Speed(2)->text(), QStringLiteral("42"));
}

TEST_F(GearDialog, OkWritesEveryMeasuredRowAndHides)
{
    SetMainSpeeds({"7,5", "13", "20", "27", "33", "38"});
    form->Button30->click();
    Speed(1)->setText(QStringLiteral("50"));          // engine speed "0": skipped
    Speed(3)->setText(QStringLiteral("100"));
    Rpm(3)->setText(QStringLiteral("2500"));
    Speed(5)->setText(QStringLiteral("50"));
    Rpm(5)->setText(QStringLiteral("3000"));
    Rpm(6)->setText(QStringLiteral("4000"));          // speed "0": skipped
    dialog->Button1->click();
    // Row 3: 100 × 1000 / 2500 = 40. Row 5: 50 × 1000 / 3000, written to 15 significant digits
    // with the decimal comma. Rows 1 and 6 each have a field reading "0" and are skipped. Rows 2
    // and 4 keep their old text.
    EXPECT_EQ(MainSpeeds(), (QStringList{"7,5", "13", "40", "27", "16,6666666666667", "38"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    // The gear calculation keeps a speed given by the dialog.
    form->Button2->click();
    EXPECT_EQ(form->edRv3->text(), QStringLiteral("40"));
}

TEST_F(GearDialog, OkWithAllRowsZeroWritesNothing)
{
    SetMainSpeeds({"7,5", "13", "20", "27", "33", "38"});
    form->Button30->click();
    dialog->Button1->click();
    // Every row reads "0", so every row is skipped and the main values stay as they were.
    EXPECT_EQ(MainSpeeds(), (QStringList{"7,5", "13", "20", "27", "33", "38"}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(GearDialog, BadRowStopsTheRowsAfterItAndTheDialogStaysOpen)
{
    struct Case { const char* speed4; const char* rpm4; const char* message; };
    const Case cases[] = {
        {"abc", "3000", "'abc' n'est pas une valeur en virgule flottante correcte"},
        {"60", "0,0", "Division par zéro en virgule flottante"},
    };
    for (const Case& c : cases) {
        SetMainSpeeds({"1", "2", "3", "4", "5", "6"});
        form->Button30->click();
        for (int g = 1; g <= 6; ++g) {
            Speed(g)->setText(QStringLiteral("60"));
            Rpm(g)->setText(QStringLiteral("2000"));
        }
        Speed(4)->setText(QString::fromUtf8(c.speed4));
        Rpm(4)->setText(QString::fromUtf8(c.rpm4));
        // What the handler raises, the application object shows.
        QString message;
        try {
            // The handler is called directly so that what it raises reaches this catch.
            dialog->Button1Click(dialog->Button1);
        } catch (const vcl::Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        // Rows 1 to 3 (60 × 1000 / 2000 = 30) were written before row 4 raised. Rows 4 to 6 keep
        // their old main values.
        EXPECT_EQ(MainSpeeds(), (QStringList{"30", "30", "30", "4", "5", "6"})) << c.speed4;
        EXPECT_TRUE(dialog->isVisible()) << c.speed4;
    }
}

TEST_F(GearDialog, AnnulerWritesNothingAndKeepsTheTypedValues)
{
    SetMainSpeeds({"7,5", "13", "20", "27", "33", "38"});
    form->Button30->click();
    Speed(2)->setText(QStringLiteral("45"));
    Rpm(2)->setText(QStringLiteral("3000"));
    dialog->Button2->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(MainSpeeds(), (QStringList{"7,5", "13", "20", "27", "33", "38"}));
    // Reopening shows what was typed before "Annuler", because the dialog is hidden and not
    // rebuilt.
    form->Button30->click();
    EXPECT_EQ(Row(2), (QStringList{"45", "3000"}));
    // The close box hides it the same way.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // Closing only hides the dialog: the global still points to the same object.
    EXPECT_EQ(Form2, dialog.get());
}

TEST_F(GearDialog, CaptureButtonFollowsTheLinkAndTheFlagStays)
{
    EXPECT_FALSE(dialog->Button3->isEnabled());
    form->SetOnline(true);
    ASSERT_TRUE(dialog->Button3->isEnabled());
    dialog->Button3->click();
    EXPECT_TRUE(form->GearCaptureOn);
    EXPECT_TRUE(dialogs.messages.empty());
    form->SetOnline(false);
    EXPECT_FALSE(dialog->Button3->isEnabled());
    // Going offline disables the button but leaves the capture flag set. The next click after
    // reconnecting turns the flag off, so the button toggles it.
    EXPECT_TRUE(form->GearCaptureOn);
    form->SetOnline(true);
    dialog->Button3->click();
    EXPECT_FALSE(form->GearCaptureOn);
}

TEST_F(GearDialog, CapturedRepliesFillTheSelectedGearThroughTheReplyPath)
{
    Online();
    dialog->Button3->click();
    // No gear selected: nothing is written.
    Elm("41 0D 32 \r\r>");
    Elm("41 0C 1A F8 \r\r>");
    for (int g = 1; g <= 6; ++g) EXPECT_EQ(Row(g), (QStringList{"0", "0"}));

    dialog->RadioButton2->click();
    Elm("41 0D 3C \r\r>");
    // The pairing kept the engine speed fed while no gear was selected. So 0x3C = 60 km/h pairs
    // with 0x1AF8 / 4 = 1726 rpm.
    EXPECT_EQ(Row(2), (QStringList{"60", "1726"}));   // with the engine speed just before it
    Elm("41 0C 2E E0 \r\r>");
    // 0x2EE0 / 4 = 3000 rpm pairs with the speed just before it, 60 km/h.
    EXPECT_EQ(Row(2), (QStringList{"60", "3000"}));
    // Stopped car or engine: the row keeps the last real pair.
    Elm("41 0D 00 \r\r>");
    Elm("41 0C 00 00 \r\r>");
    EXPECT_EQ(Row(2), (QStringList{"60", "3000"}));
    // A reply in between breaks the pair.
    Elm("41 0D 50 \r\r>");
    Elm("NO DATA\r\r>");
    Elm("41 0C 1F 40 \r\r>");
    EXPECT_EQ(Row(2), (QStringList{"60", "3000"}));
    // Another gear chosen: its row fills, the others stay.
    dialog->RadioButton4->click();
    Elm("41 0D 64 \r\r>");
    // 0x64 = 100 km/h pairs with 0x1F40 / 4 = 2000 rpm, which came after the NO DATA. That engine
    // speed had no speed before it, so it made no pair then.
    EXPECT_EQ(Row(4), (QStringList{"100", "2000"}));
    EXPECT_EQ(Row(2), (QStringList{"60", "3000"}));
    // The capture alternates its requests as before.
    EXPECT_TRUE(form->GearCaptureSawSpeed);

    // Capture off: replies fill nothing.
    dialog->Button3->click();
    Elm("41 0C 0F A0 \r\r>");
    Elm("41 0D 10 \r\r>");
    // 0x0FA0 / 4 = 1000 rpm and 0x10 = 16 km/h would form a pair, but they do not reach the row.
    EXPECT_EQ(Row(4), (QStringList{"100", "2000"}));

    // Then "Ok" as for typed values.
    form->Button30->click();
    dialog->Button1->click();
    // Gear 2: 60 × 1000 / 3000 = 20. Gear 4: 100 × 1000 / 2000 = 50.
    EXPECT_EQ(form->edRv2->text(), QStringLiteral("20"));
    EXPECT_EQ(form->edRv4->text(), QStringLiteral("50"));
}

TEST_F(GearDialog, MobyAcknowledgementsDoNotBreakACapturedPair)
{
    Online();
    form->LinkRecord.InterfaceIsElm = false;
    form->cbIf->setCurrentIndex(2);
    dialog->RadioButton1->click();
    dialog->Button3->click();
    // Each data reply comes as bare hex text after an acknowledgement byte 0x06, the way the
    // capture decoder reads mOByDic replies.
    for (const QByteArray& reply : {QByteArray(1, '\x06'), QByteArray("410d1e"), QByteArray(1, '\x06'),
                                    QByteArray("410c1770")}) {
        form->LinkRecord.ReplyBuffer = reply;
        form->ComPort1RxFlag(nullptr);
    }
    // 0x1E = 30 km/h pairs with 0x1770 / 4 = 1500 rpm, even though acknowledgements came in
    // between.
    EXPECT_EQ(Row(1), (QStringList{"30", "1500"}));
}

TEST_F(GearDialog, LayoutShot)
{
    dialog->show();
    // The picture is saved in the test's temporary folder, so test runs side by side do not
    // overwrite one another.
    EXPECT_TRUE(ShotSaved(dialog->grab().toImage(), folder.Path(QStringLiteral("gear_dialog.png"))));
    // Rows and columns do not overlap one another.
    const QList<QWidget*> children = dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Only the dialog's direct children that are visible within it are compared. Each pair is
    // checked in both orders.
    for (QWidget* a : children)
        for (QWidget* b : children)
            if (a != b && a->isVisibleTo(dialog.get()) && b->isVisibleTo(dialog.get())) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " / " << b->objectName().toStdString();
            }
}

// --- the capture end to end against the interface simulator ----------------------

class GearCaptureLive : public GearDialog {
protected:
    void TearDown() override
    {
        // The simulator is stopped, and its pseudo-terminal closed, before the base TearDown
        // destroys the windows.
        if (sim) sim->Stop();
        GearDialog::TearDown();
    }
    std::unique_ptr<ObdSimulator> sim;
};

TEST_F(GearCaptureLive, CaptureFillsTheSelectedGearFromAnElm327)
{
    form->ResetIntervalMs = 30;
    form->tInitrpm->setInterval(30);
    sim = std::make_unique<ObdSimulator>(ObdSimulator::Mode::Elm327);
    // Constant values, so the row expected below is 60 km/h at 2400 rpm.
    sim->SetRpm(2400);
    sim->SetSpeed(60);
    ASSERT_TRUE(sim->Start());
    ASSERT_TRUE(ConnectElm327(*form, *sim));

    form->Button30->click();
    dialog->RadioButton3->click();
    ASSERT_TRUE(dialog->Button3->isEnabled());
    dialog->Button3->click();
    // The capture requests start with the next reply: here that of "Visualiser régime".
    form->btRrpm->click();
    ASSERT_TRUE(WaitUntil([this] { return Row(3) == QStringList{"60", "2400"}; }));
    // The capture's own speed requests reached the line, besides the engine speed requests of the
    // rpm view.
    EXPECT_GE(sim->CommandCount("010d"), 1);

    // A new reading at the next pair.
    sim->SetSpeed(90);
    sim->SetRpm(3600);
    ASSERT_TRUE(WaitUntil([this] { return Row(3) == QStringList{"90", "3600"}; }));
    dialog->Button3->click();
    EXPECT_FALSE(form->GearCaptureOn);
    form->btSrpm->click();
    dialog->Button1->click();
    // 90 × 1000 / 3600 = 25. Only gear 3 was captured, so the other rows stay "0" and are skipped.
    EXPECT_EQ(form->edRv3->text(), QStringLiteral("25"));
    for (int g : {1, 2, 4, 5, 6}) EXPECT_EQ(Row(g), (QStringList{"0", "0"}));

    // Capture and view off: the requests stop after the reply in flight.
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) {
            vcl::TApplication::ProcessMessages();
            QThread::msleep(1);
        }
    };
    // The first pass lets the reply in flight finish. The second pass must then add no byte to
    // what the simulator received.
    settle();
    const QByteArray sent = sim->Received();
    settle();
    EXPECT_EQ(sim->Received(), sent);
    form->Button8Click(form->Button8);
}

} // namespace
