// The vehicle tab and the converter: captions fit their controls, controls fit
// their containers, and every edit is named for assistive tools.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabBar>

#include "app/main1.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "vehicle/bvget.h"
#include "support/screenshot.h"

namespace {

// Walks every descendant visible under root. Labels and buttons must be at least as wide as their
// size hint, each line edit must carry an accessible name, and a widget placed directly in a group
// box or in root must lie inside its parent's rectangle.
void CheckFits(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !w->parentWidget()) continue;
        const std::string name = w->objectName().toStdString();
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            // Buttons owned by a tab bar, such as its scroll arrows, are sized by the bar itself
            // and skipped.
            if (qobject_cast<QAbstractButton*>(w) && w->parentWidget()->inherits("QTabBar")) continue;
            EXPECT_LE(w->sizeHint().width(), w->width()) << name << " is clipped";
        }
        if (qobject_cast<QLineEdit*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
        }
        if (w->parentWidget()->inherits("QGroupBox") || w->parentWidget() == root) {
            // rect() starts at 0,0 and geometry() is in the parent's coordinates, so both
            // rectangles share one frame.
            const QRect inner = w->parentWidget()->rect();
            EXPECT_TRUE(inner.contains(w->geometry())) << name << " leaves its container";
        }
    }
}

} // namespace

TEST(VehicleLayout, NothingClippedAndEditsNamed)
{
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    TForm1 form;
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    // The constants page is hidden until a vehicle is selected; it is shown here so its controls
    // are checked too.
    vcl::SetTabVisible(form.pagectrl, form.tsK, true);
    const QWidget* pages[] = {form.TabSheet5, form.TabSheet6, form.TabSheet7, form.tsK, form.TabSheet4};
    int i = 0;
    for (const QWidget* p : pages) {
        // The pages are held as const pointers, while setCurrentWidget needs a non-const one.
        form.pagectrl->setCurrentWidget(const_cast<QWidget*>(p));
        EXPECT_TRUE(ShotSaved(form.grab().toImage(), folder.Path(QStringLiteral("vehicle_tab_%1.png").arg(i++))));
    }
    CheckFits(form.TabSheet2);
    CheckFits(form.GroupBox10);
    // Every page of the editor fits the inner page control.
    for (const QWidget* p : pages)
        for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(p)) {
                EXPECT_TRUE(p->rect().contains(w->geometry()))
                    << w->objectName().toStdString() << " in " << p->width() << "x" << p->height() << " at " << w->geometry().bottom();
            }
    // Every page caption shows at once, without scrolling the tab bar.
    form.pagectrl->tabBar()->setUsesScrollButtons(false);
    EXPECT_LE(form.pagectrl->tabBar()->sizeHint().width(), form.pagectrl->width());
    EXPECT_EQ(form.pagectrl->count(), 5);
    EXPECT_EQ(form.pagectrl->tabText(0), "Transmission/liaison au sol");
    EXPECT_EQ(form.pagectrl->tabText(3), "Verif. Constantes");
    EXPECT_TRUE(form.CheckBox2->isChecked());
    EXPECT_TRUE(form.rbRTess->isChecked());
    EXPECT_TRUE(form.rbRTMAF->isChecked());
    EXPECT_TRUE(form.rbRTCLV->isChecked());
    EXPECT_FALSE(form.rbAero->isChecked() || form.rbFrot->isChecked() || form.rbEc->isChecked());
    EXPECT_FALSE(form.edRTmolD->isVisibleTo(&form));
    EXPECT_FALSE(form.edPerim->isVisibleTo(&form));
}

TEST(VehicleLayout, GearDialogNothingClippedAndEditsNamed)
{
    // The gear dialog is checked alone, with no main window behind it.
    TForm2 dialog;
    dialog.show();
    CheckFits(&dialog);
}
