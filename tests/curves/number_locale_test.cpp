// The road from a vehicle profile to its curve, statistics, exports and
// acceleration diagram, on a machine whose numbers use a comma and on one
// whose numbers use a point: the same vehicle and run, each written in its
// machine's numbers, give the same figures.
#include <QRegularExpression>

#include "curves/power_fixture.h"
#include "diagram/anim.h"
#include "diagram/diagram_calc.h"
#include "platform/inifile.h"
#include "support/locale_guard.h"

namespace {

// A vehicle as a French Windows machine writes it; a point machine writes the
// same with points.
struct ProfileKey {
    const char* key;
    const char* value;
};
const ProfileKey kClio[] = {
    {"couple conique", "4,21"}, {"1e", "3,73"},      {"2e", "2,05"},       {"3e", "1,39"},     {"4e", "1,03"},
    {"5e", "0,82"},            {"6e", "0"},         {"v1e", "0"},         {"v2e", "0"},       {"v3e", "0"},
    {"v4e", "0"},              {"v5e", "0"},        {"v6e", "0"},         {"jante", "15"},    {"aspect", "55"},
    {"largeur", "195"},        {"PT", "12,5"},      {"inertieR", "16,5"}, {"inertieT", "0,18"}, {"SCX", "0,66"},
    {"altitude", "1013"},      {"t°", "18,5"},      {"humidite", "12,3"}, {"masse", "1090"},  {"masseeqpt", "80"},
    {"cylindree", "1598"},     {"nbcyl", "4"},
};

// What the user sees and keeps at each step, texts and figures apart.
struct Road {
    QStringList messages;
    QStringList texts;
    std::vector<double> figures;
};

// The statistics' figures, by label.
QStringList ValueLabels(QWidget* group)
{
    QStringList out;
    for (QLabel* l : group->findChildren<QLabel*>()) {
        const QString name = l->objectName();
        if (name.startsWith(QStringLiteral("lb")) && !name.endsWith(QStringLiteral("Caption")))
            out << name + QLatin1Char('=') + l->text();
    }
    return out;
}

void AddSeries(Road& road, const vcl::TChartSeries* s)
{
    road.figures.push_back(s->Count());
    for (int i = 0; i < s->Count(); ++i) {
        road.figures.push_back(s->XValue(i));
        road.figures.push_back(s->YValue(i));
    }
}

// The whole road with the given decimal separator, in a fresh program folder.
Road DriveTheRoad(QChar separator)
{
    ScopedDecimalSeparator numbers(separator);
    const auto local = [separator](const char* text) {
        return QString::fromUtf8(text).replace(QLatin1Char(','), separator);
    };
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    {
        vcl::TIniFile ini(TForm1::VehicleFileName(), vcl::TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("liste"), QStringLiteral("Clio"), QStringLiteral("Clio"));
        for (const ProfileKey& k : kClio) ini.WriteString(QStringLiteral("Clio"), QString::fromUtf8(k.key), local(k.value));
        ini.UpdateFile();
    }
    auto form = std::make_unique<TForm1>();
    auto race = std::make_unique<TForm4>(form->Diagram);
    Road road;

    // Load and select the vehicle: the road-load constants, tyre and gears.
    form->lbVeh->setCurrentRow(0);
    form->lbVehClick(form->lbVeh);
    form->btVehSelec->click();
    road.texts << form->lbK1->text() << form->lbK2->text() << form->lbK3->text() << form->lbSAE->text()
               << form->edCirc->text() << form->edF->text();
    for (QLineEdit* e : form->DiagramGearEdits()) road.texts << e->text();

    // A run in third, written as the run export writes it, becomes a curve.
    static RunSample run[12000];
    const int n = MakeRun(run, 12000, 2200, 6500, 0.05, 3);
    folder.Write(QStringLiteral("run.txt"), RunFileText(run, n, 0, 1e9f));
    road.texts << QString::fromLatin1(folder.Read(QStringLiteral("run.txt")).left(40));
    form->Edit28->setText(folder.Path(QStringLiteral("run.txt")));
    form->cbGear->setCurrentIndex(2);
    form->btGraphC->click();
    road.texts << ValueLabels(form->GroupBox9) << form->Memo2->Lines();
    const TCurveStore& s = form->CurveStore;
    road.figures.insert(road.figures.end(), {double(s.CurveCount()), double(s.CoeffCount()), s.CurveRpmMin(), s.CurveRpmMax(),
                                             s.CurvePowerMax(), s.CurveTorqueMax()});
    for (int i = 0; i < s.CoeffCount(); ++i) road.figures.push_back(s.CurveCoefficients(i, 0));

    // The curve export, and the curve linked to the vehicle.
    dialogs.saveAnswers = {folder.Path(QStringLiteral("clio.csv"))};
    form->Button4->click();
    road.texts << QString::fromLatin1(folder.Read(QStringLiteral("clio.csv"))).split(QStringLiteral("\r\n"));
    dialogs.yesNoAnswers = {true};
    form->Button21->click();
    {
        const vcl::TIniFile ini(TForm1::VehicleFileName());
        for (const QString& key : ini.ReadSection(QStringLiteral("Clio")))
            road.texts << key + QLatin1Char('=') + ini.ReadString(QStringLiteral("Clio"), key, QString());
    }

    // The acceleration diagram of the curve, its fixed scale and an overtaking time.
    form->Button29->click();
    road.texts << form->meReg->Lines() << form->mePow->Lines();
    form->cbMax->setChecked(true);
    form->Button28->click();
    road.texts << form->meDRes->Lines() << form->meDpas->Lines();
    for (const vcl::TChartSeries* series : {form->Series1, form->Series2, form->Series3, form->Series7, form->Series8})
        AddSeries(road, series);
    road.figures.push_back(race->CurrentVmax);
    form->cbAE->setChecked(false);
    form->Button35->click();
    road.figures.insert(road.figures.end(), {form->Chart1->LeftAxis().Minimum(), form->Chart1->LeftAxis().Maximum(),
                                             form->Chart1->BottomAxis().Maximum()});
    form->Button34->click();
    road.texts << form->lbResRepr->text();

    road.messages = dialogs.MessageTexts();
    return road;
}

} // namespace

TEST(NumberLocale, APointMachineDrivesTheSameRoadAsACommaMachine)
{
    const Road comma = DriveTheRoad(QLatin1Char(','));
    const Road point = DriveTheRoad(QLatin1Char('.'));
    EXPECT_TRUE(comma.messages.isEmpty()) << comma.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(point.messages.isEmpty()) << point.messages.join(QLatin1Char('|')).toStdString();

    // The figures are the same to the last bit.
    ASSERT_EQ(point.figures.size(), comma.figures.size());
    for (size_t i = 0; i < comma.figures.size(); ++i) EXPECT_EQ(point.figures[i], comma.figures[i]) << i;

    // Every text is the same but for its decimal separator.
    ASSERT_EQ(point.texts.size(), comma.texts.size());
    const QRegularExpression commaDecimal(QStringLiteral("\\d,\\d"));
    int decimals = 0;
    for (qsizetype i = 0; i < comma.texts.size(); ++i) {
        EXPECT_EQ(QString(point.texts[i]).replace(QLatin1Char('.'), QLatin1Char(',')), comma.texts[i]) << i;
        EXPECT_FALSE(point.texts[i].contains(commaDecimal)) << point.texts[i].toStdString();
        if (comma.texts[i].contains(commaDecimal)) ++decimals;
    }
    // The road wrote numbers with decimals all along: constants, gears, the
    // run, the statistics, both exports and the diagram.
    EXPECT_GT(decimals, 100);
    EXPECT_GT(comma.figures.size(), 100u);
}
