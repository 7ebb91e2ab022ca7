// The diagnostics tab as built: captions fit, controls stay inside their
// groups and the tab, edits are named, hidden controls stay hidden.
#include <QAbstractButton>

#include "diag_fixture.h"

namespace {

// Adds nothing to the DiagWindow fixture; it only names the suite. Each TEST_F below builds its
// own fixture, so text set in one test does not reach the other.
class DiagLayout : public DiagWindow {};

TEST_F(DiagLayout, NothingClippedAndEditsNamed)
{
    // The form is shown and the diagnostics page selected before anything is measured, so the
    // widgets have their laid-out sizes when widths are compared.
    form->show();
    form->PageControl1->setCurrentWidget(form->tsDiag);
    // The longest values still fit their labels: 15 digits for the real-valued
    // items, steps of 0,78125 for the trim, a whole number for the others.
    const auto labels = form->PidLabelControls();
    for (int i = 0; i < 16; ++i) {
        // Items 0 and 12 to 15 take the 15-digit real value, item 2 the trim, and every other item
        // -65535. For example, i = 13 is real, i = 2 gets " : -99,21875" and i = 5 gets " :
        // -65535".
        const bool real = i == 0 || i >= 12;
        const QString longest = labels[i]->text() + (real ? QStringLiteral(" : 655,349975585938")
                                                          : i == 2 ? QStringLiteral(" : -99,21875") : QStringLiteral(" : -65535"));
        // The caption plus its longest suffix, measured in the label's own font, must fit the
        // label's current width; the index is streamed so a failure names the item.
        EXPECT_LE(labels[i]->fontMetrics().horizontalAdvance(longest), labels[i]->width()) << i;
    }
    // The widest entry of the item list must fit its viewport without scrolling sideways.
    EXPECT_LE(form->clbPid->sizeHintForColumn(0), form->clbPid->viewport()->width());
    // The live read-outs at their longest: a consumption of 15 digits, per hour
    // and per 100 km alike.
    const struct {
        QLabel* label;
        const char* longest;
    } readOuts[] = {
        {form->lbCh, "12,3400001525879"},   {form->lbC100, "12,3400001525879"},
        {form->lbAcc, "-2,22222232818604m/s²"}, {form->lbMaxAcc, "-2,22222232818604m/s²"},
        {form->lbCouple, "1234,567"},       {form->lbPowa, "1234,567"},
        {form->lbPerfT, "65,400s"},          {form->lbPerfV, "100km/h"},
    };
    for (const auto& r : readOuts) {
        // The label keeps this longest text for the rest of the test, so the sweep below measures
        // it at its widest too.
        r.label->setText(QString::fromUtf8(r.longest));
        EXPECT_LE(r.label->sizeHint().width(), r.label->width()) << r.label->objectName().toStdString();
    }
    // Setting VARLIM_GRAB to a file path saves a picture of the form there; when it is unset or
    // empty, nothing is written.
    if (!qEnvironmentVariableIsEmpty("VARLIM_GRAB")) form->grab().save(qEnvironmentVariable("VARLIM_GRAB"));
    QWidget* root = form->tsDiag;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Controls hidden relative to the tab are skipped, which keeps the four hidden controls
        // checked further down out of the fit and containment checks.
        if (!w->isVisibleTo(root) || !w->parentWidget()) continue;
        const std::string name = w->objectName().toStdString();
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_LE(w->sizeHint().width(), w->width()) << name << " is clipped";
        }
        if (qobject_cast<QLineEdit*>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
        }
        // Containment is only checked for direct children of a group box or of the tab. A child's
        // geometry is in its parent's coordinates and the parent's rect starts at 0,0, so the two
        // compare directly.
        if (w->parentWidget()->inherits("QGroupBox") || w->parentWidget() == root) {
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name << " leaves its container";
        }
    }
    // Groups do not overlap one another.
    const QList<QGroupBox*> groups = root->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    // Each pair of groups is tested once (j > i), and all of them share the tab's coordinates.
    for (int i = 0; i < groups.size(); ++i)
        for (int j = i + 1; j < groups.size(); ++j) {
            EXPECT_FALSE(groups[i]->geometry().intersects(groups[j]->geometry()))
                << groups[i]->objectName().toStdString() << " / " << groups[j]->objectName().toStdString();
        }
    // These four must be hidden relative to the whole form, not just the tab.
    for (QWidget* hidden : {static_cast<QWidget*>(form->Memo6), static_cast<QWidget*>(form->Button6),
                            static_cast<QWidget*>(form->lbdist), static_cast<QWidget*>(form->cbdebugm)})
        EXPECT_FALSE(hidden->isVisibleTo(form.get())) << hidden->objectName().toStdString();
    // The memo still holds only its own name as its single line.
    EXPECT_EQ(form->Memo6->Lines(), QStringList{QStringLiteral("Memo6")});
    // The engine-speed alert lies on the acquisition tab, clear of its group.
    EXPECT_EQ(form->cbShift->parentWidget(), form->TabSheet3);
    // Both alert controls are compared with every other visible direct child of the acquisition
    // tab; siblings share their parent's coordinates.
    for (QWidget* alert : {static_cast<QWidget*>(form->cbShift), static_cast<QWidget*>(form->Edit2)}) {
        for (QWidget* other : form->TabSheet3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == form->cbShift || other == form->Edit2 || !other->isVisibleTo(form->TabSheet3)) continue;
            EXPECT_FALSE(alert->geometry().intersects(other->geometry()))
                << alert->objectName().toStdString() << " / " << other->objectName().toStdString();
        }
    }
    EXPECT_LE(form->cbShift->sizeHint().width(), form->cbShift->width());
}

// Reads the form as built without showing it. Timer, captions and edits must hold their initial
// values here, before any mode is switched on.
TEST_F(DiagLayout, FormDefaults)
{
    EXPECT_EQ(form->btVisDiag->text(), QStringLiteral("Activer visualisation"));
    EXPECT_EQ(form->edSaveLogDiag->text(), QStringLiteral("logdiag1.log"));
    EXPECT_FALSE(form->cbLogDiag->isChecked());
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("6000"));
    EXPECT_EQ(form->lbC100->text(), QStringLiteral("oo"));
    EXPECT_EQ(form->lbAcc->text(), QStringLiteral("0m/s²"));
    EXPECT_TRUE(form->rb0100->isChecked());
    EXPECT_TRUE(form->cbBeep->isChecked());
    EXPECT_EQ(form->edDe->text(), QStringLiteral("80"));
    EXPECT_EQ(form->edA->text(), QStringLiteral("120"));
    EXPECT_EQ(form->edM->text(), QStringLiteral("1000"));
    EXPECT_EQ(form->edMA->text(), QStringLiteral("50"));
    EXPECT_EQ(form->Button18->text(), QStringLiteral("Démarrer"));
    EXPECT_EQ(form->lbPerfT->text(), QStringLiteral("0s"));
    EXPECT_EQ(form->lbPerfV->text(), QStringLiteral("0km/h"));
    EXPECT_EQ(form->edGPatm->text(), QStringLiteral("1070"));
    EXPECT_EQ(form->Edit6->text(), QStringLiteral("1200"));
    EXPECT_FALSE(form->cbBarAlert->isChecked());
    EXPECT_EQ(form->accTimer->interval(), 1000);
    EXPECT_FALSE(form->accTimer->Enabled());
    EXPECT_EQ(form->gbBoostGraph->title(), QStringLiteral("Graphe alternatif en fonction du temps : Régime surpression"));
}

} // namespace
