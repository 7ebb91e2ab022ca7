// The term plot and the constant labels on the "Verif. Constantes" page.
#include <gtest/gtest.h>

#include "app/main1.h"
#include "curves/curve_store.h"
#include "curves/roadload.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/screenshot.h"

// The temporary folder and the scripted dialogs are members, so they exist before SetUp creates
// the form. The form is declared last, so it is destroyed first, while both are still in place.
class ConstantsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
    }
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

// Before any computation the constant labels read zero and the read-out shows its placeholder. The
// plot and its scale strip have the same 513×177 and 57×177 sizes that the term-scale tests draw
// into.
TEST_F(ConstantsPage, FormCaptions)
{
    EXPECT_EQ(form->lbK1->text(), "= 0 W/(km/h)^3");
    EXPECT_EQ(form->lbK2->text(), "= 0 W/km.h");
    EXPECT_EQ(form->lbK3->text(), QString::fromUtf8("= 0 W/km².h^3"));
    EXPECT_EQ(form->lbSAE->text(), "1");
    EXPECT_EQ(form->lbUnit1->text(), "kW");
    EXPECT_EQ(form->lbXY1->text(), "Vitesse : 0 km/h ; Puissance/Energie : 0 kW/kJ");
    EXPECT_EQ(form->imp->Picture().size(), QSize(513, 177));
    EXPECT_EQ(form->impy->Picture().size(), QSize(57, 177));
    EXPECT_TRUE(form->cb2->isChecked());
    EXPECT_FALSE(form->cb2->isVisibleTo(form.get()));
}

TEST_F(ConstantsPage, MouseBeforeAnyTermIsChosenChangesNothing)
{
    const QImage before = form->imp->Picture();
    // The handler is called directly with a position. It fills the raw coordinate labels, but with
    // no term checked it leaves the read-out and the picture as they were.
    form->impMouseMove(form->imp, 0, 256, 40);
    EXPECT_EQ(form->lbXY1->text(), "Vitesse : 0 km/h ; Puissance/Energie : 0 kW/kJ");
    EXPECT_EQ(form->lbx1->text(), "256");
    EXPECT_EQ(form->lby1->text(), "40");
    EXPECT_EQ(form->imp->Picture(), before);
}

TEST_F(ConstantsPage, ClickDrawsAndMouseReadsOut)
{
    // The constants must be computed before a term is clicked, because the scale is built from
    // them.
    form->ComputeRoadLoadConstants();
    form->rbAero->click();
    EXPECT_EQ(form->lbUnit1->text(), "kW");
    EXPECT_EQ(form->imp->Picture().pixelColor(1, 176), QColor(Qt::black));
    EXPECT_EQ(form->impy->Picture().pixelColor(56, 100), QColor(Qt::black));
    // The click itself does not refresh the read-out.
    EXPECT_EQ(form->lbXY1->text(), "Vitesse : 0 km/h ; Puissance/Energie : 0 kW/kJ");
    // At x = 256 of a plot 513 wide with a top speed of 100, the read-out gives 49 km/h, the same
    // as the scale-level test.
    form->imp->OnMouseMove(256, 10);
    EXPECT_EQ(form->lbXY1->text(), "Vitesse : 49km/h ; P/En : 0kW");

    form->rbEc->click();
    EXPECT_EQ(form->lbUnit1->text(), "kJ");
    form->imp->OnMouseMove(512, 10);
    // At the right edge the kinetic term for the default mass reads 384 kJ, and the unit label has
    // followed the term.
    EXPECT_EQ(form->lbXY1->text(), "Vitesse : 99km/h ; P/En : 384kJ");
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    vcl::SetTabVisible(form->pagectrl, form->tsK, true);
    form->pagectrl->setCurrentWidget(form->tsK);
    EXPECT_TRUE(ShotSaved(form->grab().toImage(), folder.Path(QStringLiteral("term_plot.png"))));
}

// The scale's figures show whole on its strip, the first one, at the strip's
// top edge, included: for each term, and for a top speed that makes them long.
TEST_F(ConstantsPage, EveryFigureOfTheScaleShowsWhole)
{
    form->ComputeRoadLoadConstants();
    struct Case {
        QRadioButton* term;
        const char* vmax;
        const char* top;   // the term at the top speed, in kW or kJ
    };
    // Each top figure is the term at the top speed in tenths. Drag reads 7,9, about 7957 W. The
    // kinetic term grows with the square of speed, so at 400 km/h it is 16 × 385,8 = 6172,8.
    const Case cases[] = {{form->rbAero, "100", "7,9"}, {form->rbFrot, "100", "4"}, {form->rbEc, "100", "385,8"},
                          {form->rbEc, "400", "6172,8"}};
    const QRect strip = form->impy->Picture().rect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term->objectName().toStdString() + " " + c.vmax);
        std::vector<std::pair<QRect, QString>> figures;
        // The hook records the box and text of each figure the strip's canvas writes, so each box
        // can be checked against the strip's rectangle.
        form->impy->Canvas().OnTextOut = [&](const QRect& box, const QString& text) { figures.push_back({box, text}); };
        form->edPVmax->setText(QString::fromLatin1(c.vmax));
        c.term->click();
        ASSERT_EQ(figures.size(), 6u);
        EXPECT_EQ(figures[0].second, QString::fromLatin1(c.top));
        for (const auto& [box, text] : figures)
            EXPECT_TRUE(strip.contains(box)) << text.toStdString() << " at " << box.x() << "," << box.y();
        // The first figure stands beside its tick, at the top row.
        EXPECT_EQ(figures[0].first.top(), 0);
    }
    // The hook captures the loop's local vector by reference, so it is removed before that vector
    // goes out of scope.
    form->impy->Canvas().OnTextOut = nullptr;
}

TEST_F(ConstantsPage, ZeroRollingCoefficientStopsTheFrictionPlot)
{
    form->edF->setText("0");
    form->ComputeRoadLoadConstants();
    const QImage before = form->imp->Picture();
    // With no term checked, the click handler draws nothing and does not raise, even with a zero
    // rolling coefficient.
    EXPECT_NO_THROW(form->rbAeroClick(form->rbFrot));  // nothing checked yet: no term to draw
    form->rbFrot->setChecked(true);
    // Once friction is checked, the zero coefficient makes the scale raise EMathError before
    // anything is drawn, so the picture stays as it was.
    EXPECT_THROW(form->rbAeroClick(form->rbFrot), vcl::EMathError);
    EXPECT_EQ(form->imp->Picture(), before);
}

TEST_F(ConstantsPage, PowerAtSampleReadsTheRunTableAndTheEdits)
{
    form->ComputeRoadLoadConstants();
    form->RunTable[5].Rpm = 3000;
    form->RunTable[5].RpmRate = 300;
    // With sample 5 at 3000 rpm rising by 300, the result is about 115.8. Zeroing both inertia
    // edits leaves about 115.2, so the inertia part adds about 0.6 here.
    const float p = form->PowerAtSample(5, 30);
    EXPECT_NEAR(p, 115.8, 0.3);
    // Inertia edits are read at each call, without a new selection.
    form->edInertieT->setText("0");
    form->edInertieR->setText("0");
    const float roadOnly = form->PowerAtSample(5, 30);
    EXPECT_NEAR(roadOnly, 115.2, 0.3);
    EXPECT_LT(roadOnly, p);
    form->edCirc->setText("0");
    form->edInertieR->setText("15");
    // A zero in edCirc with a non-zero wheel inertia makes the call raise EMathError.
    EXPECT_THROW(form->PowerAtSample(5, 30), vcl::EMathError);
}
