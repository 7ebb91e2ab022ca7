/*
 * Implements the drag-race window. The constructor lays out the track, the two car markers, the
 * buttons and the statistics. GO runs one race on Form1's Series8 and Series9 through RunRace,
 * which steps a DragRace in a loop on the user-interface thread, paced against the wall clock, and
 * ShowStep copies each step's state into the widgets. Stop and application quit end that loop only
 * by changing state the loop tests, which they can do because the loop processes pending events
 * after each step. AnimationRunning refers to the diagram's own flag, so the window must not
 * outlive that DiagramData.
 */
#include "diagram/anim.h"

#include <QCoreApplication>
#include <QEvent>
#include <cmath>

#include "app/main1.h"
#include "diagram/diagram_calc.h"
#include "platform/application.h"
#include "platform/chart.h"
#include "platform/services.h"

// Set by the constructor. The destructor clears it only when it still points at the window being
// destroyed, so destroying an older window leaves a newer one registered.
TForm4* Form4 = nullptr;

namespace {

// The race reads the diagram's chart series afresh at every step.
class SeriesCurve : public RaceCurve {
public:
    // The curve keeps the series pointer without owning it and reads the series on every call, so
    // the series must outlive the curve.
    explicit SeriesCurve(const vcl::TChartSeries* s) : s_(s) {}
    int Count() const override { return s_->Count(); }
    double X(int i) const override { return s_->XValue(i); }
    double Y(int i) const override { return s_->YValue(i); }
private:
    const vcl::TChartSeries* s_;
};

// Notices the application being asked to quit (the main window closed) while
// the race loop holds the user-interface thread.
class QuitWatch : public QObject {
public:
    // The filter is installed on the application object, so a QCoreApplication must exist.
    // Removing it in the destructor limits the watch to one race.
    QuitWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~QuitWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool quit = false;
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Quit && watched == QCoreApplication::instance()) quit = true;
        // Returning false lets the Quit event still reach the application.
        return false;
    }
};

} // namespace

TForm4::TForm4(DiagramData& diagram, QWidget* parent) : vcl::TForm(parent), AnimationRunning(diagram.AnimationRunning)
{
    Form4 = this;
    setObjectName(QStringLiteral("Form4"));
    SetCaption(QStringLiteral("Animation"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFixedClientSize(1037, 233);

    Shape1 = vcl::MakeShape(this, "Shape1", 8, 16, 1020, 33);
    // At one pixel per metre, the 0 m line is at x 20 and 1000 m is at x 1020, which is inside the
    // track's right edge at 8 + 1020 = 1028.
    Shape3 = vcl::MakeShape(this, "Shape3", 20, 16, 400, 33);
    Label1 = vcl::MakeLabel(this, "Label1", QStringLiteral("0"), 17, 52, 40, 15);
    Label2 = vcl::MakeLabel(this, "Label2", QStringLiteral("400"), 409, 52, 40, 15);
    Label3 = vcl::MakeLabel(this, "Label3", QStringLiteral("1000"), 1001, 52, 36, 15);
    // Each car is 4 pixels wide and starts at x 16, so its front edge touches the 0 m line at 20.
    shCar1 = vcl::MakeShape(this, "shCar1", 16, 24, 4, 2, Qt::red, Qt::red);
    shCar2 = vcl::MakeShape(this, "shCar2", 16, 37, 4, 2, Qt::blue, Qt::blue);

    QFont bold = font();
    bold.setBold(true);
    Button1 = vcl::MakeButton(this, "Button1", QStringLiteral("GO"), 8, 80, 80, 28);
    Button1->setFont(bold);
    Button2 = vcl::MakeButton(this, "Button2", QStringLiteral("Stop"), 8, 116, 80, 28);
    Button2->setFont(bold);
    cb1000m = vcl::MakeCheckBox(this, "cb1000m", QStringLiteral("1000m"), 8, 156, 80, 17, true);

    GroupBox1 = vcl::MakeGroup(this, "GroupBox1", QStringLiteral("Statistiques"), 100, 72, 929, 155);
    QWidget* g = GroupBox1;
    Label9 = vcl::MakeLabel(g, "Label9", QStringLiteral("Temps écoulé :"), 12, 24, 100, 17);
    Label4 = vcl::MakeValueLabel(g, "Label4", QStringLiteral("0s"), 116, 24, 160, 17, Label9);
    Label10 = vcl::MakeLabel(g, "Label10", QStringLiteral("Ecart :"), 12, 48, 100, 17);
    Label11 = vcl::MakeValueLabel(g, "Label11", QStringLiteral("0m 0km/h"), 116, 48, 190, 17, Label10);

    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label6 = vcl::MakeLabel(g, "Label6", QStringLiteral("Véhicule actuel"), 316, 20, 150, 17);
    Label5 = vcl::MakeValueLabel(g, "Label5", QStringLiteral("0km/h"), 480, 20, 100, 17, Label6);
    Memo1 = vcl::MakeMemo(g, "Memo1", 316, 40, 296, 106, QStringLiteral("Résultats du véhicule actuel"));
    Label8 = vcl::MakeLabel(g, "Label8", QStringLiteral("Véhicule mémorisé"), 622, 20, 150, 17);
    Label7 = vcl::MakeValueLabel(g, "Label7", QStringLiteral("0km/h"), 786, 20, 100, 17, Label8);
    Memo2 = vcl::MakeMemo(g, "Memo2", 622, 40, 296, 106, QStringLiteral("Résultats du véhicule mémorisé"));
    for (QLabel* l : {Label6, Label5}) l->setPalette(red);
    for (QLabel* l : {Label8, Label7}) l->setPalette(blue);
    Label6->setFont(bold);
    Label8->setFont(bold);

    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    QObject::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    CenterOnScreen();
}

TForm4::~TForm4()
{
    if (Form4 == this) Form4 = nullptr;
}

void TForm4::Button1Click(QObject*)
{
    if (!Form1) return;
    // The temporary curves live until RunRace returns, because temporaries last to the end of the
    // full expression.
    RunRace(SeriesCurve(Form1->Series8), SeriesCurve(Form1->Series9));
}

void TForm4::Button2Click(QObject*)
{
    // This only clears the flag; the race loop sees it after the current step and its event
    // processing.
    AnimationRunning = false;
}

void TForm4::RunRace(const RaceCurve& current, const RaceCurve& memorised)
{
    // One race at a time: a GO during a race is not a second race inside it.
    if (racing_) return;
    // The guard clears racing_ on every exit, including an exception. A GO clicked while events
    // are processed returns at the earlier check.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{racing_};
    racing_ = true;
    steps_ = 0;

    AnimationRunning = true;
    const vcl::TDateTime start = vcl::Now();
    DragRace race;
    // The scale labels are reset because ShowStep may have shifted them during the previous race.
    Label1->setText(QStringLiteral("0"));
    Label2->setText(QStringLiteral("400"));
    Label3->setText(QStringLiteral("1000"));
    race.Start(current, memorised);

    QuitWatch watch;
    QStringList linesA, linesB;
    for (;;) {
        // When the box is checked, the race ends as soon as either car passes 1000 m. Otherwise
        // only Stop or the application quitting end the loop.
        if (cb1000m->isChecked() && (race.A.d > 1000 || race.B.d > 1000)) break;
        if (!AnimationRunning || watch.quit) break;
        // TDateTime counts days, so multiplying by 86,400,000 gives milliseconds. For example,
        // half a second is 0.5 / 86400 of a day, which gives 500.
        const long long ms = std::llround((vcl::Now() - start) * 86400000.0);
        // The loop spins without processing events until real time reaches the simulated time. For
        // example, with race.t at 1.25, the next step waits until 1250 ms have passed.
        if (ms / 1000.0 < race.t) continue;
        // The lists are cleared so the memos receive only this step's lines.
        linesA.clear();
        linesB.clear();
        race.Step(current, memorised, CurrentVmax, MemorisedVmax, linesA, linesB);
        ++steps_;
        ShowStep(race, linesA, linesB);
        // This is the only point in the loop where Stop clicks and the quit event are delivered.
        vcl::TApplication::ProcessMessages();
    }
}

void TForm4::ShowStep(const DragRace& race, const QStringList& linesA, const QStringList& linesB)
{
    const int zero = Shape3->x();
    // Example: with d at 100.7 and carOffset at 4, the car's left edge moves to Trunc(20 + 100.7 -
    // 4) = 116.
    shCar1->move(static_cast<int>(vcl::Trunc(zero + static_cast<vcl::Extended>(race.A.d) - race.carOffset)), shCar1->y());
    // The second car and the gap are updated only when the race has a memorised curve.
    if (race.withB) {
        shCar2->move(static_cast<int>(vcl::Trunc(zero + static_cast<vcl::Extended>(race.B.d) - race.carOffset)),
                     shCar2->y());
        Label11->setText(race.GapText());
    }
    Label4->setText(race.TimeText());
    Label5->setText(DragRace::SpeedText(race.A));
    Label7->setText(DragRace::SpeedText(race.B));
    for (const QString& l : linesA) Memo1->Add(l);
    for (const QString& l : linesB) Memo2->Add(l);
    // When the offset differs from carOffset, the scale labels are renumbered. For example, an
    // offset of 504 shows 500, 900 and 1500 m.
    if (race.offset != race.carOffset) {
        Label1->setText(vcl::IntToStr(race.offset - 4));
        Label2->setText(vcl::IntToStr(race.offset + 396));
        Label3->setText(vcl::IntToStr(race.offset + 996));
    }
}

