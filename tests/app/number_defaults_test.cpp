// The numbers the windows show at start, on a machine whose numbers use a
// point: none written with a comma, and the form's own defaults read back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <memory>

#include "app/main1.h"
#include "curves/roadload.h"
#include "diagnostics/graphealt.h"
#include "diagram/anim.h"
#include "platform/forms.h"
#include "support/locale_guard.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "vehicle/bvget.h"

namespace {

// Every text a control of the window shows: edits (hidden ones too), labels,
// captions, group titles and list items, each with the control's name.
QStringList ShownTexts(QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QStringList texts;
        if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->text();
        else if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        for (const QString& t : texts) out << w->objectName() + QStringLiteral(": ") + t;
    }
    return out;
}

class NumberDefaults : public ::testing::Test {
protected:
    ScopedDecimalSeparator point{QLatin1Char('.')};
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(NumberDefaults, NoWindowShowsACommaDecimal)
{
    auto form1 = std::make_unique<TForm1>();
    auto form2 = std::make_unique<TForm2>();
    auto form3 = std::make_unique<TForm3>();
    auto form4 = std::make_unique<TForm4>(form1->Diagram);
    const QRegularExpression commaDecimal(QStringLiteral("\\d,\\d"));
    int shown = 0;
    for (QWidget* window : std::initializer_list<QWidget*>{form1.get(), form2.get(), form3.get(), form4.get()}) {
        for (const QString& text : ShownTexts(window)) {
            ++shown;
            EXPECT_FALSE(text.contains(commaDecimal)) << window->objectName().toStdString() << " " << text.toStdString();
        }
    }
    EXPECT_GT(shown, 300);
    // The defaults that hold decimals, written with the point.
    EXPECT_EQ(form1->edSCX->text(), QStringLiteral("0.63"));
    EXPECT_EQ(form1->edF->text(), QStringLiteral("0.015"));
    EXPECT_EQ(form1->edInertieT->text(), QStringLiteral("0.16"));
    EXPECT_EQ(form1->edCirc->text(), QStringLiteral("1.8144"));
    EXPECT_EQ(form1->Edit13->text(), QStringLiteral("7.5"));
}

TEST_F(NumberDefaults, TheFormsOwnVehicleIsSelectedAndItsScaleApplied)
{
    auto form = std::make_unique<TForm1>();
    auto race = std::make_unique<TForm4>(form->Diagram);
    // "(Re)Charger un Véhicule" on the form's defaults reads every one of them.
    form->edVehName->setText(QStringLiteral("Défaut"));
    form->btVehSelec->click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(vcl::TabVisible(form->PageControl1, form->tsPuissance));
    EXPECT_FLOAT_EQ(form->RoadLoadConstants.f, 0.015f);
    EXPECT_FLOAT_EQ(form->RoadLoadConstants.SCx, 0.63f);
    // The diagram's fixed scale reads its highest acceleration.
    form->cbAE->setChecked(false);
    form->Button35->click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(form->Chart1->LeftAxis().Maximum(), 7.5);
}
