// Adding curves from a run file, from a vehicle's stored curve and from the
// acquisition hand-over; the run loader.
#include "curves/curve_add.h"
#include "curves/run_loader.h"
#include "power_fixture.h"
#include "vehicle/profile_file.h"
#include "support/screenshot.h"

namespace {

TEST_F(PowerTab, FormControls)
{
    EXPECT_EQ(form->tbLisse->value(), 12);
    EXPECT_EQ(form->tbLisse->maximum(), 20);
    EXPECT_EQ(form->cbGear->currentText(), "3");
    EXPECT_EQ(form->btGraphC->text(), "Ajouter une courbe");
    EXPECT_EQ(form->Button9->text(), "Parcourir");
    EXPECT_EQ(form->Button11->text(), "Effacer");
    EXPECT_EQ(form->Button4->text(), QString::fromUtf8("Exporter données"));
    EXPECT_EQ(form->cbSAE->text(), QString::fromUtf8("Corrigé SAE"));
    EXPECT_FALSE(form->cbRawDat->isChecked());
    EXPECT_TRUE(form->cbPower->isChecked() && form->cbCouple->isChecked() && form->cbGrille->isChecked());
    EXPECT_EQ(form->Image1->Picture().size(), QSize(538, 240));
    EXPECT_EQ(form->img2->Picture().size(), QSize(599, 263));
    EXPECT_EQ(form->imLeg->Picture().size(), QSize(199, 88));
    EXPECT_TRUE(form->img2->Transparent());
    EXPECT_EQ(form->lbPmax->text(), "0cv (0kW) - 0tr/mn");
    EXPECT_EQ(form->lbMeanPsi->text(), "0bar");
    EXPECT_EQ(form->lbPspe->text(), "0cv/L (0kW/L)");
    EXPECT_EQ(form->lbStats->text(), QString::fromUtf8("Puissance / couple / régime"));
    for (QWidget* w : std::initializer_list<QWidget*>{form->Memo1, form->Memo2, form->Memo3, form->Memo4, form->Button3,
                                                      form->Button5, form->cbAcqGraph})
        EXPECT_FALSE(w->isVisibleTo(form->tsPuissance)) << w->objectName().toStdString();
}

TEST_F(PowerTab, AddFromARunFile)
{
    const int n = StandardRun();
    ASSERT_GT(n, 100);
    WriteRun("run.txt", n);
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();

    const TCurveStore& s = CurveStore;
    EXPECT_EQ(s.CurveCount, 1);
    EXPECT_EQ(s.CoeffCount, 12);
    EXPECT_TRUE(s.CurveDrawn && s.CurveAvailable);
    EXPECT_EQ(form->Memo3->LineCount(), n - 2);
    EXPECT_EQ(form->Memo4->LineCount(), n - 2);
    EXPECT_EQ(form->Memo2->LineCount(), n - 2);
    EXPECT_EQ(form->Memo1->LineCount(), n - 1);
    EXPECT_TRUE(form->Button21->isEnabled());

    // The log line and the fit's points of sample 1 as the road-load model gives them.
    const float p = form->PowerAtSample(1, 22.5f);
    const SampleFigures f = FiguresOfSample(p, RunTable[1].Rpm);
    EXPECT_EQ(form->Memo2->Lines()[0], SampleLogLine(RunTable[1].Rpm, f.power10, f.torque10));
    EXPECT_TRUE(form->Memo2->Lines()[0].startsWith("R:" + vcl::FloatToStr(run[1].Rpm) + " P:"));
    EXPECT_EQ(form->Memo3->Lines()[0], vcl::FloatToStr(run[1].Rpm));
    EXPECT_EQ(form->Memo4->Lines()[0], vcl::IntToStr(vcl::Trunc(f.torque10)));
    EXPECT_EQ(RunTable[1].Torque10, f.torque10);

    // Range: first record up to the highest of the fitted records.
    EXPECT_EQ(s.CurveRpmMin, run[0].Rpm);
    float top = 0;
    for (int i = 0; i < n - 2; ++i) top = std::max(top, run[i].Rpm);
    EXPECT_EQ(s.CurveRpmMax, top);

    // Maxima: at least the raw samples', and the statistics show them.
    float rawTop = 0;
    for (int j = 1; j <= n - 2; ++j) rawTop = std::max(rawTop, RunTable[j].Power10);
    EXPECT_GE(s.CurvePowerMax, rawTop);
    EXPECT_EQ(form->lbPmax->text(), vcl::IntToStr(vcl::Trunc(s.CurvePowerMax * 0.1L)) + "cv (" +
                                        vcl::IntToStr(vcl::Trunc(s.CurvePowerMax / 13.6L)) + "kW) - " +
                                        vcl::IntToStr(s.CurvePowerMaxRpm) + "tr/mn");
    EXPECT_EQ(form->lbCmax->text(), vcl::IntToStr(vcl::Trunc(s.CurveTorqueMax * 0.1L)) + "Nm - " +
                                        vcl::IntToStr(s.CurveTorqueMaxRpm) + "tr/mn");
    EXPECT_GT(s.CurveScaleRpm, 0);
    // The fitted torque follows the samples' local mean.
    for (int j = 20; j < n - 20; j += 20) {
        double mean = 0;
        for (int k = j - 10; k <= j + 10; ++k) mean += RunTable[k].Torque10 / 21.0;
        EXPECT_NEAR(form->EvaluateCurve(0, static_cast<int>(RunTable[j].Rpm), false), mean, 60) << j;
    }
}

TEST_F(PowerTab, RawPointsGoToTheDiagramChart)
{
    const int n = StandardRun();
    WriteRun("run.txt", n);
    EXPECT_EQ(form->Series1->Title(), QString::fromUtf8("1ère"));
    EXPECT_EQ(form->Series2->Title(), "2nde");
    EXPECT_EQ(form->Series1, form->Chart1->Series(0));
    EXPECT_EQ(form->Chart1->parentWidget()->parentWidget(), form->TabSheet9);
    form->btGraphC->click();
    EXPECT_EQ(form->Series1->Count(), 0);   // unticked: the chart is left alone

    form->cbRawDat->setChecked(true);
    form->Series1->AddXY(1, 1);
    form->btGraphC->click();
    ASSERT_EQ(form->Series1->Count(), n - 2);
    ASSERT_EQ(form->Series2->Count(), n - 2);
    EXPECT_EQ(form->Series1->XValue(0), RunTable[1].Rpm);
    EXPECT_DOUBLE_EQ(form->Series1->YValue(0), RunTable[1].Power10 * 0.1);
    EXPECT_DOUBLE_EQ(form->Series2->YValue(5), RunTable[6].Torque10 * 0.1);
    // The next add replaces them.
    form->btGraphC->click();
    EXPECT_EQ(form->Series1->Count(), n - 2);
    vcl::SetTabVisible(form->PageControl1, form->TabSheet9, true);
    form->PageControl1->setCurrentWidget(form->TabSheet9);
    form->show();
    form->Chart1->Refresh();
    EXPECT_TRUE(ShotSaved(form->grab().toImage(), folder.Path(QStringLiteral("raw_points_chart.png"))));
}

TEST_F(PowerTab, EightClicksHoldSevenCurves)
{
    WriteRun("run.txt", StandardRun());
    for (int i = 0; i < 7; ++i) form->btGraphC->click();
    EXPECT_EQ(CurveStore.CurveCount, 7);
    EXPECT_TRUE(Messages().isEmpty());
    form->btGraphC->click();
    form->btGraphC->click();
    EXPECT_EQ(CurveStore.CurveCount, 7);
    EXPECT_EQ(Messages(), QStringList(2, "Nombre maximal de courbes atteint, veuillez effacer."));
}

TEST_F(PowerTab, RefusalsLeaveTheCountAsItWas)
{
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    const TCurveStore before = CurveStore;

    form->Edit28->setText(folder.Path("absent.txt"));
    form->btGraphC->click();
    EXPECT_EQ(Messages(), QStringList({"Fichier invalide"}));
    EXPECT_EQ(CurveStore.CurveCount, 1);

    // Fewer samples than coefficients: refused before anything is counted.
    const int shortRun = MakeRun(run, 21, 2500, 6000, 0.2, 4);
    ASSERT_EQ(shortRun, 21);
    form->tbLisse->setValue(20);
    WriteRun("short.txt", shortRun);
    form->btGraphC->click();
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages()[1].startsWith("Pas assez de points dans l'acquisition : 19 pour un lissage de 20."));
    EXPECT_EQ(CurveStore.CurveCount, 1);
    EXPECT_EQ(CurveStore.CurvePowerMax, before.CurvePowerMax);
    EXPECT_EQ(CurveStore.CoeffCount, 12);

    // A conversion error in the run gives the count back too.
    folder.Write("bad.txt", "0;2500\r\n0,1;2600\r\nTemps;Regime\r\n0,3;2800\r\n");
    form->Edit28->setText(folder.Path("bad.txt"));
    EXPECT_THROW(form->btGraphCClick(form->btGraphC), vcl::EConvertError);
    EXPECT_EQ(CurveStore.CurveCount, 1);

    // So does a bad gear speed.
    WriteRun("run.txt", StandardRun());
    form->edRv3->setText("vite");
    EXPECT_THROW(form->btGraphCClick(form->btGraphC), vcl::EConvertError);
    EXPECT_EQ(CurveStore.CurveCount, 1);
}

TEST_F(PowerTab, RunsLongerThanTheFitAreRefusedWhole)
{
    const int n = MakeRun(run, 12000, 2000, 6500, 0.01, 2);
    ASSERT_GT(n, RunTextMaxLines);
    WriteRun("long.txt", RunTextMaxLines + 1);
    RunTable[600].Rpm = 1234;
    form->Memo1->SetLines({"ancien"});
    try {
        form->btGraphCClick(form->btGraphC);
        FAIL() << "a run of 515 lines was taken";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Acquisition trop longue : 515 lignes, 514 au plus. "
                                                 "Veuillez sélectionner une fenêtre plus courte."));
    }
    EXPECT_EQ(CurveStore.CurveCount, 0);
    EXPECT_EQ(RunTable[0].Rpm, 0);
    EXPECT_EQ(RunTable[600].Rpm, 1234);

    // 514 lines fill the fit exactly.
    WriteRun("fits.txt", RunTextMaxLines);
    form->tbLisse->setValue(20);
    form->btGraphC->click();
    EXPECT_EQ(CurveStore.CurveCount, 1);
    EXPECT_EQ(form->Memo3->LineCount(), 512);
}

TEST_F(PowerTab, TheCurveReadBackFromTheVehicleFileIsTheOneShown)
{
    WriteRun("run.txt", StandardRun(9));
    for (int lissage : {4, 8, 12, 16, 20}) {
        SCOPED_TRACE(lissage);
        form->Button11->click();
        form->tbLisse->setValue(lissage);
        form->btGraphC->click();
        form->edVehName->setText("Clio");
        dialogs.yesNoAnswers = {true};
        form->Button21->click();
        TCurveStore back;
        back.CurveCount = 1;
        ReadStoredCurve(vcl::TIniFile(TForm1::VehicleFileName()), "Clio", back);
        ASSERT_EQ(back.CoeffCount, lissage);
        for (int rpm = 2300; rpm < 6400; rpm += 37)
            EXPECT_EQ(CurveValue(back, 0, rpm, false, false, 1), form->EvaluateCurve(0, rpm, false));
    }
}

TEST_F(PowerTab, CurvesOfDifferentCountsStayThemselves)
{
    WriteRun("run.txt", StandardRun(3));
    form->tbLisse->setValue(6);
    form->btGraphC->click();
    const vcl::Extended at4000 = form->EvaluateCurve(0, 4000, false);
    form->tbLisse->setValue(15);
    form->btGraphC->click();
    EXPECT_EQ(CurveStore.CoeffCount, 15);
    EXPECT_EQ(form->EvaluateCurve(0, 4000, false), at4000);
    EXPECT_NEAR(form->EvaluateCurve(1, 4000, false), at4000, 40);
}

TEST_F(PowerTab, StoredCurveOnVehicleSelection)
{
    folder.Write("vehicules.ini", "[liste]\r\nClio=Clio\r\nNue=Nue\r\n"
                                  "[Clio]\r\nv3e=22,5\r\nnbcoeff=3\r\nr0=1500\r\nrfin=6500\r\n"
                                  "coeff0=-1,5E-6\r\ncoeff1=0,012\r\ncoeff2=110\r\n"
                                  "[Nue]\r\nv3e=22,5\r\n");
    // A run curve over 2200..6000 first.
    WriteRun("run.txt", StandardRun(1, 0.05, 2200, 6000));
    form->btGraphC->click();
    ASSERT_EQ(CurveStore.CurveCount, 1);
    form->Button21->setEnabled(false);

    form->edVehName->setText("Nue");
    form->btVehSelecClick(form->btVehSelec);
    EXPECT_EQ(CurveStore.CurveCount, 1);
    EXPECT_FALSE(form->Button21->isEnabled());
    EXPECT_TRUE(Messages().isEmpty());

    form->edVehName->setText("Clio");
    form->btVehSelecClick(form->btVehSelec);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(CurveStore.CurveCount, 2);
    EXPECT_EQ(CurveStore.CurveRpmMin, 1500);
    EXPECT_EQ(CurveStore.CurveRpmMax, 6500);
    EXPECT_TRUE(form->Button21->isEnabled());
    EXPECT_EQ(form->EvaluateCurve(1, 2000, false), (-1.5e-6 * 4e6 + 0.012 * 2000 + 110) * 10);
    EXPECT_EQ(form->Memo1->LineCount(), 0);  // the run text is cleared, as for any add without the hand-over
    EXPECT_EQ(form->lbCmax->text().endsWith("tr/mn"), true);

    // Unticked: the selection adds nothing.
    form->CheckBox2->setChecked(false);
    form->btVehSelecClick(form->btVehSelec);
    EXPECT_EQ(CurveStore.CurveCount, 2);
}

TEST_F(PowerTab, StoredCountsOutsideTheTableAreNoCurve)
{
    folder.Write("vehicules.ini", "[A]\r\nnbcoeff=21\r\ncoeff0=1\r\n[B]\r\nnbcoeff=-4\r\n");
    for (const char* name : {"A", "B"}) {
        form->edVehName->setText(name);
        form->btGraphCClick(form->btVehSelec);
        EXPECT_EQ(CurveStore.CurveCount, 0) << name;
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PowerTab, HandOverFromTheAcquisitionView)
{
    const int n = StandardRun(5);
    std::copy(run, run + n, RunSamples.begin());
    RunSampleCount = n;
    SelectionStart = 1.0f;
    SelectionEnd = 6.0f;
    form->Edit28->setText(folder.Path("jamais.txt"));  // the hand-over does not look at it
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_TRUE(form->cbAcqGraph->isChecked());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsPuissance);
    EXPECT_TRUE(Messages().isEmpty());
    ASSERT_EQ(CurveStore.CurveCount, 1);
    const QStringList expected =
        RunTextLines(RunFileText(RunSamples.data(), RunSampleCount, SelectionStart, SelectionEnd));
    ASSERT_GT(expected.size(), 50);
    EXPECT_EQ(form->Memo1->Lines(), expected.mid(0, expected.size() - 1));
    EXPECT_TRUE(CurveStore.CurveAvailable);

    // "Ajouter une courbe" again works on the same text, one line shorter; the
    // file named is checked for existence but not read.
    form->btGraphC->click();
    EXPECT_EQ(Messages(), QStringList({"Fichier invalide"}));
    dialogs.messages.clear();
    folder.Write("autre.txt", "0;9999\r\n");
    form->Edit28->setText(folder.Path("autre.txt"));
    form->btGraphC->click();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(CurveStore.CurveCount, 2);
    EXPECT_EQ(form->Memo1->Lines(), expected.mid(0, expected.size() - 2));
    EXPECT_EQ(form->Memo3->LineCount(), expected.size() - 3);

    // A second hand-over rebuilds the text from the buffer.
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_EQ(form->Memo1->Lines(), expected.mid(0, expected.size() - 1));

    // An empty window hands over an empty text, which is refused.
    SelectionStart = 7.0f;
    SelectionEnd = 6.5f;
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_EQ(CurveStore.CurveCount, 3);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Pas assez de points dans l'acquisition : 0 pour"));

    // "Parcourir" goes back to files.
    dialogs.openAnswers = {folder.Path("autre.txt")};
    form->Button9->click();
    EXPECT_FALSE(form->cbAcqGraph->isChecked());
    EXPECT_EQ(form->Edit28->text(), folder.Path("autre.txt"));
}

TEST_F(PowerTab, BrowseSharesTheOpenDialogWithTheProfileImport)
{
    dialogs.openAnswers = {folder.Path("essai.txt")};
    form->Button9->click();
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    const vcl::FileDialogRequest& r = dialogs.openRequests[0];
    EXPECT_EQ(r.filter, "Fichier texte (*.txt)|*.txt|Fichier CSV (*.csv)|*.csv|Fichier RPM (*.rpm)|*.rpm|"
                        "Tous les fichiers (*.*)|*.*");
    EXPECT_EQ(r.defaultExt, "*.*");
    EXPECT_EQ(r.initialDir, vcl::ApplicationFolder());

    // The import presets "*.ini"; the next "Parcourir" opens with the name of that last use.
    folder.Write("x.ini", "[export]\r\nnom=X\r\n[X]\r\nmasse=900\r\n");
    dialogs.openAnswers = {folder.Path("x.ini")};
    form->lbVehClick(form->Button23);
    EXPECT_EQ(dialogs.openRequests[1].fileName, "*.ini");
    form->cbAcqGraph->setChecked(true);
    form->Button9->click();  // cancelled
    EXPECT_EQ(dialogs.openRequests[2].fileName, folder.Path("x.ini"));
    EXPECT_EQ(form->Edit28->text(), folder.Path("essai.txt"));
    EXPECT_FALSE(form->cbAcqGraph->isChecked());
}

// --- the run loader ------------------------------------------------------------

struct LoadCase {
    const char* name;
    QStringList lines;
    std::vector<RunRecord> expected;   // Time, Rpm, RpmRate of the first records
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class RunLoader : public ::testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override { ResetCurveState(); }
};

TEST_P(RunLoader, LoadsTimesSpeedsAndRates)
{
    const LoadCase& c = GetParam();
    for (int i = 0; i < 8; ++i) RunTable[i] = RunRecord{9.f, 999.f, 7.f, 1.f, 1.f};
    LoadRunRecords(c.lines);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(RunTable[i].Time, c.expected[i].Time);
        EXPECT_FLOAT_EQ(RunTable[i].Rpm, c.expected[i].Rpm);
        EXPECT_FLOAT_EQ(RunTable[i].RpmRate, c.expected[i].RpmRate);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLoader,
    ::testing::Values(
        LoadCase{"OneLine", {"0;1000"}, {{0, 1000, 0, 0, 0}, {9, 999, 7, 0, 0}}},
        LoadCase{"TwoLines", {"0;1000", "0,5;1500"}, {{0, 1000, 0, 0, 0}, {0.5f, 1500, 0, 0, 0}}},
        LoadCase{"ThreeLines", {"0;1000", "0,5;1500", "1;2000"}, {{0, 1000, 0, 0, 0}, {0.5f, 1500, 1000, 0, 0}, {1, 2000, 0, 0, 0}}},
        // A line without ";" keeps what the record held, and its neighbours use it.
        LoadCase{"LineWithoutSeparator",
                 {"0;1000", "0,5;1500", "rien", "1,5;2500", "2;3000"},
                 {{0, 1000, 0, 0, 0}, {0.5f, 1500, (999 - 1000) / 9.f, 0, 0}, {9, 999, 1000, 0, 0},
                  {1.5f, 2500, (3000 - 999) / (2 - 9.f), 0, 0}, {2, 3000, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunLoaderRecords, AShorterRunLeavesTheLaterRecords)
{
    ResetCurveState();
    QStringList eight, five;
    for (int i = 0; i < 8; ++i) eight << QStringLiteral("%1;%2").arg(i).arg(2000 + 100 * i);
    for (int i = 0; i < 5; ++i) five << QStringLiteral("%1;%2").arg(i).arg(3000 + 100 * i);
    LoadRunRecords(eight);
    LoadRunRecords(five);
    EXPECT_EQ(RunTable[4].Rpm, 3400);
    EXPECT_EQ(RunTable[4].RpmRate, 0);
    EXPECT_EQ(RunTable[5].Rpm, 2500);
    EXPECT_EQ(RunTable[6].RpmRate, 100);
    EXPECT_EQ(RunTable[7].Rpm, 2700);
}

TEST(RunLoaderRecords, FailuresStopAtTheirLine)
{
    ResetCurveState();
    EXPECT_THROW(LoadRunRecords({"0;1000", "0,1;1100", "0,2;12;5", "0,3;1300"}), vcl::EConvertError);
    EXPECT_EQ(RunTable[1].Rpm, 1100);
    EXPECT_FLOAT_EQ(RunTable[2].Time, 0.2f);  // the time was read before the speed failed
    EXPECT_EQ(RunTable[3].Rpm, 0);
    EXPECT_THROW(LoadRunRecords({";1000"}), vcl::EConvertError);
    // Two samples around one at the same time.
    EXPECT_THROW(LoadRunRecords({"0,1;1000", "0,1;1100", "0,1;1200"}), vcl::EZeroDivide);
    EXPECT_THROW(LoadRunRecords({"0,1;1000", "0,1;1100", "0,1;1000"}), vcl::EMathError);
}

TEST(RunLoaderRecords, FileLinesAsTheMemoTakesThem)
{
    EXPECT_EQ(RunTextLines("0;1000\r\n0,1;1100\r\n"), QStringList({"0;1000", "0,1;1100"}));
    EXPECT_EQ(RunTextLines("0;1000\n0,1;1100"), QStringList({"0;1000", "0,1;1100"}));
    EXPECT_EQ(RunTextLines("0;1000\r\n\r\n"), QStringList({"0;1000", ""}));
    EXPECT_EQ(RunTextLines(""), QStringList());
    EXPECT_TRUE(RunTextLengthProblem(514).isEmpty());
    EXPECT_FALSE(RunTextLengthProblem(515).isEmpty());
}

} // namespace
