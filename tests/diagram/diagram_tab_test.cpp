// The diagram tab as the user drives it: data buttons, value files, "Calculer",
// chart, scale, overtaking time and the memorised curve.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QMouseEvent>
#include <QValueAxis>
#include <algorithm>

#include "app/main1.h"
#include "curves/curve_store.h"
#include "curves/roadload.h"
#include "diagram/anim.h"
#include "diagram/diagram_calc.h"
#include "platform/canvas.h"
#include "support/curve_store_fixture.h"
#include "support/graduation_probe.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/click.h"
#include "support/screenshot.h"

namespace {

class DiagramTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        race = std::make_unique<TForm4>(form->Diagram);
        // These constants fix every worked figure below: a loss fraction of 0.1 leaves 9000 W of
        // 10 kW, and f gives the 0.147 m/s² term (0.015 × 9.81); each test starts from a fresh
        // form and race window with these values.
        form->RoadLoadConstants.rho = 1.2f;
        form->RoadLoadConstants.SCx = 0.6f;
        form->RoadLoadConstants.m = 1000;
        form->RoadLoadConstants.f = 0.015f;
        form->RoadLoadConstants.LossFraction = 0.1f;
    }
    void TearDown() override
    {
        // The race window goes first, the reverse of construction order, because it was built from
        // form->Diagram and must not outlive the form.
        race.reset();
        form.reset();
    }
    // Joins the memo's lines and drops one final line break before splitting, so "1000\n2000\n"
    // gives {"1000", "2000"} without a trailing empty entry. An empty memo gives an empty list,
    // but a memo holding one blank line still gives {""}.
    static QStringList Lines(const vcl::TMemo* m)
    {
        QString t = m->Lines().join('\n');
        if (t.endsWith('\n')) t.chop(1);
        return t.isEmpty() && m->Lines().isEmpty() ? QStringList() : t.split('\n');
    }
    // The worked example: 1000 ... 6000 rpm by 500, kW, three gears.
    void FillWorkedExample()
    {
        // Power in kW for each of the 11 rows from 1000 to 6000 rpm; each row is typed into the
        // two edits and added with "Ajouter valeur", just as a user would.
        const int kw[] = {10, 15, 20, 27, 34, 40, 45, 48, 50, 30, 15};
        for (int i = 0; i < 11; ++i) {
            form->edDReg->setText(QString::number(1000 + 500 * i));
            form->edDPow->setText(QString::number(kw[i]));
            form->Button24->click();
        }
        // The unit is chosen after the rows are in, because the memos hold bare numbers. The gear
        // texts use a decimal comma, and "0" marks gears 4 to 6 as absent.
        form->rbDKW->setChecked(true);
        const char* gears[] = {"8", "14", "40,3", "0", "0", "0"};
        for (int g = 0; g < 6; ++g) form->DiagramGearEdits()[g]->setText(gears[g]);
    }
    // The worked example computed, its tab shown and its chart drawn.
    void ShowWorkedExampleChart()
    {
        // Order matters here: compute, make the tab current and visible, show, process events,
        // then refresh, so the chart has a real size before anything reads its zoom or
        // graduations.
        FillWorkedExample();
        form->Button28->click();
        form->PageControl1->setCurrentWidget(form->TabSheet9);
        vcl::SetTabVisible(form->PageControl1, form->TabSheet9, true);
        form->show();
        QApplication::processEvents();
        form->Chart1->Refresh();
    }
    // The temporary folder holds the value files. The scripted dialogs serve queued open answers
    // and record each open request and message instead of showing it.
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm4> race;
};

// Pins the tab's initial state: button captions, default checks and edits, hidden panels, and the
// nine chart series with their titles, colours, widths and axes.
TEST_F(DiagramTab, ControlsAndChartAsTheFormHasThem)
{
    EXPECT_EQ(form->Button24->text(), "Ajouter valeur");
    EXPECT_EQ(form->Button25->text(), "Source fichier");
    EXPECT_EQ(form->Button29->text(), QString::fromUtf8("Source mémoire"));
    EXPECT_EQ(form->Button27->text(), "Tout effacer");
    EXPECT_EQ(form->Button26->text(), "Supprimer valeur");
    EXPECT_EQ(form->Button28->text(), "Calculer");
    EXPECT_TRUE(form->Button28->font().bold());
    EXPECT_TRUE(form->rbDCV->isChecked());
    EXPECT_TRUE(form->rbDms->isChecked());
    EXPECT_FALSE(form->cbMax->isChecked());
    EXPECT_TRUE(form->CheckBox3->isChecked());
    EXPECT_EQ(form->Edit9->text(), "30");
    EXPECT_TRUE(form->GroupBox27->isHidden());
    EXPECT_TRUE(form->cbAE->isChecked());
    EXPECT_EQ(form->Edit13->text(), "7,5");
    EXPECT_TRUE(form->GroupBox24->isHidden());
    EXPECT_TRUE(form->cbDpneu->isChecked());
    EXPECT_FALSE(form->CheckBox4->isEnabled());
    EXPECT_FALSE(form->Button37->isEnabled());
    EXPECT_FALSE(form->Button38->isEnabled());
    EXPECT_EQ(form->lbResRepr->text(), "0s");
    EXPECT_EQ(form->Edit5->text(), "80");
    EXPECT_EQ(form->Edit7->text(), "120");
    EXPECT_EQ(form->Edit8->text(), "3");
    EXPECT_TRUE(form->meDRes->isReadOnly());
    EXPECT_EQ(form->meReg->lineWrapMode(), QPlainTextEdit::NoWrap);

    EXPECT_EQ(form->Chart1->objectName(), "Chart1");
    EXPECT_EQ(form->Chart1->SeriesCount(), 9);
    const char* titles[] = {"1ère", "2nde", "3è", "4è", "5è", "6è", "Opti", "Max", ""};
    // Colours are written as BGR integers and compared after ColorFromBgr converts them.
    const unsigned colors[] = {255, 8421631, 0xFF0000, 16744448, 0x008000, 0x00FF00, 255, 0, 0x00FFFF};
    vcl::TChartSeries* series[] = {form->Series1, form->Series2, form->Series3, form->Series4, form->Series5,
                                   form->Series6, form->Series7, form->Series8, form->Series9};
    for (int s = 0; s < 9; ++s) {
        EXPECT_EQ(form->Chart1->Series(s), series[s]);
        EXPECT_EQ(series[s]->Title(), QString::fromUtf8(titles[s]));
        EXPECT_EQ(series[s]->Color(), vcl::ColorFromBgr(colors[s])) << s;
        // Width 2 for the six gear curves and "Max" (index 7), and width 1 for "Opti" and the
        // unnamed last series.
        EXPECT_EQ(series[s]->LineWidth(), s < 6 || s == 7 ? 2 : 1) << s;
    }
    EXPECT_EQ(form->Series7->PenStyle(), Qt::DashDotDotLine);
    EXPECT_FALSE(form->Series9->Active());
    EXPECT_EQ(form->Series9->SeriesKind(), vcl::TChartSeries::Kind::Line);
    for (int s = 0; s < 9; ++s) EXPECT_TRUE(series[s]->KeepXAscending()) << s;
    EXPECT_EQ(form->Chart1->BottomAxis().Title(), "Vitesse (km/h)");
    EXPECT_EQ(form->Chart1->BottomAxis().Increment(), 10);
    EXPECT_EQ(form->Chart1->LeftAxis().Title(), QString::fromUtf8("Accélération (m/s² ou km/h/s)"));
    EXPECT_TRUE(form->Chart1->LegendVisible());
    // The unit buttons and the scale panel stand on the chart.
    EXPECT_EQ(form->rbDms->parentWidget(), form->Chart1);
    EXPECT_EQ(form->GroupBox27->parentWidget(), form->Chart1);
}

TEST_F(DiagramTab, AddDeleteAndClearPoints)
{
    form->edDReg->setText("1000");
    form->edDPow->setText("50");
    form->Button24->click();
    form->edDReg->setText("2000");
    form->edDPow->setText("6O");   // added as typed, no check
    form->Button24->click();
    EXPECT_EQ(Lines(form->meReg), (QStringList{"1000", "2000"}));
    EXPECT_EQ(Lines(form->mePow), (QStringList{"50", "6O"}));
    // After lines typed with a final line break, the point goes right below them.
    form->meReg->setPlainText("1000\n2000\n");
    form->edDReg->setText("3000");
    form->Button24->click();
    EXPECT_EQ(form->meReg->Lines(), (QStringList{"1000", "2000", "3000"}));

    // Each memo loses its own last line; an empty memo stays empty.
    form->meReg->setPlainText("1000\n2000\n3000\n");
    form->mePow->setPlainText("50\n");
    // Both memos end with a line break, yet exactly one line goes from each, so the trailing break
    // does not count as a line.
    form->Button26->click();
    EXPECT_EQ(Lines(form->meReg), (QStringList{"1000", "2000"}));
    EXPECT_TRUE(Lines(form->mePow).isEmpty());
    form->Button26->click();
    EXPECT_EQ(Lines(form->meReg), (QStringList{"1000"}));
    EXPECT_TRUE(Lines(form->mePow).isEmpty());

    form->Button27->click();
    EXPECT_TRUE(form->meReg->Lines().isEmpty());
    EXPECT_TRUE(form->mePow->Lines().isEmpty());
}

TEST_F(DiagramTab, SourceFileReadsEngineSpeedAndValue)
{
    // A curve export (speed;cv;Nm), decimal points, blank separators, Windows line ends.
    folder.Write("courbe.csv", "1000;50.5;361\r\n2000 88,4\r\n3000 ; 99\r\n4000\r\n\r\n5000;120;172;x\r\n");
    // The stale "old" line must be replaced, not appended to.
    form->meReg->setPlainText("old\n");
    dialogs.openAnswers.push_back(folder.Path("courbe.csv"));
    form->Button25->click();
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    // The dialog's requested file name and its filter string are both checked exactly, in the
    // pipe-separated description|pattern form.
    EXPECT_EQ(dialogs.openRequests[0].fileName, "*.csv");
    EXPECT_EQ(dialogs.openRequests[0].filter,
              "Fichier texte (*.txt)|*.txt|Fichier CSV (*.csv)|*.csv|Fichier RPM (*.rpm)|*.rpm|Tous les fichiers (*.*)|*.*");
    // The dialog opens listing CSV files, the entry of the list that names them.
    EXPECT_EQ(dialogs.openRequests[0].filterIndex, 2);
    // Per line: "50.5" comes back as "50,5"; a space separates like ';'; "3000 ; 99" keeps 3000
    // but no value; "4000" alone and the blank line give empty cells; and only the first two
    // fields of "5000;120;172;x" are kept.
    EXPECT_EQ(Lines(form->meReg), (QStringList{"1000", "2000", "3000", "4000", "", "5000"}));
    EXPECT_EQ(Lines(form->mePow), (QStringList{"50,5", "88,4", "", "", "", "120"}));

    // A cancelled dialog leaves both memos empty: they are cleared before it shows.
    form->Button25->click();
    EXPECT_TRUE(form->meReg->Lines().isEmpty());
    EXPECT_TRUE(form->mePow->Lines().isEmpty());
}

TEST_F(DiagramTab, SourceFileOfACurveExportComputes)
{
    folder.Write("export.csv", "1000;13,6;97\r\n2000;34;121\r\n3000;54,4;129\r\n4000;68;122\r\n5000;74,8;107\r\n");
    dialogs.openAnswers.push_back(folder.Path("export.csv"));
    form->Button25->click();
    // Gears 1 and 2 at 10 and 20 km/h per 1000 rpm, and the other four at "0".
    for (int g = 0; g < 6; ++g) form->DiagramGearEdits()[g]->setText(g < 2 ? QString::number(10 * (g + 1)) : "0");
    form->Button28->click();
    // 13,6 cv = 10 kW at 1000 rpm in gear 1: 10 km/h = 2.7778 m/s;
    // a = 9000/1000/2.7778 - 1.2*0.6*2.7778^2*0.5/1000 - 0.147 = 3.0902 m/s².
    ASSERT_EQ(form->Series1->Count(), 5);
    EXPECT_NEAR(form->Series1->XValue(0), 10.0, 1e-4);
    EXPECT_NEAR(form->Series1->YValue(0), 3.0902, 1e-4);
    EXPECT_EQ(Lines(form->meDpas).size(), 2);
}

// Value files nobody here wrote: "Source fichier" takes them line for line,
// and "Calculer" refuses them with a short message that names the file's line.
TEST_F(DiagramTab, HostileValueFilesAreRefusedNamingTheirLine)
{
    // A field of a million nines. The expected message cuts it to 40 characters followed by the
    // ellipsis character U+2026.
    const QByteArray nines(1000000, '9');
    const QString ellipsis(QChar(0x2026));
    const struct {
        QByteArray file;
        QString message;
    } cases[] = {
        {"0;" + nines + "\r\n", QString::fromUtf8("ligne 1 : régime nul ou négatif.")},
        {"1000;50\r\n2000;" + nines + "\r\n",
         QStringLiteral("ligne 2 : '") + QString(40, QLatin1Char('9')) + ellipsis +
             QStringLiteral("' n'est pas une valeur en virgule flottante correcte.")},
        {"-1000;50\r\n-2000;60\r\n-3000;70\r\n", QString::fromUtf8("ligne 1 : régime nul ou négatif.")},
        {"1000;50\r\n2000;60\r\n3000;70\r\n4000;80\r\n-5000;90\r\n", QString::fromUtf8("ligne 5 : régime nul ou négatif.")},
        {"1000;50\r\n2000;60\r\n3000\r\n4000;80\r\n",
         QString::fromUtf8("ligne 3 : '' n'est pas une valeur en virgule flottante correcte.")},
        {"R\xE9gime;Puissance\r\n1000;50\r\n",
         QString::fromUtf8("ligne 1 : 'Régime' n'est pas une valeur en virgule flottante correcte.")},
    };
    // Gear texts are set once and kept for every case. Each case clears the recorded messages,
    // rewrites the same file name and queues it as the dialog's answer.
    for (int g = 0; g < 6; ++g) form->DiagramGearEdits()[g]->setText(g < 2 ? QString::number(10 * (g + 1)) : "0");
    for (const auto& c : cases) {
        dialogs.messages.clear();
        folder.Write("valeurs.csv", c.file);
        dialogs.openAnswers.push_back(folder.Path("valeurs.csv"));
        ClickAsTheUser(form->Button25);
        // Loading must stay silent: the refusal belongs to "Calculer" alone, which must show
        // exactly one error naming the line.
        EXPECT_TRUE(dialogs.messages.empty()) << c.message.toStdString();
        ClickAsTheUser(form->Button28);
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].kind, vcl::MsgKind::Error);
        // No shift speed or top speed below zero reaches the results.
        EXPECT_TRUE(Lines(form->meDpas).isEmpty()) << Lines(form->meDpas).join('|').toStdString();
        // The race window is shared by every case and no case ever computes, so its top speed has
        // to stay at its initial 0 throughout.
        EXPECT_FLOAT_EQ(race->CurrentVmax, 0.0f);
    }
}

// Adds a curve of constant torque made from rpm `from` to `to` to a window's
// store, the common range widened to take it in.
void AddConstantTorqueCurve(TCurveStore& s, double torqueNm = 150, float from = 1000, float to = 1050)
{
    const bool first = s.CurveCount() == 0;
    const RpmRange range{first ? from : std::min(s.CurveRpmMin(), from), first ? to : std::max(s.CurveRpmMax(), to)};
    AddCurve(s, MakeCurve({torqueNm}, {from, to}), range);
}

TEST_F(DiagramTab, SourceMemoryWithoutACurveSaysSoAndEmptiesTheData)
{
    const QString none = QString::fromUtf8("Aucune courbe en mémoire : ajoutez d'abord une courbe dans l'onglet "
                                           "« Détermination puissance ».");
    form->meReg->setPlainText("1\n2");
    form->mePow->setPlainText("5\n6");
    // The handler is called directly with its button as sender. Its memos must end up empty even
    // though they held data beforehand.
    form->Button29Click(form->Button29);
    EXPECT_TRUE(form->meReg->Lines().isEmpty());
    EXPECT_TRUE(form->mePow->Lines().isEmpty());
    // Also with a range left by an add that failed: no curve is read.
    form->meReg->setPlainText("3");
    form->mePow->setPlainText("7");
    // An add carrying only a range, handed to the store; the store still holds no curve, so the
    // same message as before is expected.
    CurveAdd failed;
    failed.range = RpmRange{2200, 6000};
    form->CurveStore.Take(failed);
    form->Button29Click(form->Button29);
    // One message per click, both the same text.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({none, none}));
    EXPECT_TRUE(form->meReg->Lines().isEmpty());
    EXPECT_TRUE(form->mePow->Lines().isEmpty());
    EXPECT_FALSE(form->meReg->isHidden());
    EXPECT_FALSE(form->mePow->isHidden());

    // The overtaking time, which fills empty data from the last curve, says so too.
    form->Button27Click(nullptr);
    dialogs.messages.clear();
    // The handler may end by throwing after its message; only the message and the empty memo
    // matter here.
    try {
        form->Button34Click(form->Button34);
    } catch (const vcl::Exception&) {
    }
    ASSERT_FALSE(dialogs.MessageTexts().isEmpty());
    EXPECT_EQ(dialogs.MessageTexts()[0], none);
    EXPECT_TRUE(form->meReg->Lines().isEmpty());
}

TEST_F(DiagramTab, SourceMemoryTakesTheLastCurveOverItsOwnRange)
{
    // A curve of 150 Nm made from 1000 to 1050 rpm, then one of 100 Nm made
    // from 2000 to 2030 rpm: together they span 1000 to 2030 rpm.
    AddConstantTorqueCurve(form->CurveStore);
    AddConstantTorqueCurve(form->CurveStore, 100, 2000, 2030);
    form->Button29Click(form->Button29);
    // Only the last curve's own range, 2000 to 2030 by 10 rpm, is listed, not the common 1000–2030
    // range.
    EXPECT_EQ(Lines(form->meReg), (QStringList{"2000", "2010", "2020", "2030"}));
    // 100 Nm x 2000 rpm / 7021 = 28.49 cv: 28,4; at 2030 rpm 28.91: 28,9.
    EXPECT_EQ(Lines(form->mePow), (QStringList{"28,4", "28,6", "28,7", "28,9"}));
}

TEST_F(DiagramTab, SourceMemoryTakesTheLastCurveInCvEveryTenRpm)
{
    form->rbDKW->setChecked(true);   // the values are cv whatever the unit
    AddConstantTorqueCurve(form->CurveStore);
    form->Button29->click();
    EXPECT_EQ(Lines(form->meReg), (QStringList{"1000", "1010", "1020", "1030", "1040", "1050"}));
    // 150 Nm x 1000 rpm / 7021 = 21.36 cv, kept to the tenth below: 21,3.
    const QStringList pow = Lines(form->mePow);
    // 1000 to 1050 by 10 rpm gives six rows.
    ASSERT_EQ(pow.size(), 6);
    EXPECT_EQ(pow[0], "21,3");
    EXPECT_EQ(pow[5], "22,4");   // 22.43
    EXPECT_FALSE(form->meReg->isHidden());
    EXPECT_FALSE(form->mePow->isHidden());
}

TEST_F(DiagramTab, OvertakingWithoutDataTakesTheStoredCurve)
{
    // One curve spanning 1000 to 6000 rpm, with the overtaking run from 50 to 60 km/h instead of
    // the default 80 to 120.
    AddConstantTorqueCurve(form->CurveStore, 150, 1000, 6000);
    const char* gears[] = {"10", "20", "30", "0", "0", "0"};
    for (int g = 0; g < 6; ++g) form->DiagramGearEdits()[g]->setText(gears[g]);
    form->Edit5->setText("50");
    form->Edit7->setText("60");
    form->Button34->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // (6000 − 1000) / 10 + 1 = 501 rows, which are also the points of gear 3's curve.
    EXPECT_EQ(Lines(form->meReg).size(), 501);
    EXPECT_EQ(form->Series3->Count(), 501);
    const QString t = form->lbResRepr->text();
    // Only the shape of the result is pinned: seconds, neither the initial "0s" nor a runaway
    // "60s".
    EXPECT_TRUE(t.endsWith("s"));
    EXPECT_NE(t, "0s");
    EXPECT_NE(t, "60s");
}

TEST_F(DiagramTab, CalculerFillsChartResultsAndTopSpeed)
{
    FillWorkedExample();
    form->Button28->click();
    // Gears 1 to 3 get one point per row; gear 4 is "0" and stays empty. "Max" stays empty without
    // cbMax, while "Opti" still gets points.
    EXPECT_EQ(form->Series1->Count(), 11);
    EXPECT_EQ(form->Series3->Count(), 11);
    EXPECT_EQ(form->Series4->Count(), 0);
    EXPECT_TRUE(form->Series1->Active());
    EXPECT_GT(form->Series7->Count(), 0);
    EXPECT_EQ(form->Series8->Count(), 0);
    EXPECT_EQ(Lines(form->meDpas), (QStringList{"1->2 : 44km/h (5500rpm)", "2->3 : 84km/h (6000rpm)", "Vmax : 181km/h (4500rpm)"}));
    EXPECT_EQ(Lines(form->meDRes).first(), QString::fromUtf8("1°: 4,45m/s²"));
    // The results round the top speed to 181 km/h, while the race window receives the unrounded
    // 181.35.
    EXPECT_NEAR(race->CurrentVmax, 181.35f, 1e-3);
    EXPECT_FALSE(form->Button37->isEnabled());

    // With "Max", the gear curves are hidden, the envelope gets 18 points, the results drop to
    // three lines, and both the animation and memorise buttons become enabled.
    form->cbMax->setChecked(true);
    form->Button28->click();
    EXPECT_TRUE(form->Button37->isEnabled());
    EXPECT_TRUE(form->Button38->isEnabled());
    EXPECT_FALSE(form->Series1->Active());
    EXPECT_FALSE(form->Series3->Active());
    EXPECT_EQ(form->Series8->Count(), 18);
    EXPECT_EQ(Lines(form->meDRes).size(), 3);

    // Without "Max" again: the gear curves show, "Max" is empty, the buttons stay enabled.
    form->cbMax->setChecked(false);
    form->Button28->click();
    EXPECT_TRUE(form->Series1->Active());
    EXPECT_EQ(form->Series8->Count(), 0);
    EXPECT_TRUE(form->Button37->isEnabled());

    // The tab is made visible and the form shown so the screenshot saved to the temporary folder
    // has a laid-out chart.
    form->PageControl1->setCurrentWidget(form->TabSheet9);
    vcl::SetTabVisible(form->PageControl1, form->TabSheet9, true);
    form->cbMax->setChecked(true);
    form->Button28->click();
    form->show();
    form->Chart1->Refresh();
    QApplication::processEvents();
    EXPECT_TRUE(ShotSaved(form->grab().toImage(), folder.Path(QStringLiteral("diagram_tab.png"))));
}

TEST_F(DiagramTab, ConversionErrorKeepsWhatWasComputed)
{
    FillWorkedExample();
    form->Button28->click();
    const int before = form->Series1->Count();
    // The fourth row becomes unreadable. The handler is called directly so its EConvertError
    // reaches EXPECT_THROW instead of an event loop.
    form->mePow->setPlainText("10\n15\n20\nabc\n");
    EXPECT_THROW(form->Button28Click(form->Button28), vcl::EConvertError);
    // Gear 3 was emptied and took its first three rows; gear 1 was not reached.
    EXPECT_EQ(form->Series3->Count(), 3);
    EXPECT_EQ(form->Series1->Count(), before);
    // The results from the earlier run stay at three lines.
    EXPECT_EQ(Lines(form->meDpas).size(), 3);
}

TEST_F(DiagramTab, NoGearEmptiesTheChartAndTheResults)
{
    FillWorkedExample();
    form->Button28->click();
    // A sentinel: if Calculer wrote a top speed, 55 would change.
    race->CurrentVmax = 55;
    // With edRv1 at "0", every gear series and both result memos end up empty, while the top speed
    // keeps the sentinel.
    form->edRv1->setText("0");
    form->Button28->click();
    for (int s = 0; s < 8; ++s) EXPECT_EQ(form->Chart1->Series(s)->Count(), 0) << s;
    EXPECT_TRUE(form->meDRes->Lines().isEmpty());
    EXPECT_TRUE(form->meDpas->Lines().isEmpty());
    EXPECT_EQ(race->CurrentVmax, 55.0f);
}

TEST_F(DiagramTab, ScalePanelAndManualBounds)
{
    // Opening the panel leaves the left axis automatic and the bottom increment at 0.
    form->Button35->click();
    EXPECT_FALSE(form->GroupBox27->isHidden());
    EXPECT_TRUE(form->Chart1->LeftAxis().Automatic());
    EXPECT_EQ(form->Chart1->BottomAxis().Increment(), 0);

    form->cbAE->setChecked(false);
    form->Edit12->setText("-1,5");   // not an integer: -1
    form->Edit13->setText("6,5");
    form->Edit10->setText("20");
    form->Edit11->setText("abc");    // not an integer: 200
    // Once the scale is applied, the right axis leaves automatic too.
    form->Button36->click();         // "OK" hides the panel and applies the scale
    EXPECT_TRUE(form->GroupBox27->isHidden());
    vcl::TChartAxis& left = form->Chart1->LeftAxis();
    vcl::TChartAxis& bottom = form->Chart1->BottomAxis();
    EXPECT_FALSE(left.Automatic());
    EXPECT_FALSE(form->Chart1->RightAxis().Automatic());
    EXPECT_EQ(left.Minimum(), -1);
    EXPECT_EQ(left.Maximum(), 6.5);
    // 0.75 is the left span, 6.5 − (−1) = 7.5, divided by 10; 9 is the bottom span, 200 − 20 =
    // 180, divided by 20.
    EXPECT_DOUBLE_EQ(left.Increment(), 0.75);
    EXPECT_EQ(bottom.Minimum(), 20);
    EXPECT_EQ(bottom.Maximum(), 200);
    EXPECT_DOUBLE_EQ(bottom.Increment(), 9);

    // A bad maximum stops the scale there: the bottom axis keeps its bounds.
    form->Edit13->setText("x");
    form->Edit10->setText("0");
    // Called directly so the EConvertError escapes. Edit10 now reads "0", yet the bottom minimum
    // stays 20 because the bad left maximum stops the handler first.
    EXPECT_THROW(form->cbAEClick(form->cbAE), vcl::EConvertError);
    EXPECT_EQ(bottom.Minimum(), 20);

    form->cbAE->setChecked(true);
    // Back to automatic: both axes follow the data again and the left increment returns to 0.
    form->cbAEClick(form->cbAE);
    EXPECT_TRUE(left.Automatic());
    EXPECT_TRUE(bottom.Automatic());
    EXPECT_EQ(left.Increment(), 0);
}

TEST_F(DiagramTab, DoubleClickUndoesTheZoom)
{
    ShowWorkedExampleChart();
    // The zoom goes through the underlying QChart, and the double click is sent to the view's
    // viewport, since a QGraphicsView takes its mouse events there.
    form->Chart1->Chart()->zoomIn(QRectF(50, 50, 100, 80));
    ASSERT_TRUE(form->Chart1->Zoomed());
    QWidget* view = form->Chart1->ChartView()->viewport();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dbl);
    EXPECT_FALSE(form->Chart1->Zoomed());
}

TEST_F(DiagramTab, OvertakingTimeThroughTheGroup)
{
    // Constant torque and no drag: 1.2 m/s² in a gear of 30 km/h at 1000 rpm.
    form->RoadLoadConstants.rho = 0;
    form->RoadLoadConstants.LossFraction = 0;
    form->cbDpneu->setChecked(false);
    QStringList reg, pow;
    // Power in kW is rpm × 0.01, so it grows in step with rpm. In gear 3 at 1000 rpm: 30 km/h =
    // 8.333 m/s, 10 kW / 8.333 m/s = 1200 N, and 1200 N over 1000 kg = 1.2 m/s², the same at every
    // row.
    for (int r = 1000; r <= 6000; r += 100) {
        reg << QString::number(r);
        pow << vcl::FloatToStr(r * 0.01);
    }
    form->meReg->setPlainText(reg.join('\n') + '\n');
    form->mePow->setPlainText(pow.join('\n') + '\n');
    form->rbDKW->setChecked(true);
    const char* gears[] = {"10", "20", "30", "0", "34", "40"};
    for (int g = 0; g < 6; ++g) form->DiagramGearEdits()[g]->setText(gears[g]);

    form->Edit8->setText("4");   // gear 4 is "0"
    form->Button34->click();
    // Edit5 still holds its default "80", so 80 to 80 km/h is refused with the second message.
    form->Edit8->setText("3");
    form->Edit7->setText("80");
    form->Button34->click();
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"Rapport invalide", "Vitesses invalides"}));
    // Neither refusal computes anything: no points, and the time stays "0s".
    EXPECT_EQ(form->Series1->Count(), 0);   // nothing computed
    EXPECT_EQ(form->lbResRepr->text(), "0s");

    form->Edit7->setText("120");
    form->RadioButton2->setChecked(true);
    form->Button34->click();
    // From 80 to 120 km/h is 11.11 m/s; at 1.2 m/s² that takes 9.26 s, shown to the tenth below as
    // "9,2s".
    EXPECT_EQ(form->lbResRepr->text(), "9,2s");
    // Even with RadioButton2 checked, the run ends with rbDms checked and the curves in m/s²;
    // index 10 is the 2000 rpm row.
    EXPECT_TRUE(form->rbDms->isChecked());
    EXPECT_NEAR(form->Series3->YValue(10), 1.2, 1e-5);   // recomputed in m/s²
    // The successful run adds no message to the two refusals.
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(DiagramTab, MemoriseCopiesTheMaxCurveAndItsVmax)
{
    FillWorkedExample();
    form->cbMax->setChecked(true);
    form->Button28->click();
    form->Button38->click();
    // The memorised series must match "Max" point for point, and it stays hidden.
    ASSERT_EQ(form->Series9->Count(), form->Series8->Count());
    for (int i = 0; i < form->Series8->Count(); ++i) {
        EXPECT_EQ(form->Series9->XValue(i), form->Series8->XValue(i));
        EXPECT_EQ(form->Series9->YValue(i), form->Series8->YValue(i));
    }
    EXPECT_EQ(race->MemorisedVmax, race->CurrentVmax);
    EXPECT_FALSE(form->Series9->Active());

    // Another vehicle: the memorised curve and top speed stay.
    const int memorised = form->Series9->Count();
    const float vmax = race->MemorisedVmax;
    // With a different edRv3 the top speed changes, but the memorised copy and its top speed must
    // not.
    form->edRv3->setText("35");
    form->Button28->click();
    EXPECT_NE(race->CurrentVmax, vmax);
    EXPECT_EQ(form->Series9->Count(), memorised);
    EXPECT_EQ(race->MemorisedVmax, vmax);

    // A diagram without "Max" memorises an empty curve.
    form->cbMax->setChecked(false);
    form->Button28->click();
    form->Button38->click();
    EXPECT_EQ(form->Series9->Count(), 0);
}

TEST_F(DiagramTab, AnimationButtonShowsTheRaceWindow)
{
    FillWorkedExample();
    form->cbMax->setChecked(true);
    form->Button28->click();
    ASSERT_TRUE(form->Button37->isEnabled());
    form->Button37->click();
    // With "Max" computed, the enabled animation button shows the race window.
    EXPECT_TRUE(race->isVisible());
}

// ---- series order -------------------------------------------------------------

std::vector<QPointF> PointsOf(const vcl::TChartSeries* s)
{
    std::vector<QPointF> out;
    for (int i = 0; i < s->Count(); ++i) out.emplace_back(s->XValue(i), s->YValue(i));
    return out;
}

// Equal neighbouring speeds count as ascending; only a strict drop fails.
bool XAscending(const vcl::TChartSeries* s)
{
    for (int i = 1; i < s->Count(); ++i)
        if (s->XValue(i) < s->XValue(i - 1)) return false;
    return true;
}

// The worked example's lines "rpm;kW" in the order of `order` (indexes into 1000 ... 6000 by 500).
QByteArray WorkedExampleFile(const std::vector<int>& order)
{
    const int kw[] = {10, 15, 20, 27, 34, 40, 45, 48, 50, 30, 15};
    QByteArray text;
    for (int i : order) text += QByteArray::number(1000 + 500 * i) + ';' + QByteArray::number(kw[i]) + "\r\n";
    return text;
}

class DiagramOrder : public DiagramTab {
protected:
    // Loads the file through "Source fichier", then applies the worked example's unit and gears. A
    // failed ASSERT here ends only this helper, not the calling test.
    void Compute(const QByteArray& file, bool max = false)
    {
        folder.Write("valeurs.csv", file);
        dialogs.openAnswers.push_back(folder.Path("valeurs.csv"));
        form->Button25->click();
        form->rbDKW->setChecked(true);
        const char* gears[] = {"8", "14", "40,3", "0", "0", "0"};
        for (int g = 0; g < 6; ++g) form->DiagramGearEdits()[g]->setText(gears[g]);
        form->cbMax->setChecked(max);
        form->Button28->click();
        ASSERT_TRUE(dialogs.messages.empty());
    }
};

TEST_F(DiagramOrder, DescendingAndShuffledValueFilesDrawTheSameGearCurves)
{
    std::vector<int> ascending(11);
    for (int i = 0; i < 11; ++i) ascending[static_cast<size_t>(i)] = i;
    Compute(WorkedExampleFile(ascending));
    // Gears 1 and 2 accelerate at every row, so every row gives a point
    // whatever the order of the file.
    const std::vector<QPointF> first = PointsOf(form->Series1), second = PointsOf(form->Series2);
    ASSERT_EQ(first.size(), 11u);
    ASSERT_EQ(second.size(), 11u);
    // In gear 1, 8 km/h per 1000 rpm puts the first point at 8 km/h and the last at 6 × 8 = 48
    // km/h.
    EXPECT_NEAR(first.front().x(), 8, 1e-4);
    EXPECT_NEAR(first.back().x(), 48, 1e-4);
    const std::vector<int> orders[] = {
        {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},   // from the top speed down: X 48, 44, ... 8 before
        {3, 9, 0, 6, 10, 1, 7, 4, 8, 2, 5},
    };
    for (const std::vector<int>& order : orders) {
        Compute(WorkedExampleFile(order));
        EXPECT_EQ(PointsOf(form->Series1), first);
        EXPECT_EQ(PointsOf(form->Series2), second);
        // All nine series, including empty ones, must come out in ascending speed.
        for (int s = 0; s < 9; ++s) EXPECT_TRUE(XAscending(form->Chart1->Series(s))) << s;
        EXPECT_GT(form->Series3->Count(), 0);
        EXPECT_GT(form->Series7->Count(), 0);
        // The results read the largest acceleration, whatever the order.
        EXPECT_EQ(Lines(form->meDRes).first(), QString::fromUtf8("1°: 4,45m/s²"));
    }
}

TEST_F(DiagramOrder, PointsOfEqualSpeedKeepTheOrderOfTheFile)
{
    // Two rows at 3000 rpm: 20 kW first, then 24 kW; the second accelerates more.
    Compute("4000;27\r\n3000;20\r\n1000;10\r\n3000;24\r\n2000;15\r\n");
    ASSERT_EQ(form->Series1->Count(), 5);
    EXPECT_TRUE(XAscending(form->Series1));
    // Both 3000 rpm rows fall at the same speed and stay next to each other, in the file's order.
    EXPECT_EQ(form->Series1->XValue(2), form->Series1->XValue(3));
    EXPECT_LT(form->Series1->YValue(2), form->Series1->YValue(3));
    // The same rows the other way round.
    Compute("4000;27\r\n3000;24\r\n1000;10\r\n3000;20\r\n2000;15\r\n");
    EXPECT_GT(form->Series1->YValue(2), form->Series1->YValue(3));
}

TEST_F(DiagramOrder, MaxCurveAndItsMemorisedCopyKeepSpeedsAscending)
{
    // Low rows from the top down: the envelope takes them in that order.
    Compute(WorkedExampleFile({4, 3, 2, 1, 0, 5, 6, 7, 8, 9, 10}), true);
    // Rebuilds from the form the same input "Calculer" reads, and computes it directly to get the
    // envelope (index 7) before the chart sorts it.
    DiagramInput in;
    in.reg = Lines(form->meReg);
    in.pow = Lines(form->mePow);
    for (QLineEdit* e : form->DiagramGearEdits()) in.gearTexts << e->text();
    in.unit = DiagramPowerUnit::KW;
    in.max = true;
    in.c = form->RoadLoadConstants;
    DiagramView computed;
    ComputeDiagram(in, computed, form->Diagram);
    std::vector<QPointF> made = computed.series[7];
    // The raw envelope must be out of order, or the comparison below would prove nothing.
    ASSERT_FALSE(std::is_sorted(made.begin(), made.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    // A stable sort keeps points of equal speed in computed order, which is the order expected
    // both on the chart and in the memorised copy.
    std::stable_sort(made.begin(), made.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    EXPECT_EQ(PointsOf(form->Series8), made);
    form->Button38->click();
    EXPECT_EQ(PointsOf(form->Series9), made);
}

// ---- graduations ----------------------------------------------------------------

TEST_F(DiagramTab, AWiderScaleNeverLaysOutThousandsOfGraduations)
{
    ShowWorkedExampleChart();
    // The probe records how many graduations the chart lays out as it redraws.
    GraduationProbe probe(form->Chart1);
    // A narrow scale, then one a thousand times wider, then automatic again.
    form->cbAE->setChecked(false);
    // Each row gives bottom min, bottom max, left min and left max; the middle row is a thousand
    // times wider than the others.
    const char* widths[][4] = {{"0", "20", "-1", "2"}, {"0", "100000", "-1000", "7,5"}, {"0", "200", "-1", "7,5"}};
    for (const auto& w : widths) {
        form->Edit10->setText(w[0]);
        form->Edit11->setText(w[1]);
        form->Edit12->setText(w[2]);
        form->Edit13->setText(w[3]);
        form->cbAEClick(form->cbAE);
        form->Chart1->Refresh();
        QApplication::processEvents();
        EXPECT_LE(probe.Most(), 50) << w[1] << ": " << probe.Worst();
    }
    // The last manual scale must hold, with at least two graduations on a 0–200 axis.
    EXPECT_EQ(form->Chart1->BottomAxis().VisibleMaximum(), 200.0);
    EXPECT_GE(GraduationsOf(form->Chart1->BottomAxis().Axis()), 2);
    form->cbAE->setChecked(true);
    form->cbAEClick(form->cbAE);
    form->Chart1->Refresh();
    // Returning to automatic must stay within the same limit of 50.
    EXPECT_LE(probe.Most(), 50) << probe.Worst();
}

} // namespace
