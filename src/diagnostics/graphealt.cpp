/*
 * The boost graph window is a chart against elapsed time, with engine speed in red on the left
 * axis and boost in mbar in green on the right. Form3 points at the window while it exists, and
 * AddBoostGraphPoint adds each reply to one of the two series.
 */
#include "diagnostics/graphealt.h"

#include "app/main1.h"

TForm3* Form3 = nullptr;

double BoostGraphX(vcl::TDateTime now, vcl::TDateTime start)
{
    return static_cast<double>(vcl::SecondsWithinHour(now - start));
}

// Boost is the manifold pressure in kPa converted to mbar, minus the atmospheric pressure.
// Example: 150 kPa with 1013 mbar gives 1500 - 1013 = 487 mbar.
double BoostMbar(float manifoldKpa, int atmosphericMbar)
{
    return static_cast<double>(manifoldKpa * static_cast<vcl::Extended>(10) - atmosphericMbar);
}

TForm3::TForm3(QWidget* parent) : vcl::TForm(parent)
{
    // Form3 is set on construction and cleared only by the window it points at.
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    SetCaption(QStringLiteral("Graphe alternatif"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetFixedClientSize(630, 380);

    Chart1 = new vcl::TChart(this, "Chart1");
    Chart1->setGeometry(0, 0, 630, 380);
    Chart1->SetTitleVisible(false);
    Chart1->LeftAxis().SetTitle(QStringLiteral("RPM"));
    Chart1->LeftAxis().SetGrid(false);
    Chart1->RightAxis().SetTitle(QStringLiteral("mBar"));
    // Round graduations, and bounds that move only when the points pass one:
    // an hour of points keeps its view steady.
    for (vcl::TChartAxis* axis : {&Chart1->BottomAxis(), &Chart1->LeftAxis(), &Chart1->RightAxis()}) {
        axis->SetRoundGraduations(true);
        axis->SetRoundBounds(true);
    }
    Series1 = Chart1->AddSeries("Series1", QStringLiteral("RPM"), vcl::TChartSeries::Kind::Line);
    Series1->SetColor(Qt::red);
    Series1->SetKeepXAscending(true);
    Series2 = Chart1->AddSeries("Series2", QStringLiteral("mBar"), vcl::TChartSeries::Kind::Line);
    Series2->SetColor(Qt::green);
    Series2->SetVerticalAxis(vcl::TAxisSide::Right);
    Series2->SetKeepXAscending(true);

    Button1 = vcl::MakeButton(this, "Button1", QStringLiteral("Button1"), 8, 8, 75, 25);
    Button2 = vcl::MakeButton(this, "Button2", QStringLiteral("Button2"), 88, 8, 75, 25);
    Button1->setVisible(false);
    Button2->setVisible(false);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });

    GraphStartTime = 0;
    CenterOnScreen();
}

TForm3::~TForm3()
{
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::AddBoostGraphPoint(float value, bool isRpm)
{
    const double x = BoostGraphX(vcl::Now(), GraphStartTime);
    if (isRpm) Series1->AddXY(x, value);
    else Series2->AddXY(x, BoostMbar(value, vcl::StrToInt(Form1->edGPatm->text())));
}

void TForm3::Button1Click(QObject*) {}
