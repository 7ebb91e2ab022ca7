// Gear table, tyre size and unit converter on the window.
#include <gtest/gtest.h>

#include "app/main1.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "vehicle/vehicle_helpers.h"

// Each test gets a fresh window, built in SetUp after the folder and scripted dialogs exist.
// Members are destroyed in reverse order, so the window goes before the folder and dialogs it may
// still use.
class HelpersOnForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
    }
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(HelpersOnForm, GearFailureKeepsEarlierGearsAndSkipsLaterOnes)
{
    TForm1& f = *form;
    f.edRcc->setText("4");
    f.edR1->setText("3,5");
    f.edR2->setText("abc");
    f.edR3->setText("1");
    // Gears are completed in order: the first gets its speed, the second's unreadable ratio
    // raises, and the third is never reached, so its speed stays 0.
    EXPECT_THROW(f.Button2Click(f.Button2), vcl::EConvertError);
    EXPECT_EQ(f.edRv1->text(), "7,77");
    EXPECT_EQ(f.edRv2->text(), "0");
    EXPECT_EQ(f.edRv3->text(), "0");
}

TEST_F(HelpersOnForm, ZeroFinalDriveRaisesTheFloatingPointError)
{
    TForm1& f = *form;
    f.edRcc->setText("0");
    f.edR1->setText("3,5");
    // A zero final drive makes the first gear's speed a division by zero; the window lets it
    // escape as EZeroDivide and writes no speed.
    EXPECT_THROW(f.Button2Click(f.Button2), vcl::EZeroDivide);
    EXPECT_EQ(f.edRv1->text(), "0");
}

TEST_F(HelpersOnForm, TyreChangeRewritesCircumferenceAndEverySpeed)
{
    TForm1& f = *form;
    f.edRcc->setText("4");
    f.edR1->setText("3,5");
    f.edRv2->setText("12,5");  // typed speed of a gear without ratio
    f.edJante->setText("15");
    // Worked: the 15-inch rim is 15 * 2.54 = 38.1 cm. Two 60 % sidewalls of 185 mm add 22.2 cm,
    // making 60.3 cm. Times pi and 0.01 that gives about 1.894 m.
    EXPECT_EQ(f.edCirc->text(), vcl::FloatToStr((15 * 2.54L + 22.2L) * 3.14159265358979323846L * 0.01L));
    EXPECT_TRUE(f.edCirc->text().startsWith("1,89"));
    EXPECT_EQ(f.edRv2->text(), "0");
    // The expected speed comes from the same helper fed the new circumference, so the test follows
    // its truncation without hard-coding a figure.
    EXPECT_EQ(f.edRv1->text(), CompleteGear({"3,5", "0"}, f.edCirc->text(), "4").speed);
    EXPECT_NE(f.edRv1->text(), "0");
    // Aspect and width fire it as well.
    f.edRv2->setText("12,5");
    f.edAspect->setText("55");
    EXPECT_EQ(f.edRv2->text(), "0");
    const QString circ = f.edCirc->text();
    f.edLargeur->setText("205");
    EXPECT_NE(f.edCirc->text(), circ);
    // The circumference edit is disabled: it is only ever computed from the tyre size.
    EXPECT_FALSE(f.edCirc->isEnabled());
}

TEST_F(HelpersOnForm, DisplacementEditsMirrorEachOther)
{
    TForm1& f = *form;
    f.edRTcyl->setText("1598");
    EXPECT_EQ(f.edCyl->text(), "1598");
    f.edCyl->setText("1997");
    EXPECT_EQ(f.edRTcyl->text(), "1997");
}

TEST_F(HelpersOnForm, ConverterButtonsPickTheirFactor)
{
    TForm1& f = *form;
    EXPECT_EQ(f.edConvF->text(), "0");
    EXPECT_EQ(f.edConvT->text(), "0");
    f.edConvF->setText("100");
    const std::pair<QPushButton*, const char*> cases[] = {
        {f.cv2kw, "73,54"}, {f.kw2cv, "135,96"}, {f.lbft2nm, "135,58"},
        {f.nm2lbft, "73,75"}, {f.mkg2nm, "980"},  {f.nm2mkg, "10,2"},
    };
    for (const auto& c : cases) {
        c.first->click();
        EXPECT_EQ(f.edConvT->text(), c.second) << c.first->objectName().toStdString();
    }
    EXPECT_EQ(f.cv2kw->text(), QString::fromUtf8("CV,PS (métrique) => kW"));
    EXPECT_EQ(f.GroupBox10->title(), "Outils de conversion :");
    // Below the tabs, inside the window, above the status bar.
    EXPECT_GE(f.GroupBox10->y(), f.PageControl1->geometry().bottom());
    EXPECT_LE(f.GroupBox10->geometry().bottom(), f.StatusBar->y());
}
