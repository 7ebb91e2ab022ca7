// The "Diagramme d'acceleration" tab: data memos, chart, results and the
// overtaking group.
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QValueAxis>

#include "app/main1.h"
#include "app/open_dialog.h"
#include "curves/curve_store.h"
#include "diagram/anim.h"
#include "diagram/diagram_calc.h"
#include "platform/encoding.h"
#include "platform/services.h"

namespace {

// Lines of a data memo: a final line break typed by the user opens no line.
QStringList DataLines(const vcl::TMemo* memo)
{
    // Only an empty last line that follows at least one other line is dropped. "1000","" gives
    // "1000", while a single empty line is returned as it is.
    QStringList lines = memo->Lines();
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void AppendDataLine(vcl::TMemo* memo, const QString& line)
{
    // Going through DataLines means a trailing empty line left by typing leaves no blank line
    // before the new value.
    memo->SetLines(DataLines(memo) << line);
}

void DeleteLastDataLine(vcl::TMemo* memo)
{
    QStringList lines = DataLines(memo);
    if (lines.isEmpty()) return;
    lines.removeLast();
    memo->SetLines(lines);
}

DiagramPoints PointsOf(const vcl::TChartSeries* s)
{
    // Copies a chart series into plain points, in the series' index order, so the computation
    // works without the widgets. SetPoints writes them back.
    DiagramPoints points;
    points.reserve(static_cast<size_t>(s->Count()));
    for (int i = 0; i < s->Count(); ++i) points.emplace_back(s->XValue(i), s->YValue(i));
    return points;
}

void SetPoints(vcl::TChartSeries* s, const DiagramPoints& points)
{
    // Clearing first leaves the series with exactly the given points. Their order on the chart
    // then follows X.
    s->Clear();
    for (const QPointF& p : points) s->AddXY(p.x(), p.y());
}

} // namespace

// Index g is gear g+1, matching the gear columns of the diagram tables and the order of gearTexts.
QList<QLineEdit*> TForm1::DiagramGearEdits() const { return {edRv1, edRv2, edRv3, edRv4, edRv5, edRv6}; }

// Builds the data, chart, results and overtaking groups, plus a hidden options group. Then it
// connects the data and compute buttons; the chart and overtaking builders connect their own
// buttons.
void TForm1::BuildDiagramTab()
{
    QWidget* t = TabSheet9;
    QFont bold = font();
    bold.setBold(true);

    // Data.
    GroupBox21 = vcl::MakeGroup(t, "GroupBox21", QStringLiteral("Données"), 4, 4, 216, 396);
    QWidget* d = GroupBox21;
    Label92 = vcl::MakeLabel(d, "Label92", QStringLiteral("Régime (tr/mn)"), 8, 18, 96, 15);
    auto* lbValue = new QLabel(QStringLiteral("Valeur"), d);
    vcl::Place(lbValue, "lbDValue", 108, 18, 96, 15);
    edDReg = vcl::MakeEdit(d, "edDReg", QString(), 8, 36, 96, 21, Label92);
    edDPow = vcl::MakeEdit(d, "edDPow", QString(), 108, 36, 96, 21, lbValue);
    meReg = vcl::MakeMemo(d, "meReg", 8, 62, 96, 168, QStringLiteral("Régimes (tr/mn)"));
    mePow = vcl::MakeMemo(d, "mePow", 108, 62, 96, 168, QStringLiteral("Puissance ou couple"));
    for (vcl::TMemo* m : {meReg, mePow}) m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // rbDCV starts checked. Button28Click reads these three radios to choose cv, kW or Nm.
    rbDCV = vcl::MakeRadio(d, "rbDCV", QStringLiteral("Puissance(cv)"), 8, 236, 110, 17, true);
    rbDKW = vcl::MakeRadio(d, "rbDKW", QStringLiteral("(kW)"), 122, 236, 64, 17);
    rbDNM = vcl::MakeRadio(d, "rbDNM", QStringLiteral("Couple (Nm)"), 8, 256, 110, 17);
    // Two columns of buttons; the right one has the longer captions.
    constexpr int leftX = 4, leftW = 98, rightX = 104, rightW = 108;
    Button24 = vcl::MakeButton(d, "Button24", QStringLiteral("Ajouter valeur"), leftX, 280, leftW, 25);
    Button26 = vcl::MakeButton(d, "Button26", QStringLiteral("Supprimer valeur"), rightX, 280, rightW, 25);
    Button25 = vcl::MakeButton(d, "Button25", QStringLiteral("Source fichier"), leftX, 310, leftW, 25);
    Button29 = vcl::MakeButton(d, "Button29", QStringLiteral("Source mémoire"), rightX, 310, rightW, 25);
    Button27 = vcl::MakeButton(d, "Button27", QStringLiteral("Tout effacer"), leftX, 340, leftW, 25);
    Button28 = vcl::MakeButton(d, "Button28", QStringLiteral("Calculer"), rightX, 340, rightW, 25);
    Button28->setFont(bold);

    // Chart.
    GroupBox22 = vcl::MakeGroup(t, "GroupBox22", QStringLiteral("Courbes"), 224, 4, 420, 306);
    BuildDiagramChart(GroupBox22);

    // Results.
    GroupBox23 = vcl::MakeGroup(t, "GroupBox23", QStringLiteral("Résultats"), 648, 4, 203, 306);
    QWidget* r = GroupBox23;
    Label93 = vcl::MakeLabel(r, "Label93", QStringLiteral("Accélération max :"), 6, 18, 191, 15);
    meDRes = vcl::MakeMemo(r, "meDRes", 6, 36, 191, 112, QStringLiteral("Accélération max"));
    Label94 = vcl::MakeLabel(r, "Label94", QStringLiteral("Passage optimal des rapports :"), 6, 154, 191, 15);
    meDpas = vcl::MakeMemo(r, "meDpas", 6, 172, 191, 126, QStringLiteral("Passage optimal des rapports"));
    // The result memos are read-only and painted in the window colour. Only Button28Click writes
    // them.
    for (vcl::TMemo* m : {meDRes, meDpas}) {
        m->setReadOnly(true);
        QPalette p = m->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        m->setPalette(p);
    }

    // Advanced options: hidden; only the rolling resistance box is read.
    GroupBox24 = vcl::MakeGroup(t, "GroupBox24", QStringLiteral("Options avancées de simulation"), 648, 312, 203, 88);
    QWidget* o = GroupBox24;
    cbDpneu = vcl::MakeCheckBox(o, "cbDpneu", QStringLiteral("Modéliser les frottements pneumatiques"), 6, 16, 180, 17, true);
    CheckBox4 = vcl::MakeCheckBox(o, "CheckBox4", QStringLiteral("Prendre en compte les inerties à l'accélération"), 6, 34, 180, 17);
    CheckBox5 = vcl::MakeCheckBox(o, "CheckBox5", QStringLiteral("et au progradage"), 6, 52, 180, 17);
    auto* lbClutch = vcl::MakeLabel(o, "Label95", QStringLiteral("   Absorption embrayage (%)"), 6, 70, 120, 15);
    Edit3 = vcl::MakeEdit(o, "Edit3", QStringLiteral("10"), 6, 86, 40, 19, lbClutch);
    auto* lbSlip = vcl::MakeLabel(o, "Label96", QStringLiteral("  Durée de   patinage (ms)"), 96, 70, 120, 15);
    Edit4 = vcl::MakeEdit(o, "Edit4", QStringLiteral("300"), 96, 86, 40, 19, lbSlip);
    // These four inputs stay disabled; Button28Click reads only cbDpneu from this group.
    for (QWidget* w : {static_cast<QWidget*>(CheckBox4), static_cast<QWidget*>(CheckBox5), static_cast<QWidget*>(Edit3),
                       static_cast<QWidget*>(Edit4)})
        w->setEnabled(false);
    GroupBox24->setVisible(false);

    GroupBox26 = vcl::MakeGroup(t, "GroupBox26", QStringLiteral("Reprises / Accélération"), 224, 312, 420, 88);
    BuildOvertakingGroup(GroupBox26);

    // Each handler receives its own button as sender but ignores it, so other code calls handlers
    // with nullptr or another button.
    QObject::connect(Button24, &QPushButton::clicked, this, [this] { Button24Click(Button24); });
    QObject::connect(Button27, &QPushButton::clicked, this, [this] { Button27Click(Button27); });
    QObject::connect(Button26, &QPushButton::clicked, this, [this] { Button26Click(Button26); });
    QObject::connect(Button25, &QPushButton::clicked, this, [this] { Button25Click(Button25); });
    QObject::connect(Button29, &QPushButton::clicked, this, [this] { Button29Click(Button29); });
    QObject::connect(Button28, &QPushButton::clicked, this, [this] { Button28Click(Button28); });
}

void TForm1::BuildDiagramChart(QWidget* parent)
{
    Chart1 = new vcl::TChart(parent, "Chart1");
    Chart1->setGeometry(6, 16, 408, 284);
    Chart1->SetTitleVisible(false);
    Chart1->SetBackground(Qt::white);
    Chart1->SetLegendVisible(true);
    // Room above the plot for the controls that stand on the chart.
    Chart1->Chart()->setMargins(QMargins(2, 20, 2, 2));
    Chart1->BottomAxis().SetTitle(QStringLiteral("Vitesse (km/h)"));
    Chart1->BottomAxis().SetIncrement(10);
    Chart1->LeftAxis().SetTitle(QStringLiteral("Accélération (m/s² ou km/h/s)"));
    Chart1->LeftAxis().SetRoundGraduations(true);
    QFont small = Chart1->LeftAxis().Axis()->titleFont();
    small.setPointSize(7);
    Chart1->LeftAxis().Axis()->setTitleFont(small);
    Chart1->BottomAxis().Axis()->setTitleFont(small);

    // Each entry pairs a TForm1 series field with its object name, legend title and colour. The
    // loop stores each created series in its field.
    struct Look { vcl::TChartSeries** field; const char* name; const char* title; unsigned color; };
    const Look gears[] = {
        {&Series1, "Series1", "1ère", 0x0000FF},   {&Series2, "Series2", "2nde", 8421631},
        {&Series3, "Series3", "3è", 0xFF0000},     {&Series4, "Series4", "4è", 16744448},
        {&Series5, "Series5", "5è", 0x008000},     {&Series6, "Series6", "6è", 0x00FF00},
    };
    for (const Look& l : gears) {
        *l.field = Chart1->AddSeries(l.name, QString::fromUtf8(l.title));
        (*l.field)->SetColor(vcl::ColorFromBgr(l.color));
        (*l.field)->SetLineWidth(2);
    }
    // Opti is drawn dashed and Max black and thick, set apart from the six gear curves.
    Series7 = Chart1->AddSeries("Series7", QStringLiteral("Opti"));
    Series7->SetColor(Qt::red);
    Series7->SetPenStyle(Qt::DashDotDotLine);
    Series8 = Chart1->AddSeries("Series8", QStringLiteral("Max"));
    Series8->SetColor(Qt::black);
    Series8->SetLineWidth(2);
    // Series9 holds the memorised Max curve. It is created inactive, although Button38 fills it.
    Series9 = Chart1->AddSeries("Series9", QString(), vcl::TChartSeries::Kind::Line);
    Series9->SetColor(vcl::ColorFromBgr(0x00FFFF));
    Series9->SetActive(false);
    // Every series keeps X ascending, whatever order its points come in (a
    // value file from the top speed down, noisy raw samples): the lines are
    // drawn from left to right, and the race walks "Max" and its memorised
    // copy forward by speed.
    for (vcl::TChartSeries* s : {Series1, Series2, Series3, Series4, Series5, Series6, Series7, Series8, Series9})
        s->SetKeepXAscending(true);
    // A double-click on the chart undoes its zoom.
    Chart1->OnDblClick = [this] { Chart1DblClick(Chart1); };

    QWidget* c = Chart1;
    rbDms = vcl::MakeRadio(c, "rbDms", QStringLiteral("m/s²"), 4, 1, 52, 17, true);
    RadioButton2 = vcl::MakeRadio(c, "RadioButton2", QStringLiteral("km/h/s"), 58, 1, 62, 17);
    cbMax = vcl::MakeCheckBox(c, "cbMax", QStringLiteral("Max"), 126, 1, 48, 17);
    CheckBox3 = vcl::MakeCheckBox(c, "CheckBox3", QStringLiteral("Opti"), 178, 1, 50, 17, true);
    Label105 = vcl::MakeLabel(c, "Label105", QStringLiteral("km/h"), 266, 2, 30, 15);
    // Read as optiMinText by Button28Click; its default matches DiagramInput's default.
    Edit9 = vcl::MakeEdit(c, "Edit9", QStringLiteral("30"), 230, 0, 32, 19, nullptr,
                          QStringLiteral("Vitesse mini de la courbe Opti (km/h)"));
    Button35 = vcl::MakeButton(c, "Button35", QStringLiteral("Echelle"), 342, 0, 62, 19);

    // The scale box stands on the chart and stays hidden until Button35 toggles it.
    GroupBox27 = vcl::MakeGroup(c, "GroupBox27", QStringLiteral("Echelle"), 168, 22, 236, 150);
    QWidget* g = GroupBox27;
    cbAE = vcl::MakeCheckBox(g, "cbAE", QStringLiteral("Auto"), 8, 18, 60, 17, true);
    struct Bound { QLineEdit** field; const char* name; QString text; const char* label; };
    const Bound bounds[] = {
        {&Edit10, "Edit10", QStringLiteral("0"), "Vitesse mini (km/h)"},
        {&Edit11, "Edit11", QStringLiteral("200"), "Vitesse maxi (km/h)"},
        {&Edit12, "Edit12", QStringLiteral("-1"), "Acceleration mini (m/s)"},
        {&Edit13, "Edit13", vcl::FloatToStr(7.5), "Acceleration maxi (m/s)"},
    };
    // Labels take consecutive names from Label106, and rows step down 22 px each: Edit10 at y 38,
    // Edit11 at 60, Edit12 at 82, Edit13 at 104.
    int y = 38;
    int n = 106;
    for (const Bound& b : bounds) {
        const QByteArray labelName = "Label" + QByteArray::number(n++);
        auto* label = vcl::MakeLabel(g, labelName.constData(), QString::fromUtf8(b.label), 8, y + 2, 150, 15);
        *b.field = vcl::MakeEdit(g, b.name, b.text, 164, y, 60, 19, label);
        y += 22;
    }
    Button36 = vcl::MakeButton(g, "Button36", QStringLiteral("OK"), 164, 126, 60, 20);
    GroupBox27->setVisible(false);
    // Every direct child except the chart view is raised, so the radios, boxes and scale group
    // placed on the chart stay above its plot.
    for (QWidget* w : c->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != static_cast<QWidget*>(Chart1->ChartView())) w->raise();

    QObject::connect(Button35, &QPushButton::clicked, this, [this] { Button35Click(Button35); });
    // OK in the scale group runs the same handler as Echelle, so it also toggles the group and
    // reapplies the bounds.
    QObject::connect(Button36, &QPushButton::clicked, this, [this] { Button35Click(Button36); });
    QObject::connect(cbAE, &QCheckBox::clicked, this, [this] { cbAEClick(cbAE); });
}

void TForm1::BuildOvertakingGroup(QWidget* g)
{
    // Defaults are 80 to 120 km/h in 3rd gear. Button34Click checks them through CheckOvertaking.
    Edit5 = vcl::MakeEdit(g, "Edit5", QStringLiteral("80"), 8, 22, 36, 21, nullptr, QStringLiteral("Vitesse de départ (km/h)"));
    vcl::MakeLabel(g, "Label99", QStringLiteral("à"), 48, 25, 10, 15);
    Edit7 = vcl::MakeEdit(g, "Edit7", QStringLiteral("120"), 62, 22, 36, 21, nullptr, QStringLiteral("Vitesse visée (km/h)"));
    vcl::MakeLabel(g, "Label102", QStringLiteral("en"), 102, 25, 16, 15);
    Edit8 = vcl::MakeEdit(g, "Edit8", QStringLiteral("3"), 120, 22, 24, 21, nullptr, QStringLiteral("Rapport"));
    vcl::MakeLabel(g, "Label103", QStringLiteral("è"), 147, 25, 10, 15);
    Button34 = vcl::MakeButton(g, "Button34", QStringLiteral("Calculer"), 164, 20, 76, 25);
    QLabel* Label104 = vcl::MakeLabel(g, "Label104", QStringLiteral("Résultat :"), 252, 25, 60, 15);
    lbResRepr = vcl::MakeValueLabel(g, "lbResRepr", QStringLiteral("0s"), 316, 25, 120, 15, Label104);
    Button38 = vcl::MakeButton(g, "Button38", QStringLiteral("Mémoriser accel. max"), 8, 54, 150, 25);
    Button37 = vcl::MakeButton(g, "Button37", QStringLiteral("Animation"), 164, 54, 100, 25);
    // Both buttons stay disabled until a computation sets enableButtons in its view.
    Button38->setEnabled(false);
    Button37->setEnabled(false);

    QObject::connect(Button34, &QPushButton::clicked, this, [this] { Button34Click(Button34); });
    QObject::connect(Button38, &QPushButton::clicked, this, [this] { Button38Click(Button38); });
    QObject::connect(Button37, &QPushButton::clicked, this, [this] { Button37Click(Button37); });
}

// --- data ----------------------------------------------------------------------

void TForm1::Button24Click(QObject*)
{
    // The two memos grow together, so line N of meReg pairs with line N of mePow.
    AppendDataLine(meReg, edDReg->text());
    AppendDataLine(mePow, edDPow->text());
}

void TForm1::Button27Click(QObject*)
{
    mePow->Clear();
    meReg->Clear();
}

void TForm1::Button26Click(QObject*)
{
    // Each memo loses its last data line on its own. If one memo is already empty, only the other
    // shrinks.
    DeleteLastDataLine(meReg);
    DeleteLastDataLine(mePow);
}

void TForm1::Button25Click(QObject*)
{
    OpenDialog1().fileName = QStringLiteral("*.csv");
    // The memos are emptied before the dialog shows, so a cancel leaves them empty.
    Button27->click();
    const QString path = ExecuteOpenDialog1();
    if (path.isEmpty()) return;
    QFile file(path);
    // A file that cannot be opened raises the I/O error naming its path, and the memos stay empty.
    if (!file.open(QIODevice::ReadOnly))
        throw vcl::EInOutError(QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    // The bytes are decoded as ANSI text and split into lines. Every line adds one entry to both
    // lists, whatever it holds, so file line N becomes line N of both memos.
    const QStringList lines = SplitFileLines(vcl::FromAnsi(file.readAll()));
    QStringList regs, values;
    for (const QString& line : lines) {
        const DiagramLineFields f = SplitDiagramLine(line);
        regs << f.reg;
        values << f.value;
    }
    meReg->SetLines(regs);
    mePow->SetLines(values);
}

void TForm1::Button29Click(QObject*)
{
    const TCurveStore& s = CurveStore;
    // Both memos are cleared first, so each return below leaves only what this function put in.
    Button27Click(nullptr);
    // Without a curve there is nothing to take: the data stay empty.
    if (s.CurveCount() <= 0) {
        vcl::ShowMessage(QString::fromUtf8("Aucune courbe en mémoire : ajoutez d'abord une courbe dans "
                                           "l'onglet « Détermination puissance »."));
        return;
    }
    // Hidden while they are filled, so they are not redrawn at every line.
    meReg->hide();
    mePow->hide();
    // The guard shows both memos again on every way out, including an exception from the
    // evaluation.
    struct Show {
        TForm1* f;
        ~Show()
        {
            f->meReg->show();
            f->mePow->show();
        }
    } show{this};
    QStringList regs, values;
    // Lines added before a failing evaluation stay, as when they are added one by one.
    auto fill = [&] {
        meReg->SetLines(regs);
        mePow->SetLines(values);
    };
    // The last curve over its own range: outside it the polynomial means
    // nothing.
    const int last = s.CurveCount() - 1;
    // These are the whole rpm bounds of the last curve. If from is above to, the loop adds nothing
    // and the memos stay empty.
    const WholeRpmRange range = CurveWholeRange(s, last);
    try {
        for (long long r = range.from; r <= range.to; r += 10) {
            regs << vcl::IntToStr(r);
            const vcl::Extended p = EvaluateCurve(last, static_cast<int>(r), true);
            // The value is truncated to an integer and then scaled by 0.1, so 1234.9 becomes
            // 123.4.
            values << vcl::FloatToStr(vcl::Trunc(p) * 0.1L);
        }
    } catch (...) {
        fill();
        throw;
    }
    fill();
}

// --- computation -----------------------------------------------------------------

void TForm1::Button28Click(QObject*)
{
    // Every input of the computation is gathered into a DiagramInput, so ComputeDiagram reads no
    // widget.
    DiagramInput in;
    in.reg = DataLines(meReg);
    in.pow = DataLines(mePow);
    for (QLineEdit* e : DiagramGearEdits()) in.gearTexts << e->text();
    // kW is checked before Nm; cv is used when neither is checked.
    in.unit = rbDKW->isChecked() ? DiagramPowerUnit::KW : rbDNM->isChecked() ? DiagramPowerUnit::Nm : DiagramPowerUnit::Cv;
    in.kmhPerSecond = RadioButton2->isChecked();
    in.rolling = cbDpneu->isChecked();
    in.max = cbMax->isChecked();
    in.opti = CheckBox3->isChecked();
    in.optiMinText = Edit9->text();
    in.c = RoadLoadConstants;

    // The eight series are in view order: gears 1 to 6, Opti, Max. Series9, the memorised curve,
    // is not passed.
    vcl::TChartSeries* const series[8] = {Series1, Series2, Series3, Series4, Series5, Series6, Series7, Series8};
    DiagramView view;
    for (int s = 0; s < 8; ++s) view.series[s] = PointsOf(series[s]);
    // Only the six gear series carry an active flag.
    for (int s = 0; s < 6; ++s) view.active[s] = series[s]->Active();
    view.res = meDRes->Lines();
    view.pas = meDpas->Lines();

    // What the computation reached stays shown, even when it stops on an error.
    auto show = [&] {
        for (int s = 0; s < 8; ++s) SetPoints(series[s], view.series[s]);
        for (int s = 0; s < 6; ++s) series[s]->SetActive(view.active[s]);
        // The memos are cleared, then filled only from a non-empty list, so an empty result leaves
        // an empty memo.
        meDRes->Clear();
        meDpas->Clear();
        if (!view.res.isEmpty()) meDRes->setPlainText(view.res.join(QLatin1Char('\n')));
        if (!view.pas.isEmpty()) meDpas->setPlainText(view.pas.join(QLatin1Char('\n')));
        // The buttons are only ever enabled here, never disabled again, so they stay on after a
        // later failing computation.
        if (view.enableButtons) {
            Button37->setEnabled(true);
            Button38->setEnabled(true);
        }
        // Form4 may be absent. The top speed is passed on only when the computation wrote one.
        if (view.vmaxWritten && Form4) Form4->CurrentVmax = view.vmax;
    };
    try {
        // The tables in Diagram are written in place; OvertakingTime reads them after this call.
        ComputeDiagram(in, view, Diagram);
    } catch (...) {
        // On an error, the partial view is shown first and the exception then goes on to the
        // caller.
        show();
        throw;
    }
    show();
}

void TForm1::Chart1DblClick(QObject*)
{
    Chart1->UndoZoom();
}

void TForm1::Button35Click(QObject*)
{
    // Toggles the scale group, then reapplies the axis settings whether it opened or closed.
    GroupBox27->setVisible(GroupBox27->isHidden());
    cbAEClick(nullptr);
}

void TForm1::cbAEClick(QObject*)
{
    const bool automatic = cbAE->isChecked();
    // With Auto, all three axes range automatically with increment 0. Otherwise the increments are
    // set to 1 before the bounds below are applied.
    for (vcl::TChartAxis* a : {&Chart1->RightAxis(), &Chart1->LeftAxis(), &Chart1->BottomAxis()}) a->SetAutomatic(automatic);
    for (vcl::TChartAxis* a : {&Chart1->BottomAxis(), &Chart1->RightAxis(), &Chart1->LeftAxis()})
        a->SetIncrement(automatic ? 0 : 1);
    if (automatic) return;
    vcl::TChartAxis& left = Chart1->LeftAxis();
    // Edit12 falls back to -1 when it is not an integer; Edit13 has no fallback.
    left.SetMinimum(vcl::StrToIntDef(Edit12->text(), -1));
    left.SetMaximum(static_cast<double>(vcl::StrToFloat(Edit13->text())));
    // Ten steps on the left axis: -1 to 7.5 gives a step of 0.85.
    left.SetIncrement((left.Maximum() - left.Minimum()) * 0.1);
    vcl::TChartAxis& bottom = Chart1->BottomAxis();
    bottom.SetMinimum(vcl::StrToIntDef(Edit10->text(), 0));
    bottom.SetMaximum(vcl::StrToIntDef(Edit11->text(), 200));
    // Twenty steps on the bottom axis: 0 to 200 gives 10 km/h per step. Edit10 and Edit11 fall
    // back to 0 and 200.
    bottom.SetIncrement((bottom.Maximum() - bottom.Minimum()) * 0.05);
}

// --- overtaking time and memorised curve -----------------------------------------------

void TForm1::Button34Click(QObject*)
{
    // With no data lines, the memos are first filled from the last stored curve.
    if (DataLines(meReg).isEmpty()) Button29Click(nullptr);
    QStringList gearTexts;
    for (QLineEdit* e : DiagramGearEdits()) gearTexts << e->text();
    OvertakingSetup setup;
    // CheckOvertaking fills setup from the three edits, the gear edits and the data lines. Only Ok
    // goes on to the computation.
    switch (CheckOvertaking(Edit5->text(), Edit7->text(), Edit8->text(), gearTexts, DataLines(meReg), setup)) {
    case OvertakingCheck::BadGear:
        vcl::ShowMessage(QStringLiteral("Rapport invalide"));
        return;
    case OvertakingCheck::BadSpeeds:
        vcl::ShowMessage(QStringLiteral("Vitesses invalides"));
        return;
    case OvertakingCheck::Ok:
        break;
    }
    // The overtaking time works on m/s², so that unit is forced before the diagram is recomputed.
    rbDms->setChecked(true);
    // An error in this computation goes on to the caller and leaves lbResRepr as it was.
    Button28Click(Button34);
    gearTexts.clear();
    for (QLineEdit* e : DiagramGearEdits()) gearTexts << e->text();
    // The gear texts are read again after the computation and passed with the data lines to
    // OvertakingTime.
    lbResRepr->setText(OvertakingCaption(OvertakingTime(Diagram, setup, DataLines(meReg), gearTexts)));
}

void TForm1::Button38Click(QObject*)
{
    // The current Max curve is copied into Series9 as the memorised vehicle for the race, and its
    // top speed is kept alongside.
    SetPoints(Series9, PointsOf(Series8));
    if (Form4) Form4->MemorisedVmax = Form4->CurrentVmax;
}

void TForm1::Button37Click(QObject*)
{
    // Without Form4 nothing happens; otherwise the race window is shown and brought to the front.
    if (!Form4) return;
    Form4->show();
    Form4->raise();
    Form4->activateWindow();
}
