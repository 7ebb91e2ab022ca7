// Adding curves from a run file, from a vehicle's stored curve and from the
// acquisition hand-over; the run loader.
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <Eigen/Dense>
#include <QCoreApplication>
#include <algorithm>

#include "curves/curve_add.h"
#include "curves/curve_statistics.h"
#include "curves/run_loader.h"
#include "diagram/anim.h"
#include "platform/application.h"
#include "power_fixture.h"
#include "support/curve_store_fixture.h"
#include "support/graduation_probe.h"
#include "vehicle/profile_file.h"
#include "support/click.h"
#include "support/screenshot.h"

namespace {

// A 25 s full-throttle pull recorded at 100 Hz: the engine's torque hump,
// through the road-load model, gives the engine-speed rate, integrated in
// steps of 0.5 ms from 1500 rpm; every 10 ms the speed is read to the whole
// rpm with gaussian noise of the given spread.
int FullThrottlePull(RunSample* out, int count, const HandVehicle& car, double v1000, unsigned seed, double noise)
{
    std::mt19937 gen(seed);
    // Box-Muller on the generator's own words: the same run on every library.
    auto gauss = [&gen] {
        const double u1 = (gen() + 0.5) / 4294967296.0, u2 = (gen() + 0.5) / 4294967296.0;
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
    };
    double rpm = 1500;
    for (int i = 0; i < count; ++i) {
        out[i].Time = static_cast<float>(i * 0.01);
        out[i].Rpm = static_cast<float>(std::round(rpm + noise * gauss()));
        for (int k = 0; k < 20; ++k) {
            const double u = (rpm - 4200) / 2600;
            const double engine = (230 - 55 * u * u + 12 * u * u * u) * rpm / 7000;   // cv
            const double steady = RoadLoadCvByHand(car, rpm, 0, v1000);
            const double perRate = RoadLoadCvByHand(car, rpm, 1, v1000) - steady;
            rpm += (engine - steady) / perRate * 0.0005;
        }
    }
    return count;
}

// Least squares with count coefficients, made here: Legendre polynomials of
// the speed scaled to [-1, 1] over the points, solved by QR with column pivoting.
class LegendreFit {
public:
    LegendreFit(const std::vector<double>& x, const std::vector<double>& y, int count)
        : count_(count), lo_(*std::min_element(x.begin(), x.end())), hi_(*std::max_element(x.begin(), x.end()))
    {
        Eigen::MatrixXd a(static_cast<Eigen::Index>(x.size()), count);
        Eigen::VectorXd b(static_cast<Eigen::Index>(y.size()));
        for (size_t i = 0; i < x.size(); ++i) {
            a.row(static_cast<Eigen::Index>(i)) = Basis(x[i]);
            b[static_cast<Eigen::Index>(i)] = y[i];
        }
        coef_ = a.colPivHouseholderQr().solve(b);
    }
    double operator()(double rpm) const { return Basis(rpm).dot(coef_); }

private:
    Eigen::RowVectorXd Basis(double rpm) const
    {
        const double z = (2 * rpm - lo_ - hi_) / (hi_ - lo_);
        Eigen::RowVectorXd p(count_);
        p[0] = 1;
        if (count_ > 1) p[1] = z;
        for (int k = 2; k < count_; ++k) p[k] = ((2 * k - 1) * z * p[k - 1] - (k - 1) * p[k - 2]) / k;
        return p;
    }
    int count_;
    double lo_, hi_;
    Eigen::VectorXd coef_;
};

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

// The statistics' rows: one per statistic the computation gives, placing its
// caption and value in the group box, setting the value and captioning it in
// English.
TEST_F(PowerTab, EachStatisticHasOneRowThatPlacesSetsAndCaptionsIt)
{
    const std::vector<TForm1::CurveStatRow>& rows = TForm1::CurveStatRows();
    // Top to bottom in the rows' order, each value beside its caption, the
    // read-out under the last one, all inside the group box.
    int lastY = -1;
    for (const TForm1::CurveStatRow& row : rows) {
        SCOPED_TRACE(row.valueName);
        QLabel* caption = form.get()->*row.caption;
        QLabel* value = form.get()->*row.value;
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(caption->objectName(), QString::fromLatin1(row.captionName));
        EXPECT_EQ(value->objectName(), QString::fromLatin1(row.valueName));
        EXPECT_EQ(caption->text(), QString::fromUtf8(row.french));
        EXPECT_EQ(value->text(), QString::fromUtf8(row.initial));
        EXPECT_EQ(caption->parentWidget(), form->GroupBox9);
        EXPECT_EQ(value->parentWidget(), form->GroupBox9);
        EXPECT_GT(caption->y(), lastY);
        // Beside its caption, or on the line under it, indented.
        if (row.ownLine) {
            EXPECT_GT(value->y(), caption->geometry().bottom());
            EXPECT_GT(value->x(), caption->x());
        } else {
            EXPECT_EQ(value->y(), caption->y());
            EXPECT_GE(value->x(), caption->geometry().right());
        }
        lastY = value->geometry().bottom();
    }
    EXPECT_GT(form->lbStats->y(), lastY);
    EXPECT_LT(form->lbStats->geometry().bottom(), form->GroupBox9->height());

    // After an add, every statistic the computation gives has one row, whose
    // value shows it.
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    std::vector<CurveStat> given;
    ComputeCurveStatistics(form->CurveStore, CurveReader{form->CurveStore, false, 1}, [] { return 1600.0L; },
                           [&](CurveStat stat, const CurveStatistics& st) {
                               given.push_back(stat);
                               for (const TForm1::CurveStatRow& row : rows) {
                                   if (row.stat == stat) {
                                       EXPECT_EQ((form.get()->*row.value)->text(), CurveStatText(stat, st)) << row.valueName;
                                   }
                               }
                           });
    ASSERT_EQ(rows.size(), given.size());
    for (CurveStat stat : given)
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [stat](const TForm1::CurveStatRow& r) { return r.stat == stat; }), 1)
            << static_cast<int>(stat);

    // The English switch captions the rows that have an English caption.
    form->Button20Click(form->Button20);
    for (const TForm1::CurveStatRow& row : rows)
        EXPECT_EQ((form.get()->*row.caption)->text(), QString::fromUtf8(row.english ? row.english : row.french))
            << row.captionName;
}

// Each statistic's caption and value show whole inside "Statistiques :",
// in French and in English, for the figures of a strong engine (three-digit
// kW, five-digit engine speeds are beyond any car this is for).
TEST_F(PowerTab, EveryStatisticShowsWholeInItsRow)
{
    CurveStatistics st;
    st.powerCv = 250.9L;
    st.powerKw = 184.5L;
    st.powerRpm = 6500;
    st.torqueNm = 355;
    st.torqueRpm = 4750;
    st.elasticity = 1.23L;
    st.powerTorqueRatio = 100;
    st.meanPressureBar = 12.3L;
    st.cvPerLitre = 125;
    st.kwPerLitre = 92;
    st.nmPerLitre = 177;
    st.fillRatio = 0.68f;
    st.effectivePowerCv = 180.5L;
    const QRect inside = form->GroupBox9->contentsRect();
    for (const bool english : {false, true}) {
        if (english) form->Button20Click(form->Button20);
        for (const TForm1::CurveStatRow& row : TForm1::CurveStatRows()) {
            SCOPED_TRACE(row.valueName);
            QLabel* caption = form.get()->*row.caption;
            QLabel* value = form.get()->*row.value;
            value->setText(CurveStatText(row.stat, st));
            for (QLabel* l : {caption, value}) {
                const int needed = l->fontMetrics().horizontalAdvance(l->text());
                EXPECT_LE(needed, l->contentsRect().width())
                    << l->text().toStdString() << " needs " << needed << " pixels";
                EXPECT_LE(l->geometry().right(), inside.right()) << l->objectName().toStdString();
            }
            // Beside its caption or under it, never over it.
            EXPECT_FALSE(value->geometry().intersects(caption->geometry()));
        }
    }
    EXPECT_LT(form->lbStats->geometry().bottom(), form->GroupBox9->height());
}

TEST_F(PowerTab, AddFromARunFile)
{
    const int n = StandardRun();
    ASSERT_GT(n, 100);
    WriteRun("run.txt", n);
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();

    const TCurveStore& s = form->CurveStore;
    EXPECT_EQ(s.CurveCount(), 1);
    EXPECT_EQ(s.CoeffCount(), 12);
    EXPECT_TRUE(s.CurveDrawn() && s.CurveAvailable());
    EXPECT_EQ(form->Memo3->LineCount(), n - 2);
    EXPECT_EQ(form->Memo4->LineCount(), n - 2);
    EXPECT_EQ(form->Memo2->LineCount(), n - 2);
    EXPECT_EQ(form->Memo1->LineCount(), n - 1);
    EXPECT_TRUE(form->Button21->isEnabled());

    // Every sample's power and torque as the road-load model, written out in
    // the test, gives them from the run's own figures. The program keeps its
    // intermediate values in single precision, so a tenth may differ.
    const HandVehicle car;
    const QStringList log = form->Memo2->Lines(), speeds = form->Memo3->Lines(), torques = form->Memo4->Lines();
    double powerTop = 0, torqueTop = 0;
    for (int j = 1; j <= n - 2; ++j) {
        SCOPED_TRACE(j);
        const double rpm = run[j].Rpm;
        const double rate = (double(run[j + 1].Rpm) - run[j - 1].Rpm) / (double(run[j + 1].Time) - run[j - 1].Time);
        const double power10 = std::trunc(RoadLoadCvByHand(car, rpm, rate, 22.5) * 10);
        const double torque10 = std::trunc(power10 * 7000 / rpm);
        powerTop = std::max(powerTop, power10);
        torqueTop = std::max(torqueTop, torque10);
        EXPECT_NEAR(form->RunTable[j].Power10, power10, 1);
        EXPECT_NEAR(form->RunTable[j].Torque10, torque10, 1);
        // The log, the fit's points and the table say the same.
        const RunRecord& r = form->RunTable[static_cast<size_t>(j)];
        EXPECT_EQ(log[j - 1], "R:" + vcl::FloatToStr(run[j].Rpm) + " P:" + vcl::FloatToStr(r.Power10 * 0.1L) +
                                  " C:" + vcl::FloatToStr(r.Torque10 * 0.1L));
        EXPECT_EQ(speeds[j - 1], vcl::FloatToStr(run[j].Rpm));
        EXPECT_EQ(torques[j - 1], vcl::IntToStr(vcl::Trunc(r.Torque10)));
    }

    // Range: first record up to the highest of the fitted records.
    EXPECT_EQ(s.CurveRpmMin(), run[0].Rpm);
    float top = 0;
    for (int i = 0; i < n - 2; ++i) top = std::max(top, run[i].Rpm);
    EXPECT_EQ(s.CurveRpmMax(), top);

    // Maxima: at least the raw samples', and the statistics show them.
    EXPECT_GE(s.CurvePowerMax(), powerTop - 1);
    EXPECT_GE(s.CurveTorqueMax(), torqueTop - 1);
    EXPECT_EQ(form->lbPmax->text(), vcl::IntToStr(vcl::Trunc(s.CurvePowerMax() * 0.1L)) + "cv (" +
                                        vcl::IntToStr(vcl::Trunc(s.CurvePowerMax() / 13.6L)) + "kW) - " +
                                        vcl::IntToStr(s.CurvePowerMaxRpm()) + "tr/mn");
    EXPECT_EQ(form->lbCmax->text(), vcl::IntToStr(vcl::Trunc(s.CurveTorqueMax() * 0.1L)) + "Nm - " +
                                        vcl::IntToStr(s.CurveTorqueMaxRpm()) + "tr/mn");
    EXPECT_GT(s.CurveScaleRpm(), 0);
    // The fitted torque follows the samples' local mean.
    for (int j = 20; j < n - 20; j += 20) {
        double mean = 0;
        for (int k = j - 10; k <= j + 10; ++k) mean += form->RunTable[k].Torque10 / 21.0;
        EXPECT_NEAR(form->EvaluateCurve(0, static_cast<int>(form->RunTable[j].Rpm), false), mean, 60) << j;
    }
}

// An assistive tool reads each statistic's caption as its name and the
// figure shown now as its value, before and after an add and the English switch.
TEST_F(PowerTab, AssistiveToolsReadEachStatisticWithItsValue)
{
    struct Stat {
        QLabel* label;
        const char* french;
        const char* english;   // the caption after the switch; the French one when it keeps it
    };
    const Stat stats[] = {
        {form->lbPmax, "Puissance max/régime :", "Max power at rpm :"},
        {form->lbCmax, "Couple max/régime :", "Max torque at rpm :"},
        {form->lbElasticite, "Elasticité :", "Elasticity :"},
        {form->lbMeanPsi, "PME :", "MEP :"},
        {form->lbPCratio, "%Cmax à Pmax :", "%Tmax at Pmax :"},
        {form->lbPspe, "Puissance spécifique :", "Specific power :"},
        {form->lbCspe, "Couple spécifique :", "Specific torque :"},
        {form->lbCoeffRempl, "Coeff. de remplissage :", "Coeff. de remplissage :"},
        {form->lbPowEff, "Pmoy efficace :", "Pmoy efficace :"},
    };
    std::vector<QAccessibleInterface*> read;
    for (const Stat& st : stats) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(st.label);
        ASSERT_NE(a, nullptr) << st.french;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(st.french));
        EXPECT_EQ(a->text(QAccessible::Value), st.label->text()) << st.french;
        EXPECT_EQ(a->text(QAccessible::Description), st.label->text()) << st.french;
        read.push_back(a);
    }
    EXPECT_EQ(read[0]->text(QAccessible::Value), "0cv (0kW) - 0tr/mn");

    // The same interfaces follow the figures of an add.
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    ASSERT_NE(form->lbPmax->text(), "0cv (0kW) - 0tr/mn");
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->text(QAccessible::Value), stats[i].label->text()) << stats[i].french;
        EXPECT_EQ(read[i]->text(QAccessible::Description), stats[i].label->text()) << stats[i].french;
    }
    EXPECT_TRUE(read[0]->text(QAccessible::Value).endsWith("tr/mn"));
    EXPECT_NE(read[0]->text(QAccessible::Value), "0cv (0kW) - 0tr/mn");

    // The English switch renames the captions, and so the names; the values stay.
    const QString pmax = form->lbPmax->text();
    form->Button20Click(form->Button20);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->text(QAccessible::Name), QString::fromUtf8(stats[i].english));
        EXPECT_EQ(read[i]->text(QAccessible::Value), stats[i].label->text()) << stats[i].english;
    }
    EXPECT_EQ(read[0]->text(QAccessible::Value), pmax);
    // The caption is among the labels of its value, for tools that follow them.
    bool captionLabels = false;
    for (const auto& r : read[0]->relations(QAccessible::Label)) captionLabels = captionLabels || r.first->object() == form->Label39;
    EXPECT_TRUE(captionLabels);
}

TEST_F(PowerTab, WorkedExampleOfSamplesAndMaxima)
{
    // The form's default vehicle, spelled out, in fourth gear: 30 km/h at 1000 rpm.
    const std::pair<QLineEdit*, const char*> edits[] = {
        {form->edAltitude, "990"}, {form->edTemp, "20"}, {form->edSCX, "0,63"},   {form->edMasse, "1000"},
        {form->edSMasse, "0"},     {form->edF, "0,015"}, {form->edPT, "15"},      {form->edHumidite, "50"},
        {form->edCirc, "1,8144"},  {form->edInertieR, "15"}, {form->edInertieT, "0,16"}};
    for (const auto& [edit, text] : edits) edit->setText(text);
    form->ComputeRoadLoadConstants();
    form->cbGear->setCurrentText("4");
    form->tbLisse->setValue(1);
    folder.Write("pas.txt", "0;2700\r\n0,5;2840\r\n1;3000\r\n1,5;3150\r\n2;3290\r\n2,5;3420\r\n3;3540\r\n");
    form->Edit28->setText(folder.Path("pas.txt"));
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();

    // Samples 1 to 5, rates by central difference over 1 s: 300, 310, 290, 270
    // and 250 rpm/s. Sample 2 by hand: v = 90 km/h, a = 9.3 km/h/s; with
    // rho = 990 x 2.9 / 8.314 / 293 = 1.1786 kg/m3, K1 = 0.5 rho 0.63 / 3.6^3 =
    // 0.0079572, K2 = 1000 x 9.8 x 0.015 / 3.6 = 40.833, K3 = 1000 / 3.6^2 =
    // 77.160: drag 5800.8 W + rolling 3675.0 W + kinetic 64583 W = 74059 W,
    // over 0.85: 87128 W. Wheels: 4 x 15 kg x (1.8144 / 2 pi)^2 x 9.3 x 90 /
    // 1.8144^2 = 1272.1; engine: 0.16 x (310 x 2 pi / 60) x (3000 x 2 pi / 60) =
    // 1631.8; times 0.15: 435.6 W. 87564 W / 735.5 = 119.05 cv: 1190 tenths,
    // and 1190 x 7000 / 3000 = 2776.7: 2776 tenths of Nm.
    struct Sample {
        float rpm, rate, power10, torque10;
    };
    const Sample expected[] = {{2840, 300, 1086, 2676},
                               {3000, 310, 1190, 2776},
                               {3150, 290, 1189, 2642},
                               {3290, 270, 1179, 2508},
                               {3420, 250, 1159, 2372}};
    const HandVehicle car;
    QStringList speeds, torques;
    for (int j = 1; j <= 5; ++j) {
        SCOPED_TRACE(j);
        const Sample& e = expected[j - 1];
        // The figures above are what the model written out gives.
        ASSERT_EQ(std::trunc(RoadLoadCvByHand(car, e.rpm, e.rate, 30) * 10), e.power10);
        ASSERT_EQ(std::trunc(e.power10 * 7000 / e.rpm), e.torque10);
        EXPECT_EQ(form->RunTable[j].Rpm, e.rpm);
        EXPECT_EQ(form->RunTable[j].RpmRate, e.rate);
        EXPECT_EQ(form->RunTable[j].Power10, e.power10);
        EXPECT_EQ(form->RunTable[j].Torque10, e.torque10);
        speeds << QString::number(e.rpm);
        torques << QString::number(e.torque10);
    }
    EXPECT_EQ(form->Memo2->Lines()[0], "R:2840 P:108,6 C:267,6");
    EXPECT_EQ(form->Memo2->Lines()[1], "R:3000 P:119 C:277,6");
    EXPECT_EQ(form->Memo3->Lines(), speeds);
    EXPECT_EQ(form->Memo4->Lines(), torques);

    // One coefficient: the mean torque, (267.6 + 277.6 + 264.2 + 250.8 +
    // 237.2) / 5 = 259.48 Nm, over the common range 2700 (first record) to
    // 3290 (highest record but the last two).
    const TCurveStore& s = form->CurveStore;
    EXPECT_EQ(s.CurveRpmMin(), 2700);
    EXPECT_EQ(s.CurveRpmMax(), 3290);
    EXPECT_NEAR(form->EvaluateCurve(0, 3000, false), 2594.8, 1e-6);
    // The samples' maxima: 1190 tenths of cv and 2776 of Nm, both at 3000
    // rpm. The scan every 50 rpm from 2700 below 3290, where the curve was made
    // (2840 to 3420), finds more power at 3250: 3250 x 259.48 / 7021 = 120.11
    // cv (3200 gives 118.26, below the sample's 119.0); its torque, 259.48 Nm,
    // stays under the sample's 277.6.
    EXPECT_NEAR(s.CurvePowerMax(), 1201.1252, 1e-3);
    EXPECT_EQ(s.CurvePowerMaxRpm(), 3250);
    EXPECT_NEAR(s.CurveTorqueAtPowerMax(), 2594.8, 1e-3);
    EXPECT_EQ(s.CurveTorqueMax(), 2776);
    EXPECT_EQ(s.CurveTorqueMaxRpm(), 3000);
    // 1201.1 / 13.6 = 88.3 kW.
    EXPECT_EQ(form->lbPmax->text(), "120cv (88kW) - 3250tr/mn");
    EXPECT_EQ(form->lbCmax->text(), "277Nm - 3000tr/mn");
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
    EXPECT_EQ(form->Series1->XValue(0), form->RunTable[1].Rpm);
    EXPECT_DOUBLE_EQ(form->Series1->YValue(0), form->RunTable[1].Power10 * 0.1);
    EXPECT_DOUBLE_EQ(form->Series2->YValue(5), form->RunTable[6].Torque10 * 0.1);
    // The next add replaces them.
    form->btGraphC->click();
    EXPECT_EQ(form->Series1->Count(), n - 2);
    vcl::SetTabVisible(form->PageControl1, form->TabSheet9, true);
    form->PageControl1->setCurrentWidget(form->TabSheet9);
    form->show();
    form->Chart1->Refresh();
    EXPECT_TRUE(ShotSaved(form->grab().toImage(), folder.Path(QStringLiteral("raw_points_chart.png"))));
}

TEST_F(PowerTab, NoisyRawPointsKeepEngineSpeedsAscending)
{
    // A fast interface: a sample every 10 ms, so the noise of the engine
    // speed often outweighs its rise from one sample to the next.
    const int n = StandardRun(3, 0.01, 5000, 6500);
    ASSERT_LE(n, RunTextMaxLines);
    WriteRun("run.txt", n);
    form->cbRawDat->setChecked(true);
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();

    std::vector<QPointF> power, torque;
    int descents = 0;
    for (int j = 1; j <= n - 2; ++j) {
        power.emplace_back(form->RunTable[j].Rpm, form->RunTable[j].Power10 * 0.1);
        torque.emplace_back(form->RunTable[j].Rpm, form->RunTable[j].Torque10 * 0.1);
        if (j > 1 && form->RunTable[j].Rpm < form->RunTable[j - 1].Rpm) ++descents;
    }
    ASSERT_GT(descents, 10);
    // Samples of the same engine speed stay in the order of the run.
    auto byRpm = [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); };
    std::stable_sort(power.begin(), power.end(), byRpm);
    std::stable_sort(torque.begin(), torque.end(), byRpm);
    ASSERT_EQ(form->Series1->Count(), n - 2);
    ASSERT_EQ(form->Series2->Count(), n - 2);
    int ties = 0;
    for (int i = 0; i < n - 2; ++i) {
        const auto k = static_cast<size_t>(i);
        EXPECT_EQ(form->Series1->XValue(i), power[k].x()) << i;
        EXPECT_EQ(form->Series1->YValue(i), power[k].y()) << i;
        EXPECT_EQ(form->Series2->XValue(i), torque[k].x()) << i;
        EXPECT_EQ(form->Series2->YValue(i), torque[k].y()) << i;
        if (i > 0 && power[k].x() == power[k - 1].x() && power[k].y() != power[k - 1].y()) ++ties;
    }
    EXPECT_GT(ties, 0);
}

TEST_F(PowerTab, RawPointsAfterTheDiagramLayOutAFewDozenGraduations)
{
    // The diagram shows one gear from 8 to 24 km/h, graduated every 10 km/h;
    // the raw points then bring engine speeds of thousands of rpm.
    form->meReg->setPlainText("1000\n2000\n3000\n");
    form->mePow->setPlainText("10\n20\n30\n");
    form->rbDKW->setChecked(true);
    form->edRv2->setText("0");
    vcl::SetTabVisible(form->PageControl1, form->TabSheet9, true);
    form->PageControl1->setCurrentWidget(form->TabSheet9);
    form->show();
    form->Button28->click();
    form->Chart1->Refresh();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->Series1->Count(), 3);
    GraduationProbe probe(form->Chart1);

    form->edRv2->setText("15");
    WriteRun("run.txt", StandardRun());
    form->cbRawDat->setChecked(true);
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    form->Chart1->Refresh();
    QCoreApplication::processEvents();
    EXPECT_GT(form->Chart1->BottomAxis().VisibleMaximum(), 6000);
    EXPECT_LE(probe.Most(), 50) << probe.Worst();
    // And back to the speeds of the diagram.
    form->edRv2->setText("0");
    form->Button28->click();
    form->Chart1->Refresh();
    QCoreApplication::processEvents();
    EXPECT_LE(probe.Most(), 50) << probe.Worst();
}

TEST_F(PowerTab, EightClicksHoldSevenCurves)
{
    WriteRun("run.txt", StandardRun());
    for (int i = 0; i < 7; ++i) form->btGraphC->click();
    EXPECT_EQ(form->CurveStore.CurveCount(), 7);
    EXPECT_TRUE(Messages().isEmpty());
    form->btGraphC->click();
    form->btGraphC->click();
    EXPECT_EQ(form->CurveStore.CurveCount(), 7);
    EXPECT_EQ(Messages(), QStringList(2, "Nombre maximal de courbes atteint, veuillez effacer."));
}

TEST_F(PowerTab, RefusalsLeaveTheCountAsItWas)
{
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    const TCurveStore before = form->CurveStore;

    form->Edit28->setText(folder.Path("absent.txt"));
    form->btGraphC->click();
    EXPECT_EQ(Messages(), QStringList({"Fichier invalide"}));
    EXPECT_EQ(form->CurveStore.CurveCount(), 1);

    // Fewer samples than coefficients: refused before anything is counted.
    const int shortRun = MakeRun(run, 21, 2500, 6000, 0.2, 4);
    ASSERT_EQ(shortRun, 21);
    form->tbLisse->setValue(20);
    WriteRun("short.txt", shortRun);
    form->btGraphC->click();
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages()[1].startsWith("Pas assez de points dans l'acquisition : 19 pour un lissage de 20."));
    EXPECT_EQ(form->CurveStore.CurveCount(), 1);
    EXPECT_EQ(form->CurveStore.CurvePowerMax(), before.CurvePowerMax());
    EXPECT_EQ(form->CurveStore.CoeffCount(), 12);

    // A conversion error in the run gives the count back too.
    folder.Write("bad.txt", "0;2500\r\n0,1;2600\r\nTemps;Regime\r\n0,3;2800\r\n");
    form->Edit28->setText(folder.Path("bad.txt"));
    EXPECT_THROW(form->btGraphCClick(form->btGraphC), vcl::EConvertError);
    EXPECT_EQ(form->CurveStore.CurveCount(), 1);

    // So does a bad gear speed.
    WriteRun("run.txt", StandardRun());
    form->edRv3->setText("vite");
    EXPECT_THROW(form->btGraphCClick(form->btGraphC), vcl::EConvertError);
    EXPECT_EQ(form->CurveStore.CurveCount(), 1);
}

TEST_F(PowerTab, LongRunsAreThinnedToTheTables)
{
    const int n = MakeRun(run, 12000, 2000, 6500, 0.01, 2);
    ASSERT_GT(n, RunTextMaxLines);
    WriteRun("long.txt", RunTextMaxLines + 1);
    form->RunTable[600].Rpm = 1234;
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);

    // 515 lines: every second from the first, 258 lines, the fit's 256 points.
    EXPECT_EQ(form->Memo3->LineCount(), 256);
    for (int i = 0; i < 258; ++i) {
        ASSERT_EQ(form->RunTable[i].Rpm, run[2 * i].Rpm) << i;
        ASSERT_EQ(form->RunTable[i].Time, run[2 * i].Time) << i;
    }
    EXPECT_EQ(form->RunTable[258].Rpm, 0);
    EXPECT_EQ(form->RunTable[600].Rpm, 1234);
    // The rates come from the lines kept.
    EXPECT_FLOAT_EQ(form->RunTable[1].RpmRate, (run[4].Rpm - run[0].Rpm) / (run[4].Time - run[0].Time));
    // The run text is the lines kept, less the last one.
    const QStringList all = RunTextLines(RunFileText(run, RunTextMaxLines + 1, 0, 1e9f));
    QStringList kept;
    for (int i = 0; i < all.size(); i += 2) kept << all[i];
    EXPECT_EQ(form->Memo1->Lines(), kept.mid(0, kept.size() - 1));
    const QString told = QString::fromUtf8("Acquisition réduite : 258 lignes gardées sur 515 (une sur 2)");
    EXPECT_EQ(form->Memo5->Lines().count(told), 1);
    EXPECT_EQ(form->Memo5->LastLine(), told);

    // 514 lines fill the fit exactly, without a word.
    WriteRun("fits.txt", RunTextMaxLines);
    form->tbLisse->setValue(20);
    form->btGraphC->click();
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
    EXPECT_EQ(form->Memo3->LineCount(), 512);
    EXPECT_EQ(form->Memo5->LastLine(), told);
}

TEST_F(PowerTab, AFullThrottleRunAt100HzKeepsItsCurve)
{
    const HandVehicle car;
    const int n = FullThrottlePull(run, 2491, car, 30, 15, 8);
    WriteRun("pull.txt", n);
    form->cbGear->setCurrentText("4");
    form->RunTable[700].Rpm = 1234;
    form->btGraphC->click();
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    const TCurveStore& s = form->CurveStore;

    // Every fifth line: 499 lines of 2491, the fit's 497 points; nothing past them.
    EXPECT_EQ(form->Memo5->LastLine(), QString::fromUtf8("Acquisition réduite : 499 lignes gardées sur 2491 (une sur 5)"));
    EXPECT_EQ(form->Memo3->LineCount(), 497);
    EXPECT_EQ(form->RunTable[498].Rpm, run[2490].Rpm);
    EXPECT_EQ(form->RunTable[700].Rpm, 1234);

    // The curve covers nearly all of the run's engine speeds...
    float lo = run[0].Rpm, hi = run[0].Rpm;
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, run[i].Rpm);
        hi = std::max(hi, run[i].Rpm);
    }
    const double span = hi - lo;
    EXPECT_GE(s.CurveOwnRpmMax(0) - s.CurveOwnRpmMin(0), 0.9 * span);

    // ...and over the inner 90 % follows the least squares of every sample.
    std::vector<double> x, y;
    for (int j = 1; j <= n - 2; ++j) {
        const double rpm = run[j].Rpm;
        const double rate = (double(run[j + 1].Rpm) - run[j - 1].Rpm) / (double(run[j + 1].Time) - run[j - 1].Time);
        x.push_back(rpm);
        y.push_back(7000 * RoadLoadCvByHand(car, rpm, rate, 30) / rpm);
    }
    const LegendreFit reference(x, y, form->tbLisse->value());
    int checked = 0;
    double worst = 0;
    for (int rpm = static_cast<int>(std::ceil((lo + 0.05 * span) / 50)) * 50; rpm <= hi - 0.05 * span; rpm += 50) {
        const double stored = form->EvaluateCurve(0, rpm, false) * 0.1;
        const double expected = reference(rpm);
        EXPECT_LE(std::fabs(stored - expected), 0.08 * std::fabs(expected)) << rpm << " rpm";
        worst = std::max(worst, std::fabs(stored - expected) / std::fabs(expected));
        ++checked;
    }
    EXPECT_GT(checked, 80);
    RecordProperty("worst_gap_percent", QString::number(worst * 100, 'f', 2).toStdString());
}

TEST_F(PowerTab, AHandOverLongerThanTheTablesIsThinned)
{
    const int n = FullThrottlePull(form->LinkRecord.RunSamples.data(), 2491, HandVehicle(), 30, 4, 8);
    form->LinkRecord.RunSampleCount = n;
    form->Selection.SelectionStart = 0;
    form->Selection.SelectionEnd = 100;
    form->Edit28->setText(folder.Path("jamais.txt"));
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    const QString told = QString::fromUtf8("Acquisition réduite : 499 lignes gardées sur 2491 (une sur 5)");
    EXPECT_EQ(form->Memo5->LastLine(), told);
    const QStringList all = RunTextLines(RunFileText(form->LinkRecord.RunSamples.data(), n, form->Selection.SelectionStart, form->Selection.SelectionEnd));
    ASSERT_EQ(all.size(), 2491);
    QStringList kept;
    for (int i = 0; i < all.size(); i += 5) kept << all[i];
    EXPECT_EQ(form->Memo1->Lines(), kept.mid(0, kept.size() - 1));
    EXPECT_EQ(form->Memo3->LineCount(), 497);

    // The next add works on the lines kept, one shorter, with nothing more to thin.
    folder.Write("autre.txt", "0;9999\r\n");
    form->Edit28->setText(folder.Path("autre.txt"));
    form->btGraphC->click();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
    EXPECT_EQ(form->Memo3->LineCount(), 496);
    EXPECT_EQ(form->Memo5->Lines().count(told), 1);
}

TEST_F(PowerTab, BadRunFilesAreRefusedNamingTheirLine)
{
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    const TCurveStore before = form->CurveStore;

    struct Case {
        const char* text;
        QString message;
    };
    const Case cases[] = {
        // Tabs instead of ";": no line would carry a sample, the previous run would be drawn again.
        {"0\t2500\r\n0,1\t2600\r\n0,2\t2700\r\n0,3\t2800\r\n",
         QString::fromUtf8("ligne 1 : pas de « ; » entre le temps et le régime")},
        {"0;2500\r\n0,1;2600\r\n0,2;-5890\r\n0,3;2800\r\n", QString::fromUtf8("ligne 3 : régime nul ou négatif (-5890)")},
        {"0;2500\r\n0,1;2600\r\n0,2;2700\r\n0,3;0\r\n", QString::fromUtf8("ligne 4 : régime nul ou négatif (0)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write("bad.txt", c.text);
        form->Edit28->setText(folder.Path("bad.txt"));
        try {
            form->btGraphCClick(form->btGraphC);
            ADD_FAILURE() << "taken";
        } catch (const vcl::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(form->CurveStore.CurveCount(), 1);
        EXPECT_EQ(form->CurveStore.CurvePowerMax(), before.CurvePowerMax());
        // The refused run is in the run text as read.
        EXPECT_EQ(form->Memo1->Lines(), RunTextLines(c.text));
    }

    // A file ending with empty lines gives what it gives without them.
    folder.Write("fin.txt", "0;2500\r\n0,5;2600\r\n1;2750\r\n1,5;2850\r\n\r\n\r\n");
    form->Edit28->setText(folder.Path("fin.txt"));
    form->tbLisse->setValue(2);
    form->btGraphC->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
    EXPECT_EQ(form->Memo3->Lines(), QStringList({"2600", "2750"}));
    EXPECT_EQ(form->RunTable[2].RpmRate, 250);   // (2850 - 2600) / 1 s, not a rate toward an empty line
}

TEST_F(PowerTab, TooFewSamplesAskOnlyWhatCanBeDone)
{
    folder.Write("deux.txt", "0;2500\r\n0,1;2600\r\n");
    form->Edit28->setText(folder.Path("deux.txt"));
    form->tbLisse->setValue(0);
    form->btGraphC->click();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0], QString::fromUtf8("Pas assez de points dans l'acquisition : 0 pour un lissage de 0. Une courbe "
                                               "demande au moins un point, soit une acquisition d'au moins 3 lignes : "
                                               "veuillez choisir une acquisition plus longue."));
    EXPECT_EQ(form->CurveStore.CurveCount(), 0);
}

TEST_F(PowerTab, AHugeFieldIsQuotedShortInTheErrorBox)
{
    const QByteArray nines(1000000, '9');
    // The field alone on its line, and the same field among good lines.
    const QByteArray files[] = {"0;" + nines + "\r\n", "0;2500\r\n0,1;2600\r\n0,2;" + nines + "\r\n0,3;2800\r\n"};
    const QString quoted = QLatin1Char('\'') + QString(40, QLatin1Char('9')) + QChar(0x2026) +
                           QStringLiteral("' n'est pas une valeur en virgule flottante correcte.");
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(form->btGraphC), static_cast<QAbstractButton*>(form->Button3)}) {
        for (const QByteArray& file : files) {
            dialogs.messages.clear();
            folder.Write("huge.txt", file);
            form->Edit28->setText(folder.Path("huge.txt"));
            ClickAsTheUser(button);
            ASSERT_EQ(dialogs.messages.size(), 1u) << button->objectName().toStdString();
            const ShownMessage& m = dialogs.messages[0];
            EXPECT_EQ(m.kind, vcl::MsgKind::Error);
            EXPECT_TRUE(m.text.endsWith(quoted)) << m.text.left(200).toStdString();
            EXPECT_LT(m.text.size(), 120);
            EXPECT_EQ(form->CurveStore.CurveCount(), 0);
        }
    }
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
        AddCurve(back, MakeCurve({0}));
        back.CarryStoredCurve(ReadStoredCurve(vcl::TIniFile(TForm1::VehicleFileName()), "Clio"));
        ASSERT_EQ(back.CoeffCount(), lissage);
        for (int rpm = 2300; rpm < 6400; rpm += 37)
            EXPECT_EQ(CurveValue(back, 0, rpm, false, false, 1), form->EvaluateCurve(0, rpm, false));
    }
}

TEST_F(PowerTab, ALinkedCurveComesBackAsItWasShown)
{
    const TCurveStore& s = form->CurveStore;
    for (const bool widerShown : {false, true}) {
        SCOPED_TRACE(widerShown ? "beside a wider curve" : "alone");
        form->Button11->click();
        if (widerShown) {
            WriteRun("large.txt", MakeRun(run, 12000, 1500, 6450, 0.05, 21));
            form->btGraphC->click();
        }
        WriteRun("etroite.txt", MakeRun(run, 12000, 3500, 4800, 0.02, 22));
        form->btGraphC->click();
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
        const int c = s.CurveCount() - 1;
        const float lo = s.CurveOwnRpmMin(c), hi = s.CurveOwnRpmMax(c);
        ASSERT_LT(lo, hi);
        // Alone, the curve's range is the one shown; beside a wider curve it
        // keeps its own.
        if (widerShown) {
            ASSERT_LT(s.CurveRpmMin(), lo - 1000);
            ASSERT_GT(s.CurveRpmMax(), hi + 1000);
        } else {
            ASSERT_EQ(s.CurveRpmMin(), lo);
            ASSERT_EQ(s.CurveRpmMax(), hi);
        }

        // What the curve shows: its values every 50 rpm and its maxima where it was made.
        const int from = static_cast<int>(lo), to = static_cast<int>(hi);
        ASSERT_EQ(from, lo);
        std::vector<vcl::Extended> shown;
        for (int rpm = from; rpm <= to; rpm += 50) {
            shown.push_back(form->EvaluateCurve(c, rpm, true));
            shown.push_back(form->EvaluateCurve(c, rpm, false));
        }
        float powerMax = 0, torqueMax = 0, torqueAtPowerMax = 0;
        int powerMaxRpm = 0, torqueMaxRpm = 0;
        for (int rpm = from; rpm < to; rpm += 50) {
            const float p = vcl::Single(form->EvaluateCurve(c, rpm, true));
            const float t = vcl::Single(form->EvaluateCurve(c, rpm, false));
            if (p > powerMax) {
                powerMax = p;
                powerMaxRpm = rpm;
                torqueAtPowerMax = t;
            }
            if (t > torqueMax) {
                torqueMax = t;
                torqueMaxRpm = rpm;
            }
        }

        form->edVehName->setText("Clio");
        dialogs.yesNoAnswers = {true};
        form->Button21->click();
        {
            const vcl::TIniFile ini(TForm1::VehicleFileName());
            EXPECT_EQ(ini.ReadInteger("Clio", "r0", 0), from);
            EXPECT_EQ(ini.ReadInteger("Clio", "rfin", 0), to);
        }
        form->Button11->click();
        form->btVehSelecClick(form->btVehSelec);
        ASSERT_EQ(s.CurveCount(), 1);
        EXPECT_EQ(s.CurveRpmMin(), lo);
        EXPECT_EQ(s.CurveRpmMax(), hi);
        std::vector<vcl::Extended> back;
        for (int rpm = from; rpm <= to; rpm += 50) {
            back.push_back(form->EvaluateCurve(0, rpm, true));
            back.push_back(form->EvaluateCurve(0, rpm, false));
        }
        EXPECT_EQ(back, shown);
        EXPECT_EQ(s.CurvePowerMax(), powerMax);
        EXPECT_EQ(s.CurvePowerMaxRpm(), powerMaxRpm);
        EXPECT_EQ(s.CurveTorqueAtPowerMax(), torqueAtPowerMax);
        EXPECT_EQ(s.CurveTorqueMax(), torqueMax);
        EXPECT_EQ(s.CurveTorqueMaxRpm(), torqueMaxRpm);
        EXPECT_EQ(form->lbPmax->text(), vcl::IntToStr(vcl::Trunc(powerMax * 0.1L)) + "cv (" +
                                            vcl::IntToStr(vcl::Trunc(powerMax / 13.6L)) + "kW) - " +
                                            vcl::IntToStr(powerMaxRpm) + "tr/mn");
        EXPECT_EQ(form->lbCmax->text(),
                  vcl::IntToStr(vcl::Trunc(torqueMax * 0.1L)) + "Nm - " + vcl::IntToStr(torqueMaxRpm) + "tr/mn");
    }
}

namespace {

// A run of 130 lines 33,5 ms apart that starts "0;2217", "0,0335;2213": its
// first engine speed lies above the second, and its last two lines (6494 and
// 6500 rpm) above 6493, the top of the lines 0 to 127 that the curve spans.
QByteArray RangeExampleRun()
{
    const int n = 130;
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        int rpm = 2213 + static_cast<int>(std::lround((6480.0 - 2213) * (i - 1) / (n - 4)));
        if (i == 0) rpm = 2217;
        if (i == n - 3) rpm = 6493;
        if (i == n - 2) rpm = 6494;
        if (i == n - 1) rpm = 6500;
        text += (vcl::FloatToStr(i * 0.0335) + ";" + QString::number(rpm)).toLatin1() + "\r\n";
    }
    return text;
}

// What curve c shows over the engine speeds lo .. hi, worked out here step by
// step from its values: the mean power every 10 rpm from trunc(lo) while at
// most hi, the lines "Source mémoire" takes over the same speeds, and the
// maxima, from start on, of a scan every 50 rpm while below hi.
struct FiguresByHand {
    int points = 0;
    QString fillRatio;     // lbCoeffRempl
    QString meanPower;     // lbPowEff
    QStringList memoryRpm, memoryPower;
    CurveMaxima maxima;
};

FiguresByHand CurveFiguresByHand(TForm1& form, int c, float lo, float hi, CurveMaxima start)
{
    FiguresByHand f;
    float sum = 0, top = 0;
    for (long long rpm = vcl::Trunc(lo); rpm <= hi; rpm += 10) {
        const vcl::Extended p = form.EvaluateCurve(c, static_cast<int>(rpm), true);
        top = std::max(top, vcl::Single(p));
        sum = vcl::Single(vcl::Extended(sum) + vcl::Single(p));
        ++f.points;
        f.memoryRpm << QString::number(rpm);
        f.memoryPower << vcl::FloatToStr(vcl::Trunc(p) * 0.1L);
    }
    const float q = vcl::Single(vcl::Single(vcl::Extended(sum) / top) / vcl::Extended(f.points));
    f.fillRatio = vcl::IntToStr(vcl::Trunc(vcl::Extended(q) * 100)) + "%";
    f.meanPower = vcl::FloatToStr(vcl::Trunc(vcl::Extended(q) * top) * 0.1L) + "cv";
    f.maxima = start;
    CurveMaxima& m = f.maxima;
    for (long long rpm = vcl::Trunc(lo); rpm < hi; rpm += 50) {
        const float p = vcl::Single(form.EvaluateCurve(c, static_cast<int>(rpm), true));
        const float t = vcl::Single(form.EvaluateCurve(c, static_cast<int>(rpm), false));
        if (p > m.power10) {
            m.power10 = p;
            m.powerRpm = static_cast<int>(rpm);
            m.torqueAtPower10 = t;
        }
        if (t > m.torque10) {
            m.torque10 = t;
            m.torqueRpm = static_cast<int>(rpm);
        }
    }
    return f;
}

// The maxima of the run's samples 1 .. samples as the run table holds them,
// from start on.
CurveMaxima SampleMaxima(const RunTableArray& table, CurveMaxima m, int samples)
{
    for (int j = 1; j <= samples; ++j) {
        const RunRecord& r = table[static_cast<size_t>(j)];
        if (r.Power10 > m.power10) {
            m.power10 = r.Power10;
            m.powerRpm = static_cast<int>(r.Rpm);
            m.torqueAtPower10 = r.Torque10;
        }
        if (r.Torque10 > m.torque10) {
            m.torque10 = r.Torque10;
            m.torqueRpm = static_cast<int>(r.Rpm);
        }
    }
    return m;
}

// The five maxima, to compare at once.
auto MaximaFields(const CurveMaxima& m)
{
    return std::make_tuple(m.power10, m.powerRpm, m.torqueAtPower10, m.torque10, m.torqueRpm);
}

} // namespace

class CurveRangeExample : public PowerTab {
protected:
    void AddExampleRun()
    {
        folder.Write("essai.txt", RangeExampleRun());
        form->Edit28->setText(folder.Path("essai.txt"));
        ClickAsTheUser(form->btGraphC);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    }
    void AddWideRun()
    {
        WriteRun("large.txt", MakeRun(run, 12000, 1500, 6900, 0.05, 21));
        ClickAsTheUser(form->btGraphC);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    }
    // Links the last curve to "Essai" and gives the range written.
    std::pair<int, int> LinkedRange()
    {
        form->edVehName->setText("Essai");
        dialogs.yesNoAnswers = {true};
        form->Button21->click();
        const vcl::TIniFile ini(TForm1::VehicleFileName());
        return {ini.ReadInteger("Essai", "r0", -1), ini.ReadInteger("Essai", "rfin", -1)};
    }
    void ExpectShown(const FiguresByHand& f)
    {
        EXPECT_EQ(form->lbCoeffRempl->text(), f.fillRatio);
        EXPECT_EQ(form->lbPowEff->text(), f.meanPower);
        form->Button29Click(form->Button29);
        EXPECT_EQ(form->meReg->Lines(), f.memoryRpm);
        EXPECT_EQ(form->mePow->Lines(), f.memoryPower);
    }
};

TEST_F(CurveRangeExample, ACurveAloneIsShownWrittenAndReadBackOverItsRunsRange)
{
    ASSERT_TRUE(RangeExampleRun().startsWith("0;2217\r\n0,0335;2213\r\n"));
    AddExampleRun();
    const TCurveStore& s = form->CurveStore;
    ASSERT_EQ(s.CurveCount(), 1);
    // From the first engine speed, not the lowest fitted one (2213), to the
    // top of lines 0 to 127, not the 6494 of the last fitted one.
    EXPECT_EQ(s.CurveRpmMin(), 2217);
    EXPECT_EQ(s.CurveRpmMax(), 6493);
    EXPECT_EQ(CurveRange(s, 0).lo, 2217);
    EXPECT_EQ(CurveRange(s, 0).hi, 6493);

    const FiguresByHand added = CurveFiguresByHand(*form, 0, 2217, 6493, SampleMaxima(form->RunTable, {}, 128));
    EXPECT_EQ(added.points, 428);   // 2217, 2227 .. 6487
    EXPECT_EQ(added.memoryRpm.front(), "2217");
    EXPECT_EQ(added.memoryRpm.back(), "6487");
    EXPECT_EQ(MaximaFields(s.Maxima()), MaximaFields(added.maxima));
    ExpectShown(added);

    // The export runs by hundreds from the first line to the last one the run
    // text keeps (6494 rpm): 2200 .. 6400.
    dialogs.saveAnswers = {folder.Path("essai.csv")};
    form->Button4->click();
    const QList<QByteArray> rows = folder.Read("essai.csv").split('\n');
    ASSERT_EQ(rows.size(), 86);   // 85 lines and the empty rest after the last CR LF
    EXPECT_TRUE(rows[0].startsWith("2200;"));
    EXPECT_TRUE(rows[84].startsWith("6400;"));

    EXPECT_EQ(LinkedRange(), std::make_pair(2217, 6493));

    // Read back alone: the same range and figures; the maxima are the scan's.
    form->Button11->click();
    form->btVehSelecClick(form->btVehSelec);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    ASSERT_EQ(s.CurveCount(), 1);
    EXPECT_EQ(s.CurveRpmMin(), 2217);
    EXPECT_EQ(s.CurveRpmMax(), 6493);
    const FiguresByHand back = CurveFiguresByHand(*form, 0, 2217, 6493, {});
    EXPECT_EQ(back.meanPower, added.meanPower);
    EXPECT_EQ(back.memoryPower, added.memoryPower);
    EXPECT_EQ(MaximaFields(s.Maxima()), MaximaFields(back.maxima));
    ExpectShown(back);
    EXPECT_EQ(LinkedRange(), std::make_pair(2217, 6493));
}

TEST_F(CurveRangeExample, BesideAWiderCurveACurveKeepsItsRangeAndFigures)
{
    AddExampleRun();
    const FiguresByHand alone = CurveFiguresByHand(*form, 0, 2217, 6493, {});
    form->Button11->click();

    AddWideRun();
    const CurveMaxima wide = form->CurveStore.Maxima();
    AddExampleRun();
    const TCurveStore& s = form->CurveStore;
    ASSERT_EQ(s.CurveCount(), 2);
    ASSERT_LT(s.CurveRpmMin(), 1600);
    ASSERT_GT(s.CurveRpmMax(), 6800);
    EXPECT_EQ(CurveRange(s, 1).lo, 2217);
    EXPECT_EQ(CurveRange(s, 1).hi, 6493);
    // The wide curve keeps its own range too.
    EXPECT_EQ(CurveRange(s, 0).lo, s.CurveRpmMin());
    EXPECT_EQ(CurveRange(s, 0).hi, s.CurveRpmMax());

    const FiguresByHand beside = CurveFiguresByHand(*form, 1, 2217, 6493, SampleMaxima(form->RunTable, wide, 128));
    EXPECT_EQ(beside.meanPower, alone.meanPower);
    EXPECT_EQ(beside.memoryPower, alone.memoryPower);
    EXPECT_EQ(MaximaFields(s.Maxima()), MaximaFields(beside.maxima));
    ExpectShown(beside);
    EXPECT_EQ(LinkedRange(), std::make_pair(2217, 6493));
}

TEST_F(CurveRangeExample, ACurveOfOneEngineSpeedStillGivesItsFigures)
{
    form->tbLisse->setValue(1);
    const TCurveStore& s = form->CurveStore;
    // Three lines: one sample, and a range of the first line's engine speed
    // alone, off the wide curve's 10 rpm steps; from 3013,5 rpm the range runs
    // from 3013,5 to 3013, which holds 3013 too.
    for (const char* first : {"3013", "3013,5"}) {
        SCOPED_TRACE(first);
        form->Button11->click();
        AddWideRun();
        folder.Write("trois.txt", QByteArray("0;") + first + "\r\n0,0335;3050\r\n0,067;3090\r\n");
        form->Edit28->setText(folder.Path("trois.txt"));
        ClickAsTheUser(form->btGraphC);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
        ASSERT_EQ(s.CurveCount(), 2);
        EXPECT_EQ(CurveWholeRange(s, 1).from, 3013);
        EXPECT_EQ(CurveWholeRange(s, 1).to, 3013);

        const FiguresByHand f = CurveFiguresByHand(*form, 1, CurveRange(s, 1).lo, 3013, {});
        EXPECT_EQ(f.points, 1);
        EXPECT_EQ(f.fillRatio, "100%");
        EXPECT_EQ(f.memoryRpm, QStringList({"3013"}));
        ExpectShown(f);
        EXPECT_EQ(LinkedRange(), std::make_pair(3013, 3013));
    }

    // Alone, the range shown is one engine speed wide: the curves' scale
    // divides by it, and the curve stays.
    form->Button11->click();
    folder.Write("seule.txt", "0;3013\r\n0,0335;3050\r\n0,067;3090\r\n");
    form->Edit28->setText(folder.Path("seule.txt"));
    ClickAsTheUser(form->btGraphC);
    EXPECT_EQ(Messages(), QStringList({QString::fromUtf8("Division par zéro en virgule flottante.")}));
    EXPECT_EQ(s.CurveCount(), 1);
    EXPECT_EQ(s.CurveRpmMin(), 3013);
    EXPECT_EQ(s.CurveRpmMax(), 3013);
}

TEST_F(PowerTab, CurvesOfDifferentCountsStayThemselves)
{
    WriteRun("run.txt", StandardRun(3));
    form->tbLisse->setValue(6);
    form->btGraphC->click();
    const vcl::Extended at4000 = form->EvaluateCurve(0, 4000, false);
    form->tbLisse->setValue(15);
    form->btGraphC->click();
    EXPECT_EQ(form->CurveStore.CoeffCount(), 15);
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
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    form->Button21->setEnabled(false);

    form->edVehName->setText("Nue");
    form->btVehSelecClick(form->btVehSelec);
    EXPECT_EQ(form->CurveStore.CurveCount(), 1);
    EXPECT_FALSE(form->Button21->isEnabled());
    EXPECT_TRUE(Messages().isEmpty());

    form->edVehName->setText("Clio");
    form->btVehSelecClick(form->btVehSelec);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
    EXPECT_EQ(form->CurveStore.CurveRpmMin(), 1500);
    EXPECT_EQ(form->CurveStore.CurveRpmMax(), 6500);
    EXPECT_TRUE(form->Button21->isEnabled());
    EXPECT_EQ(form->EvaluateCurve(1, 2000, false), (-1.5e-6 * 4e6 + 0.012 * 2000 + 110) * 10);
    EXPECT_EQ(form->Memo1->LineCount(), 0);  // the run text is cleared, as for any add without the hand-over
    EXPECT_EQ(form->lbCmax->text().endsWith("tr/mn"), true);

    // Unticked: the selection adds nothing.
    form->CheckBox2->setChecked(false);
    form->btVehSelecClick(form->btVehSelec);
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
}

TEST_F(PowerTab, StoredCountsOutsideTheTableAreNoCurve)
{
    folder.Write("vehicules.ini", "[A]\r\nnbcoeff=21\r\ncoeff0=1\r\n[B]\r\nnbcoeff=-4\r\n");
    for (const char* name : {"A", "B"}) {
        form->edVehName->setText(name);
        form->btGraphCClick(form->btVehSelec);
        EXPECT_EQ(form->CurveStore.CurveCount(), 0) << name;
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PowerTab, HandOverFromTheAcquisitionView)
{
    const int n = StandardRun(5);
    std::copy(run, run + n, form->LinkRecord.RunSamples.begin());
    form->LinkRecord.RunSampleCount = n;
    form->Selection.SelectionStart = 1.0f;
    form->Selection.SelectionEnd = 6.0f;
    form->Edit28->setText(folder.Path("jamais.txt"));  // the hand-over does not look at it
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_TRUE(form->cbAcqGraph->isChecked());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsPuissance);
    EXPECT_TRUE(Messages().isEmpty());
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    const QStringList expected =
        RunTextLines(RunFileText(form->LinkRecord.RunSamples.data(), form->LinkRecord.RunSampleCount, form->Selection.SelectionStart, form->Selection.SelectionEnd));
    ASSERT_GT(expected.size(), 50);
    EXPECT_EQ(form->Memo1->Lines(), expected.mid(0, expected.size() - 1));
    EXPECT_TRUE(form->CurveStore.CurveAvailable());

    // "Ajouter une courbe" again works on the same text, one line shorter; the
    // file named is checked for existence but not read.
    form->btGraphC->click();
    EXPECT_EQ(Messages(), QStringList({"Fichier invalide"}));
    dialogs.messages.clear();
    folder.Write("autre.txt", "0;9999\r\n");
    form->Edit28->setText(folder.Path("autre.txt"));
    form->btGraphC->click();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
    EXPECT_EQ(form->Memo1->Lines(), expected.mid(0, expected.size() - 2));
    EXPECT_EQ(form->Memo3->LineCount(), expected.size() - 3);

    // A second hand-over rebuilds the text from the buffer.
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_EQ(form->Memo1->Lines(), expected.mid(0, expected.size() - 1));

    // An empty window hands over an empty text, which is refused.
    form->Selection.SelectionStart = 7.0f;
    form->Selection.SelectionEnd = 6.5f;
    form->btAffCourbeClick(form->btAffCourbe);
    EXPECT_EQ(form->CurveStore.CurveCount(), 3);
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

} // namespace

namespace {

// One add as a handler call that the application ends: an error escaping it is
// shown as the application shows it, in the scripted message boxes.
void AddAsTheProgram(TForm1& form, QObject* sender)
{
    try {
        form.btGraphCClick(sender);
    } catch (...) {
        vcl::ShowEscapedException(std::current_exception());
    }
}

// Fields of the store that differ between two stores, by name.
QStringList ChangedFields(const TCurveStore& before, const TCurveStore& after)
{
    QStringList names;
    for (const QString& d : StoreDifferences(before, after)) names << d.section(':', 0, 0);
    return names;
}

} // namespace

// Each way an add stops, beside one curve already shown: the store, compared
// field by field, is the one before the add, but for the coefficient count an
// add from a run has taken when it stops in its samples.
TEST_F(PowerTab, AnAddThatStopsLeavesTheStoreAsItWas)
{
    const int n = StandardRun();
    WriteRun("run.txt", n);
    form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    ASSERT_EQ(form->CurveStore.CoeffCount(), 12);
    folder.Write("vehicules.ini", "[Nue]\r\nv3e=22,5\r\n[Trop]\r\nnbcoeff=21\r\ncoeff0=5\r\n");
    folder.Write("lettre.txt", "0;2500\r\n0,1;2600\r\n0,2;x2700\r\n0,3;2800\r\n");
    folder.Write("instant.txt", "0;2500\r\n0,1;2600\r\n0,1;2700\r\n0,1;2800\r\n0,4;2900\r\n");
    folder.Write("court.txt", RunFileText(run, 21, 0, 1e9f));

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool stored;            // the vehicle's stored curve, not a run
        QString message;        // what the user is shown
        QStringList changed;    // the store's fields that change
    };
    const Case cases[] = {
        {"run file missing", [&] { form->Edit28->setText(folder.Path("absent.txt")); }, false, "Fichier invalide", {}},
        {"vehicle without a stored curve", [&] { form->edVehName->setText("Nue"); }, true, QString(), {}},
        {"stored count beyond the table", [&] { form->edVehName->setText("Trop"); }, true, QString(), {}},
        {"a run line that is not a number", [&] { form->Edit28->setText(folder.Path("lettre.txt")); }, false,
         QString::fromUtf8("ligne 3 : 'x2700' n'est pas une valeur en virgule flottante correcte."), {}},
        {"two samples at one instant", [&] { form->Edit28->setText(folder.Path("instant.txt")); }, false,
         QString::fromUtf8("ligne 3 : Division par zéro en virgule flottante."), {}},
        {"a gear speed that is not a number", [&] { form->edRv3->setText("vite"); }, false,
         QString::fromUtf8("'vite' n'est pas une valeur en virgule flottante correcte."), {}},
        {"fewer samples than coefficients",
         [&] {
             form->Edit28->setText(folder.Path("court.txt"));
             form->tbLisse->setValue(20);
         },
         false, QString::fromUtf8("Pas assez de points dans l'acquisition : 19 pour un lissage de 20. "
                                  "Veuillez réduire le lissage ou choisir une acquisition plus longue."),
         {}},
        // The samples start: the count asked for stays, as the add set it
        // before them; no sample's maxima, none computed.
        {"an inertia that is not a number",
         [&] {
             form->edInertieT->setText("lourd");
             form->tbLisse->setValue(8);
         },
         false, QString::fromUtf8("'lourd' n'est pas une valeur en virgule flottante correcte."), {"CoeffCount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Edit28->setText(folder.Path("run.txt"));
        form->edRv3->setText("22,5");
        form->edInertieT->setText("0,16");
        form->tbLisse->setValue(12);
        dialogs.messages.clear();
        c.arrange();
        const TCurveStore before = form->CurveStore;
        AddAsTheProgram(*form, c.stored ? static_cast<QObject*>(form->btVehSelec) : form->btGraphC);
        EXPECT_EQ(Messages(), c.message.isNull() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(ChangedFields(before, form->CurveStore), c.changed)
            << StoreDifferences(before, form->CurveStore).join(" | ").toStdString();
        if (c.changed.isEmpty()) {
            EXPECT_TRUE(form->CurveStore == before);
        }
    }
    EXPECT_EQ(form->CurveStore.CoeffCount(), 8);

    // Seven curves held: an eighth from a run changes nothing.
    form->edInertieT->setText("0,16");
    form->tbLisse->setValue(12);
    form->Edit28->setText(folder.Path("run.txt"));
    for (int i = 1; i < MaxCurves; ++i) form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), MaxCurves);
    dialogs.messages.clear();
    const TCurveStore full = form->CurveStore;
    AddAsTheProgram(*form, form->btGraphC);
    EXPECT_EQ(Messages(), QStringList({"Nombre maximal de courbes atteint, veuillez effacer."}));
    EXPECT_TRUE(form->CurveStore == full) << StoreDifferences(full, form->CurveStore).join(" | ").toStdString();
}

// An add stopped after its run is read marks a curve shown and available,
// also when it adds none: the first add of a store shows it.
TEST_F(PowerTab, AnAddStoppedAfterItsRunMarksACurveShown)
{
    folder.Write("court.txt", RunFileText(run, MakeRun(run, 21, 2500, 6000, 0.2, 4), 0, 1e9f));
    struct Case {
        const char* name;
        const char* file;
        const char* gearSpeed;
        QStringList changed;
    };
    const Case cases[] = {
        {"a run line that is not a number", "lettre.txt", "22,5", {}},
        {"a gear speed that is not a number", "court.txt", "vite", {"CurveAvailable", "CurveDrawn"}},
        {"fewer samples than coefficients", "court.txt", "22,5", {"CurveAvailable", "CurveDrawn"}},
    };
    folder.Write("lettre.txt", "0;2500\r\n0,1;x\r\n0,2;2700\r\n");
    form->tbLisse->setValue(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<TForm1>();
        fresh->edRv3->setText(c.gearSpeed);
        fresh->tbLisse->setValue(20);
        fresh->Edit28->setText(folder.Path(c.file));
        dialogs.messages.clear();
        AddAsTheProgram(*fresh, fresh->btGraphC);
        EXPECT_EQ(Messages().size(), 1);
        EXPECT_EQ(fresh->CurveStore.CurveCount(), 0);
        EXPECT_EQ(ChangedFields(TCurveStore(), fresh->CurveStore), c.changed);
    }
}

// Where an add keeps what its steps did although it stops: a stored curve past
// the seventh leaves its column, count and range; a stored curve that an error
// follows stays counted; a fit that fails leaves the samples' maxima and the
// widened range; a drawing that fails leaves the curve.
TEST_F(PowerTab, WhatAnAddKeepsWhenItStops)
{
    folder.Write("vehicules.ini", "[Clio]\r\nnbcoeff=2\r\nr0=1500\r\nrfin=6500\r\ncoeff0=0,01\r\ncoeff1=100\r\n"
                                  "[Folle]\r\nnbcoeff=20\r\nr0=1500\r\nrfin=6500\r\ncoeff0=1E300\r\n");
    WriteRun("run.txt", StandardRun(1, 0.05, 2200, 6000));
    form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);

    // A stored curve and then a gear speed that is not a number: the stored
    // curve is counted, with its range; nothing is drawn.
    {
        const TCurveStore before = form->CurveStore;
        form->edVehName->setText("Clio");
        form->edRv3->setText("vite");
        dialogs.messages.clear();
        AddAsTheProgram(*form, form->btVehSelec);
        EXPECT_EQ(Messages(), QStringList({QString::fromUtf8("'vite' n'est pas une valeur en virgule flottante correcte.")}));
        TCurveStore expected = before;
        expected.Take(StoredCurveAdd(before, MakeStored({0.01, 100}, 1500, 6500)));
        EXPECT_EQ(FieldsOf(form->CurveStore), FieldsOf(expected));
        EXPECT_EQ(form->CurveStore.CurveCount(), 2);
        EXPECT_EQ(form->CurveStore.CurveRpmMin(), 1500);
        form->edRv3->setText("22,5");
    }

    // A stored curve that overflows where it is scanned: counted, the maxima
    // as they were.
    {
        const TCurveStore before = form->CurveStore;
        form->edVehName->setText("Folle");
        dialogs.messages.clear();
        AddAsTheProgram(*form, form->btVehSelec);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_EQ(form->CurveStore.CurveCount(), 3);
        EXPECT_EQ(form->CurveStore.CurveCoefficients(0, 2), 1e300);
        EXPECT_EQ(form->CurveStore.CurveCoeffCounts(2), 20);
        EXPECT_EQ(form->CurveStore.Maxima().power10, before.Maxima().power10);
        EXPECT_EQ(form->CurveStore.Maxima().torqueRpm, before.Maxima().torqueRpm);
        EXPECT_EQ(form->CurveStore.CoeffCount(), 20);
    }

    // A run whose fit refuses an engine speed with a fraction, after its
    // samples: the store takes their maxima and the range widened to the
    // run's, the count asked for; no curve.
    {
        form->Button11->click();
        WriteRun("run.txt", StandardRun(1, 0.05, 2200, 6000));
        form->btGraphC->click();
        const int n = MakeRun(run, 12000, 1500, 6800, 0.05, 4, 1.5);
        QList<QByteArray> lines = RunFileText(run, n, 0, 1e9f).split('\n');
        lines[40].replace("\r", ",5\r");
        folder.Write("demi.txt", lines.join('\n'));
        form->Edit28->setText(folder.Path("demi.txt"));
        form->tbLisse->setValue(9);
        const TCurveStore before = form->CurveStore;
        dialogs.messages.clear();
        AddAsTheProgram(*form, form->btGraphC);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].contains(",5")) << Messages()[0].toStdString();
        CurveAdd kept;
        kept.coeffCount = 9;
        kept.maxima = SampleMaxima(form->RunTable, before.Maxima(), n - 2);
        kept.range = WidenedRange(before.CommonRange(), RunCurveRange(form->RunTable.data(), n - 2));
        TCurveStore expected = before;
        expected.Take(kept);
        EXPECT_EQ(FieldsOf(form->CurveStore), FieldsOf(expected));
        // The run reached further and pulled harder than the first.
        EXPECT_LT(form->CurveStore.CurveRpmMin(), before.CurveRpmMin());
        EXPECT_GT(form->CurveStore.CurveRpmMax(), before.CurveRpmMax());
        EXPECT_GT(form->CurveStore.CurvePowerMax(), before.CurvePowerMax());
        EXPECT_EQ(form->CurveStore.CurveCount(), 1);
    }

    // A curve whose drawing divides by zero stays, with its range; the scales
    // are those of the last drawing.
    {
        form->Button11->click();
        const TCurveStore before = form->CurveStore;
        folder.Write("seule.txt", "0;3013\r\n0,0335;3050\r\n0,067;3090\r\n");
        form->Edit28->setText(folder.Path("seule.txt"));
        form->tbLisse->setValue(1);
        dialogs.messages.clear();
        AddAsTheProgram(*form, form->btGraphC);
        EXPECT_EQ(Messages(), QStringList({QString::fromUtf8("Division par zéro en virgule flottante.")}));
        EXPECT_EQ(form->CurveStore.CurveCount(), 1);
        EXPECT_EQ(form->CurveStore.CurveCoeffCounts(0), 1);
        EXPECT_EQ(form->CurveStore.CurveRpmMin(), 3013);
        EXPECT_EQ(form->CurveStore.CurveScaleRpm(), before.CurveScaleRpm());
    }
}

// A stored curve refused at the limit leaves its coefficients, count and
// range in the column past the seven curves; an error after it does not
// count it either, so seven stay seven.
TEST_F(PowerTab, AStoredCurvePastTheSeventhKeepsItsColumnOnly)
{
    folder.Write("vehicules.ini", "[Clio]\r\nnbcoeff=2\r\nr0=1500\r\nrfin=6500\r\ncoeff0=0,01\r\ncoeff1=100\r\n");
    WriteRun("run.txt", StandardRun());
    for (int i = 0; i < MaxCurves; ++i) form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), MaxCurves);
    form->edVehName->setText("Clio");
    for (const char* gearSpeed : {"22,5", "vite"}) {
        SCOPED_TRACE(gearSpeed);
        form->edRv3->setText(gearSpeed);
        const TCurveStore before = form->CurveStore;
        dialogs.messages.clear();
        AddAsTheProgram(*form, form->btVehSelec);
        ASSERT_EQ(Messages().size(), 1);
        const bool badGear = QString::fromLatin1(gearSpeed) == "vite";
        if (badGear) {
            EXPECT_TRUE(Messages()[0].startsWith("'vite'"));
        } else {
            EXPECT_EQ(Messages()[0], "Nombre maximal de courbes atteint, veuillez effacer.");
            EXPECT_EQ(ChangedFields(before, form->CurveStore),
                      (QStringList{"CoeffCount", "CurveCoeffCounts[7]", "CurveCoefficients[0][7]",
                                   "CurveCoefficients[1][7]", "CurveOwnRpmMax[7]", "CurveOwnRpmMin[7]", "CurveRpmMax",
                                   "CurveRpmMin"}));
        }
        EXPECT_EQ(form->CurveStore.CurveCount(), MaxCurves);
        EXPECT_EQ(form->CurveStore.CoeffCount(), 2);
        EXPECT_EQ(form->CurveStore.CurveCoefficients(1, 7), 100);
        EXPECT_EQ(form->CurveStore.CurveRpmMin(), 1500);
        EXPECT_EQ(form->CurveStore.CurveRpmMax(), 6500);
    }
}

// Each main window owns its curves, run table, constants and diagram: a
// second window starts as the program starts, whatever the first one did.
TEST_F(PowerTab, EachWindowStartsWithItsOwnCurvesAndDiagram)
{
    EXPECT_EQ(&form->CurveStore, &form->Curves.Store);
    EXPECT_EQ(&form->RunTable, &form->Curves.Runs);
    EXPECT_EQ(&form->RoadLoadConstants, &form->Curves.RoadLoad);
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    form->imLegMouseDown(form->imLeg, 0, 0, 5, 30);
    form->meReg->setPlainText("2000\n3000");
    form->mePow->setPlainText("50\n80");
    form->Button28->click();
    form->Diagram.AnimationRunning = true;
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    ASSERT_NE(form->RunTable[5].Rpm, 0);
    ASSERT_NE(form->Diagram.DiagramSpeedTable[1][0], 0);

    TForm1 second;
    EXPECT_TRUE(second.CurveStore == TCurveStore()) << StoreDifferences(TCurveStore(), second.CurveStore).join(" | ").toStdString();
    for (const RunRecord& r : second.RunTable) ASSERT_TRUE(r.Time == 0 && r.Rpm == 0 && r.RpmRate == 0 && r.Power10 == 0 && r.Torque10 == 0);
    const TRoadLoadConstants start;
    EXPECT_EQ(second.RoadLoadConstants.rho, start.rho);
    EXPECT_EQ(second.RoadLoadConstants.K2, start.K2);
    EXPECT_EQ(second.RoadLoadConstants.SaeFactor, start.SaeFactor);
    EXPECT_NE(form->RoadLoadConstants.K2, start.K2);
    EXPECT_EQ(second.Diagram.DiagramSpeedTable[1][0], 0);
    EXPECT_EQ(second.Diagram.DiagramGearSpeeds[0], 0);
    EXPECT_FALSE(second.Diagram.AnimationRunning);
    // The race window stops the race of the window it was given.
    TForm4 race(second.Diagram);
    second.Diagram.AnimationRunning = true;
    race.Button2Click(race.Button2);
    EXPECT_FALSE(second.Diagram.AnimationRunning);
    EXPECT_TRUE(form->Diagram.AnimationRunning);
}
