// Drawing, legend, statistics, read-out, clearing and export of the curves.
#include <QFileInfo>

#include "curves/curve_add.h"
#include "curves/curve_draw.h"
#include "curves/curve_export.h"
#include "power_fixture.h"
#include "support/click.h"
#include "support/fifo_guard.h"
#include "support/screenshot.h"
#include "support/special_files.h"
#include "curves/curve_data.h"
#include "support/curve_store_fixture.h"

namespace {

// Images of the form's sizes for the drawing alone.
struct Canvases {
    QImage curves{538, 240, QImage::Format_RGB32}, legend{199, 88, QImage::Format_RGB32}, axes{599, 263, QImage::Format_RGB32};
    vcl::TCanvas c{&curves}, l{&legend}, a{&axes};
    CurveView View() { return CurveView{{c, 538, 240}, {l, 199, 88}, {a, 599, 263}}; }
    Canvases()
    {
        for (QImage* i : {&curves, &legend, &axes}) i->fill(Qt::white);
    }
};

// A store holding one constant-torque curve over 2000..6000 rpm (or up to
// rpmMax), with maxima.
TCurveStore OneFlatCurve(double torqueNm, const CurveMaxima& m = {}, float rpmMax = 6000)
{
    TCurveStore s;
    AddCurve(s, MakeCurve({torqueNm}), RpmRange{2000, rpmMax}, m);
    return s;
}

// Drawing options with a 1600 cm3 engine.
ShowCurvesOptions Options(std::function<void(CurveStat, const QString&)> setStat)
{
    ShowCurvesOptions o;
    o.vehicleName = "Clio";
    o.displacement = [] { return 1600.0L; };
    o.setStat = std::move(setStat);
    return o;
}

TEST(CurveStatistics, LabelsOfTheWorkedExample)
{
    TCurveStore s = OneFlatCurve(150, {1234, 5500, 1180, 1567, 3000});
    Canvases cv;
    std::map<CurveStat, QString> shown;
    const ShowCurvesOptions o = Options([&](CurveStat st, const QString& t) { shown[st] = t; });
    ShowCurves(s, CurveReader{s, false, 1}, cv.View(), o, true);
    EXPECT_EQ(shown[CurveStat::Pmax], "123cv (90kW) - 5500tr/mn");
    EXPECT_EQ(shown[CurveStat::Cmax], "156Nm - 3000tr/mn");
    EXPECT_EQ(shown[CurveStat::Elasticite], "1,38");
    EXPECT_EQ(shown[CurveStat::PCratio], "75%");
    EXPECT_EQ(shown[CurveStat::MeanPsi], "12,3bar");
    EXPECT_EQ(shown[CurveStat::Pspe], "77cv/L (56kW/L)");
    EXPECT_EQ(shown[CurveStat::Cspe], "97Nm/L");
    // Flat torque: power grows with rpm, its mean over 2000..6000 is two thirds of its top.
    EXPECT_EQ(shown[CurveStat::CoeffRempl], "66%");
    // Mean of 150 Nm over 2000..6000 rpm: 4000 x 150 / 7021 = 85,46 cv.
    EXPECT_EQ(shown[CurveStat::PowEff], "85,4cv");
    EXPECT_FLOAT_EQ(s.CurveScaleRpm(), 538.f / 4000);
    EXPECT_FLOAT_EQ(s.CurveScalePower(), 240.f / 1234);
    EXPECT_FLOAT_EQ(s.CurveScaleTorque(), 240.f / 1567);
}

TEST(CurveStatistics, ZeroDivisorsStopWhereTheyAreMet)
{
    struct Case {
        const char* name;
        float rpmMax, powerMax, torqueMax;
        int torqueMaxRpm;
        long double displacement;
        size_t labelsSet;
    };
    const Case cases[] = {
        {"EqualRange", 2000, 1000, 1500, 3000, 1600, 0},
        {"NoPowerMax", 6000, 0, 1500, 3000, 1600, 0},
        {"NoTorqueRpm", 6000, 1000, 1500, 0, 1600, 2},
        {"NoDisplacement", 6000, 1000, 1500, 3000, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCurveStore s = OneFlatCurve(150, {c.powerMax, 5000, 1200, c.torqueMax, c.torqueMaxRpm}, c.rpmMax);
        Canvases cv;
        std::vector<CurveStat> set;
        ShowCurvesOptions o = Options([&](CurveStat st, const QString&) { set.push_back(st); });
        o.displacement = [&] { return c.displacement; };
        EXPECT_THROW(ShowCurves(s, CurveReader{s, false, 1}, cv.View(), o, true), vcl::EMathError);
        EXPECT_EQ(set.size(), c.labelsSet);
    }
}

TEST(CurveDrawing, CurvesLegendAndAxesWhereTheyBelong)
{
    TCurveStore s = OneFlatCurve(150, {static_cast<float>(6000 * 150 / 7021.0 * 10), 6000, 1500, 1500, 2000});
    AddCurve(s, MakeCurve({100}));   // second curve, lower
    Canvases cv;
    const ShowCurvesOptions o = Options([](CurveStat, const QString&) {});
    ShowCurves(s, CurveReader{s, false, 1}, cv.View(), o, true);

    auto columnHas = [](const QImage& img, int x, int y0, int y1, QColor c) {
        for (int y = y0; y <= y1; ++y)
            if (img.pixelColor(x, y) == c) return true;
        return false;
    };
    // Torque of curve 0 flat at the top edge, of curve 1 at two thirds.
    EXPECT_TRUE(columnHas(cv.curves, 269, 0, 1, CurveTorqueColour(0)));
    EXPECT_TRUE(columnHas(cv.curves, 269, 79, 81, CurveTorqueColour(1)));
    EXPECT_FALSE(columnHas(cv.curves, 269, 5, 75, CurveTorqueColour(0)));
    // Power of curve 0 rising from a third of the height to the top right corner.
    EXPECT_TRUE(columnHas(cv.curves, 530, 0, 5, CurvePowerColour(0)));
    EXPECT_TRUE(columnHas(cv.curves, 1, 158, 162, CurvePowerColour(0)));
    // Legend: swatches of both rows, the name on the last row only.
    EXPECT_EQ(cv.legend.pixelColor(10, 4), CurvePowerColour(0));
    EXPECT_EQ(cv.legend.pixelColor(10, 9), CurveTorqueColour(0));
    EXPECT_EQ(cv.legend.pixelColor(10, 15), CurvePowerColour(1));
    EXPECT_EQ(cv.legend.pixelColor(10, 20), CurveTorqueColour(1));
    auto inkIn = [](const QImage& img, QRect r) {
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ink += img.pixelColor(x, y) != QColor(Qt::white);
        return ink;
    };
    EXPECT_EQ(inkIn(cv.legend, QRect(30, 0, 160, 11)), 0);
    EXPECT_GT(inkIn(cv.legend, QRect(30, 11, 160, 11)), 10);

    // Axes: frame, tick, dotted grey grid, rpm graduations.
    EXPECT_EQ(cv.axes.pixelColor(30, 100), QColor(Qt::black));
    EXPECT_EQ(cv.axes.pixelColor(300, 243), QColor(Qt::black));
    EXPECT_EQ(cv.axes.pixelColor(569, 100), QColor(Qt::black));
    // Ten power ticks on the left, each with its dotted grey grid line.
    std::vector<int> ticks;
    for (int y = 0; y < 243; ++y)
        if (cv.axes.pixelColor(28, y) == QColor(Qt::black)) ticks.push_back(y);
    ASSERT_EQ(ticks.size(), 10u);
    // Graduated on the last curve's own top power (2/3 of the highest): the top
    // tick at 243 - 160, then every tenth of it.
    EXPECT_NEAR(ticks[0], 83, 1);
    EXPECT_NEAR(ticks[9], 227, 1);
    int grey = 0;
    for (int x = 31; x < 569; ++x) grey += cv.axes.pixelColor(x, ticks[4]) == QColor(128, 128, 128);
    EXPECT_GT(grey, 200);
    EXPECT_LT(grey, 300);   // dotted, not solid
    EXPECT_GT(inkIn(cv.axes, QRect(18, 248, 40, 14)), 10);   // "2000" under the first tick

    // Without a new maximum the axes are left as they were.
    cv.axes.fill(Qt::white);
    ShowCurves(s, CurveReader{s, false, 1}, cv.View(), o, false);
    EXPECT_EQ(inkIn(cv.axes, cv.axes.rect()), 0);
}

TEST(CurveDrawing, NothingTickedStillGivesStatisticsAndAxes)
{
    TCurveStore s = OneFlatCurve(150, {1281, 6000, 1500, 1500, 2000});
    Canvases cv;
    int labels = 0;
    ShowCurvesOptions o = Options([&](CurveStat, const QString&) { ++labels; });
    o.power = o.torque = o.grid = false;
    ShowCurves(s, CurveReader{s, false, 1}, cv.View(), o, true);
    EXPECT_EQ(labels, 9);
    for (const QImage* img : {&cv.curves, &cv.legend})
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x) ASSERT_EQ(img->pixelColor(x, y), QColor(Qt::white));
    EXPECT_EQ(cv.axes.pixelColor(30, 100), QColor(Qt::black));
    EXPECT_EQ(cv.axes.pixelColor(300, 100), QColor(Qt::white));   // no grid
}

// The figures of the scales show whole, the top ones included, which sit at
// the image's top edge: from the last curve's own top power, or a stored
// maximum a little under it (the maxima are scanned every 50 rpm, the top
// power every 10 rpm), which puts them above the edge.
TEST(CurveDrawing, EveryFigureOfTheAxesShowsWhole)
{
    struct Case {
        const char* what;
        CurveMaxima maxima;
        bool topTickDrawn;
    };
    const Case cases[] = {
        {"top power as scanned", {1281, 6000, 1500, 1500, 2000}, true},
        {"stored maximum under the top power", {1250, 5950, 1500, 1480, 2000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCurveStore s = OneFlatCurve(150, c.maxima);
        Canvases cv;
        std::vector<std::pair<QRect, QString>> figures;
        cv.a.OnTextOut = [&](const QRect& box, const QString& text) { figures.push_back({box, text}); };
        ShowCurves(s, CurveReader{s, false, 1}, cv.View(), Options([](CurveStat, const QString&) {}), true);
        ASSERT_EQ(figures.size(), 30u);   // power, torque, engine speed
        for (const auto& [box, text] : figures)
            EXPECT_TRUE(cv.axes.rect().contains(box)) << text.toStdString() << " at " << box.x() << "," << box.y();
        // The top power figure: a tenth of 10 x the top power, beside its tick.
        const auto& [topBox, topText] = figures[9];
        EXPECT_EQ(topText, "128");
        EXPECT_EQ(topBox.x(), 1);
        if (c.topTickDrawn) {
            int tick = 0;
            while (tick < 243 && cv.axes.pixelColor(28, tick) != QColor(Qt::black)) ++tick;
            EXPECT_LE(topBox.top(), tick);
            EXPECT_GE(topBox.bottom(), tick);
        }
        // The top torque figure at the right, whole too.
        EXPECT_EQ(figures[19].second, c.maxima.torque10 == 1500 ? "150" : "148");
        EXPECT_EQ(figures[19].first.top(), 0);
    }
}

TEST(CurveDrawing, ColoursOfTheSevenCurves)
{
    EXPECT_EQ(CurvePowerColour(0), QColor(40, 40, 255));
    EXPECT_EQ(CurveTorqueColour(0), QColor(255, 40, 40));
    EXPECT_EQ(CurvePowerColour(5), QColor(240, 240, 255));
    EXPECT_EQ(CurveTorqueColour(3), QColor(255, 160, 160));
    // The seventh stays visible on white.
    EXPECT_LT(CurvePowerColour(6).lightness(), 120);
    EXPECT_LT(CurveTorqueColour(6).lightness(), 120);
}

// --- on the window ---------------------------------------------------------------

TEST_F(PowerTab, SevenOverlaidCurvesAsTheUserSeesThem)
{
    const double rates[] = {1, 0.93, 0.86, 1.08, 0.8, 0.97, 0.9};
    for (int k = 0; k < 7; ++k) {
        const int n = MakeRun(run, 12000, 2200 + 60 * k, 6500 - 40 * k, 0.05, 20 + k, rates[k]);
        WriteRun(QStringLiteral("run%1.txt").arg(k), n);
        form->tbLisse->setValue(8 + 2 * k);
        form->btGraphC->click();
    }
    ASSERT_EQ(form->CurveStore.CurveCount(), 7);
    ASSERT_TRUE(Messages().isEmpty());
    // Every curve left its mark.
    for (int k = 0; k < 7; ++k) {
        int hits = 0;
        const QImage& img = form->Image1->Picture();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) hits += img.pixelColor(x, y) == CurvePowerColour(k);
        EXPECT_GT(hits, 50) << k;
    }
    form->Image1MouseMove(form->img2, 0, 300, 100);
    vcl::SetTabVisible(form->PageControl1, form->tsPuissance, true);
    form->PageControl1->setCurrentWidget(form->tsPuissance);
    form->show();
    EXPECT_TRUE(ShotSaved(form->grab().toImage(), folder.Path(QStringLiteral("seven_curves.png"))));
}

TEST_F(PowerTab, ReadOutUnderTheMouse)
{
    form->Image1MouseMove(form->Image1, 0, 200, 50);   // nothing drawn yet
    EXPECT_EQ(form->lbStats->text(), QString::fromUtf8("Puissance / couple / régime"));

    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    const TCurveStore& s = form->CurveStore;
    const int x = 200;
    const float r = static_cast<float>((x - 29) / vcl::Extended(s.CurveScaleRpm()) + s.CurveRpmMin());
    const int n = static_cast<int>(r);
    form->Image1MouseMove(form->img2, 0, x, 10);
    EXPECT_EQ(form->lbStats->text(), QStringLiteral("%1tr/mn - %2Nm - %3Cv")
                                         .arg(n)
                                         .arg(vcl::Trunc(form->EvaluateCurve(0, n, false)) / 10)
                                         .arg(vcl::Trunc(form->EvaluateCurve(0, n, true)) / 10));

    // At the lower end, or beyond the upper one, nothing changes.
    const QString shown = form->lbStats->text();
    form->Image1MouseMove(form->Image1, 0, 29, 10);
    form->Image1MouseMove(form->Image1, 0, 29 + 540, 10);
    EXPECT_EQ(form->lbStats->text(), shown);

    // After "Effacer" the read-out stays silent.
    form->Button11->click();
    form->Image1MouseMove(form->Image1, 0, 200, 10);
    EXPECT_EQ(form->lbStats->text(), shown);
}

TEST_F(PowerTab, LegendRowsSelectTheCurveRead)
{
    struct Case { int y, row; };
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{50, 4}, Case{87, 7}}) {
        form->imLegMouseDown(form->imLeg, 0, 0, 5, c.y);
        EXPECT_EQ(form->CurveStore.SelectedCurve(), c.row) << c.y;
    }
}

TEST_F(PowerTab, ClearEmptiesTheStoreAndBlanks)
{
    WriteRun("run.txt", StandardRun());
    form->btGraphC->click();
    form->imLegMouseDown(form->imLeg, 0, 0, 5, 30);
    const double coeff = form->CurveStore.CurveCoefficients(0, 0);
    const QString pmax = form->lbPmax->text();
    form->Button11->click();
    const TCurveStore& s = form->CurveStore;
    EXPECT_EQ(s.CurveCount(), 0);
    EXPECT_EQ(s.SelectedCurve(), 0);
    EXPECT_EQ(s.CurveRpmMin(), 32000);
    EXPECT_EQ(s.CurveRpmMax(), 0);
    EXPECT_EQ(s.CurvePowerMax(), 0);
    EXPECT_EQ(s.CurveTorqueMax(), 0);
    EXPECT_EQ(s.CurveTorqueAtPowerMax(), 0);
    EXPECT_EQ(s.CurveCoefficients(0, 0), coeff);
    EXPECT_TRUE(s.CurveAvailable() && s.CurveDrawn());
    EXPECT_EQ(form->lbPmax->text(), pmax);
    for (vcl::TImage* img : {form->Image1, form->img2, form->imLeg}) {
        const QImage& p = img->Picture();
        for (int y = 0; y < p.height(); y += 3)
            for (int x = 0; x < p.width(); x += 3) ASSERT_EQ(p.pixelColor(x, y), QColor(Qt::white));
    }
    // The next curve sets maxima from zero.
    WriteRun("low.txt", MakeRun(run, 12000, 2500, 5000, 0.05, 8, 0.5));
    form->btGraphC->click();
    EXPECT_EQ(s.CurveCount(), 1);
    EXPECT_GT(s.CurvePowerMax(), 0);
}

TEST_F(PowerTab, ASecondCurveBelowTheMaximaRedrawsTheAxesOnlyForAWiderRange)
{
    struct Case {
        const char* name;
        double from, to;
        bool axesKept;
    };
    // Gentler runs: the first within the first curve's speeds, the second below them.
    for (const Case c : {Case{"Within", 2700, 5200, true}, Case{"Wider", 1800, 4000, false}}) {
        SCOPED_TRACE(c.name);
        form->Button11->click();
        WriteRun("run.txt", StandardRun(1, 0.05, 2500, 6000));
        form->btGraphC->click();
        const TCurveStore first = form->CurveStore;
        const QImage axes = form->img2->Picture();
        WriteRun("low.txt", MakeRun(run, 12000, c.from, c.to, 0.05, 8, 0.5));
        form->btGraphC->click();
        ASSERT_EQ(form->CurveStore.CurveCount(), 2);
        EXPECT_EQ(form->CurveStore.CurvePowerMax(), first.CurvePowerMax());
        EXPECT_EQ(form->CurveStore.CurveTorqueMax(), first.CurveTorqueMax());
        EXPECT_EQ(form->CurveStore.CurvePowerMaxRpm(), first.CurvePowerMaxRpm());
        EXPECT_EQ(form->CurveStore.CurveRpmMin() == first.CurveRpmMin(), c.axesKept);
        EXPECT_EQ(form->img2->Picture() == axes, c.axesKept);
    }
}

TEST_F(PowerTab, ExportWritesTheLastCurveEveryFiftyRpm)
{
    // First sample at 2460 rpm, last processed one at 6390 rpm.
    QByteArray text;
    for (int i = 0; i <= 80; ++i) {
        const int rpm = i == 0 ? 2460 : i == 79 ? 6390 : i == 80 ? 6420 : 2460 + 49 * i;
        text += vcl::FloatToStr(i * 0.1).toLatin1() + ";" + QByteArray::number(rpm) + "\r\n";
    }
    folder.Write("run.txt", text);
    form->Edit28->setText(folder.Path("run.txt"));
    form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    form->cbSAE->setChecked(true);
    form->RoadLoadConstants.SaeFactor = 1.04f;

    dialogs.saveAnswers = {folder.Path("clio.csv")};
    form->Button4->click();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, "Clio RS.csv");
    EXPECT_TRUE(dialogs.saveRequests[0].overwritePrompt);
    const QByteArray file = folder.Read("clio.csv");
    const QList<QByteArray> rows = file.split('\n');
    ASSERT_EQ(rows.size(), 80);   // 79 lines and the empty rest after the last CR LF
    EXPECT_TRUE(file.endsWith("\r\n"));
    EXPECT_TRUE(rows[0].startsWith("2400;"));
    EXPECT_TRUE(rows[78].startsWith("6300;"));
    EXPECT_EQ(rows[1], ("2450;" + vcl::FloatToStr(form->EvaluateCurve(0, 2450, true) * 0.1L) + ";" +
                        vcl::FloatToStr(form->EvaluateCurve(0, 2450, false) * 0.1L))
                               .toLatin1() + "\r");
    EXPECT_EQ(form->Memo2->LineCount(), 79);

    // Cancelled: nothing written, the memo as it was.
    form->Memo2->SetLines({"x"});
    form->Button4->click();
    EXPECT_EQ(form->Memo2->Lines(), QStringList({"x"}));
}

TEST_F(PowerTab, ExportWithinOneHundredRpmAndItsRefusals)
{
    folder.Write("run.txt", "0;3410\r\n0,1;3430\r\n0,2;3450\r\n0,3;3480\r\n0,4;3490\r\n");
    form->Edit28->setText(folder.Path("run.txt"));
    form->tbLisse->setValue(2);
    form->btGraphC->click();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    dialogs.saveAnswers = {folder.Path("un.csv")};
    form->Button4->click();
    EXPECT_TRUE(folder.Read("un.csv").startsWith("3400;"));
    EXPECT_EQ(folder.Read("un.csv").count('\n'), 1);

    // A folder that cannot take the file: the error is shown, nothing is left behind.
    dialogs.saveAnswers = {folder.Path("absent/dossier.csv")};
    EXPECT_THROW(form->Button4Click(form->Button4), vcl::EInOutError);
    EXPECT_FALSE(QFileInfo::exists(folder.Path("absent/dossier.csv")));

    // Empty store: no file asked for.
    form->Button11->click();
    const size_t asked = dialogs.saveRequests.size();
    form->Button4->click();
    EXPECT_EQ(dialogs.saveRequests.size(), asked);
    EXPECT_EQ(Messages().last(), QString::fromUtf8("Aucune courbe à exporter."));
}

TEST_F(PowerTab, ExportOfAStoredCurveWithoutRunTextUsesItsRange)
{
    folder.Write("vehicules.ini", "[Clio]\r\nnbcoeff=1\r\nr0=1520\r\nrfin=1790\r\ncoeff0=100\r\n");
    form->edVehName->setText("Clio");
    form->btGraphCClick(form->btVehSelec);
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    ASSERT_EQ(form->Memo1->LineCount(), 0);
    dialogs.saveAnswers = {folder.Path("stocke.csv")};
    form->Button4->click();
    EXPECT_EQ(folder.Read("stocke.csv"), "1500;" + vcl::FloatToStr(1500 * 100 / 7021.0L).toLatin1() +
                                             ";100\r\n1550;" + vcl::FloatToStr(1550 * 100 / 7021.0L).toLatin1() +
                                             ";100\r\n1600;" + vcl::FloatToStr(1600 * 100 / 7021.0L).toLatin1() +
                                             ";100\r\n1650;" + vcl::FloatToStr(1650 * 100 / 7021.0L).toLatin1() +
                                             ";100\r\n1700;" + vcl::FloatToStr(1700 * 100 / 7021.0L).toLatin1() +
                                             ";100\r\n");
}

// A curve kept with a vehicle, its range from r0 to rfin, added with no run text.
class StoredCurveExport : public PowerTab {
protected:
    void AddStored(int r0, int rfin)
    {
        folder.Write("vehicules.ini", "[Clio]\r\nnbcoeff=1\r\nr0=" + QByteArray::number(r0) + "\r\nrfin=" +
                                          QByteArray::number(rfin) + "\r\ncoeff0=100\r\n");
        form->edVehName->setText("Clio");
        form->btGraphCClick(form->btVehSelec);
        ASSERT_EQ(form->CurveStore.CurveCount(), 1);
        ASSERT_EQ(form->Memo1->LineCount(), 0);
    }
};

// A run that ends below its start (a coast-down) gives no line: nothing is
// asked for, written or put in the memo.
TEST_F(PowerTab, ExportWithNothingToWriteSaysSo)
{
    QByteArray run;
    for (int i = 0; i <= 20; ++i) run += vcl::FloatToStr(i * 0.1).toLatin1() + ";" + QByteArray::number(4500 - 60 * i) + "\r\n";
    folder.Write("run.txt", run);
    form->Edit28->setText(folder.Path("run.txt"));
    form->tbLisse->setValue(3);
    ClickAsTheUser(form->btGraphC);
    ASSERT_EQ(form->CurveStore.CurveCount(), 1) << Messages().join(" | ").toStdString();
    folder.Write("gardé.csv", "ancien\r\n");
    form->Memo2->SetLines({"x"});
    dialogs.messages.clear();
    dialogs.saveAnswers = {folder.Path("gardé.csv")};
    form->Button4->click();
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8("Aucune ligne à exporter : la plage de régime de la courbe est vide.")});
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_EQ(form->Memo2->Lines(), QStringList({"x"}));
    EXPECT_EQ(folder.Read("gardé.csv"), QByteArray("ancien\r\n"));
}

class CurveExportOnto : public StoredCurveExport, public ::testing::WithParamInterface<SpecialFileKind> {};

// A FIFO, a device, a socket or a folder chosen as the export: refused with its
// name, never opened nor replaced.
TEST_P(CurveExportOnto, IsRefusedAndLeftAsItWas)
{
    AddStored(1500, 1700);
    const QString path = folder.Path("clio.csv");
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot be made here";
    const NodeIdentity before = NodeOf(path);
    FifoGuard guard(path);
    dialogs.saveAnswers = {path};
    try {
        form->Button4Click(form->Button4);
        ADD_FAILURE() << "no error";
    } catch (const vcl::EInOutError& e) {
        EXPECT_EQ(e.Message(), NotRegularFileRefusal(path, GetParam()));
    }
    EXPECT_FALSE(guard.Fired());
    EXPECT_TRUE(NodeOf(path) == before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CurveExportOnto, ::testing::ValuesIn(SpecialFileKinds()),
                         [](const ::testing::TestParamInfo<SpecialFileKind>& i) { return std::string(i.param.name); });

TEST_F(PowerTab, DoubleClickHidesTheCoefficients)
{
    form->Memo4->setVisible(true);
    form->Memo4->OnDblClick();
    EXPECT_FALSE(form->Memo4->isVisibleTo(form.get()));
}

} // namespace
