/*
 * Builds the "Verif. Constantes" page and connects its edits to the road-load functions. Form edit
 * texts are gathered into RoadLoadInputs and InertiaInputs, and the results are stored in
 * RoadLoadConstants or written to labels. ComputeRoadLoadConstants must run before
 * ShowRoadLoadConstants or PowerAtSample for those to see current values. The term radios and
 * mouse moves over the plot both go through rbAeroClick: a radio click redraws, while a move over
 * imp only refreshes the read-out.
 */
#include "app/main1.h"
#include "curves/curve_store.h"
#include "curves/roadload_plot.h"

void TForm1::BuildConstantsPage()
{
    QWidget* t = tsK;
    // Formula and constants on the left, the term plot on the right.
    auto* l34 = vcl::MakeLabel(t, "Label34",
                               QStringLiteral("P(w) = ( K1*v^3 + K2*v + K3*v*(dv/dt) + Ki1*(dv/dt) + Ki2*(dw/dt)) * Kgl"), 8,
                               4, 600, 17);
    QFont bold = l34->font();
    bold.setBold(true);
    l34->setFont(bold);
    // Each value is named by the formula or caption above or beside it. A value
    // has every digit of a single-precision number: its label reaches the
    // scale strip.
    QLabel* l35 = vcl::MakeLabel(t, "Label35", QStringLiteral("K1 = 1/2*rho*SCx*(1/3.6)^3"), 8, 26, 250, 17);
    // Each value label is tied to the caption label beside it; all four values are set in bold
    // below.
    lbK1 = vcl::MakeValueLabel(t, "lbK1", QStringLiteral("= 0 W/(km/h)^3"), 12, 42, 259, 17, l35);
    QLabel* l36 = vcl::MakeLabel(t, "Label36", QStringLiteral("K2 = m*g*f*(1/3.6)"), 8, 60, 250, 17);
    lbK2 = vcl::MakeValueLabel(t, "lbK2", QStringLiteral("= 0 W/km.h"), 12, 76, 259, 17, l36);
    QLabel* l37 = vcl::MakeLabel(t, "Label37", QStringLiteral("K3 = m*(1/3.6)^2"), 8, 94, 250, 17);
    lbK3 = vcl::MakeValueLabel(t, "lbK3", QStringLiteral("= 0 W/km².h^3"), 12, 110, 259, 17, l37);
    QLabel* l82 = vcl::MakeLabel(t, "Label82", QStringLiteral("Coefficient SAE :"), 8, 130, 110, 17);
    lbSAE = vcl::MakeValueLabel(t, "lbSAE", QStringLiteral("1"), 120, 130, 146, 17, l82);
    for (QLabel* l : {lbK1, lbK2, lbK3, lbSAE}) l->setFont(bold);

    QWidget* g8 = GroupBox8 = vcl::MakeGroup(t, "GroupBox8", QStringLiteral("Tracer influence des membres"), 4, 152, 262, 80);
    Label38 = vcl::MakeLabel(g8, "Label38", QStringLiteral("Jusqu'à (km/h) :"), 8, 20, 100, 17);
    edPVmax = vcl::MakeEdit(g8, "edPVmax", QStringLiteral("100"), 112, 18, 50, 21, Label38);
    rbAero = vcl::MakeRadio(g8, "rbAero", QStringLiteral("Aérodynamique"), 8, 40, 120, 19);
    rbFrot = vcl::MakeRadio(g8, "rbFrot", QStringLiteral("Frott. solides"), 134, 40, 120, 19);
    rbEc = vcl::MakeRadio(g8, "rbEc", QStringLiteral("Energie cinétique"), 8, 58, 140, 19);
    // The lambda passes the clicked radio as the sender, which is not imp, so rbAeroClick takes
    // the redraw path.
    for (QRadioButton* r : {rbAero, rbFrot, rbEc})
        QObject::connect(r, &QRadioButton::clicked, this, [this, r] { rbAeroClick(r); });

    lbUnit1 = vcl::MakeLabel(t, "lbUnit1", QStringLiteral("kW"), 272, 26, 50, 17);
    lbXY1 = vcl::MakeLabel(t, "lbXY1", QStringLiteral("Vitesse : 0 km/h ; Puissance/Energie : 0 kW/kJ"), 329, 224, 500, 17);
    // Hidden holders of the mouse position; TermReadout reads the column back from lbx1's text.
    lbx1 = vcl::MakeLabel(t, "lbx1", QStringLiteral("0"), 700, 4, 40, 17);
    lby1 = vcl::MakeLabel(t, "lby1", QStringLiteral("0"), 750, 4, 40, 17);
    lbx1->setVisible(false);
    lby1->setVisible(false);
    // Hidden and checked from the start; PowerAtSample adds the inertia part only while it is
    // checked.
    cb2 = vcl::MakeCheckBox(t, "cb2", QStringLiteral("tstin"), 640, 4, 60, 17, true);
    cb2->setVisible(false);

    impy = new vcl::TImage(t);
    impy->setObjectName(QStringLiteral("impy"));
    impy->SetBounds(272, 44, 57, 177);
    impy->setAccessibleName(QStringLiteral("Échelle du tracé"));
    imp = new vcl::TImage(t);
    imp->setObjectName(QStringLiteral("imp"));
    imp->SetBounds(329, 44, 513, 177);
    imp->setAccessibleName(QStringLiteral("Tracé de l'influence des membres"));
    // Mouse moves pass imp as the sender, so rbAeroClick updates only the read-out and does not
    // redraw.
    imp->OnMouseMove = [this](int x, int y) { impMouseMove(imp, 0, x, y); };
}

void TForm1::ComputeRoadLoadConstants()
{
    RoadLoadInputs in;
    in.altitude = edAltitude->text();
    in.temp = edTemp->text();
    in.scx = edSCX->text();
    in.masse = edMasse->text();
    in.smasse = edSMasse->text();
    in.f = edF->text();
    in.pt = edPT->text();
    in.humidite = edHumidite->text();
    ::ComputeRoadLoadConstants(in, RoadLoadConstants);
}

void TForm1::ShowRoadLoadConstants()
{
    lbK1->setText(RoadLoadK1Caption(RoadLoadConstants));
    lbK2->setText(RoadLoadK2Caption(RoadLoadConstants));
    lbK3->setText(RoadLoadK3Caption(RoadLoadConstants));
    lbSAE->setText(RoadLoadSaeCaption(RoadLoadConstants));
}

float TForm1::PowerAtSample(int i, float V1000)
{
    // at() throws std::out_of_range for an index outside the 1024 records, instead of reading past
    // the table.
    const RunRecord& r = RunTable.at(static_cast<size_t>(i));
    InertiaInputs in;
    // The inertia edits are read again for every sample, so an edit takes effect on the next
    // sample computed.
    in.inertieT = edInertieT->text();
    in.circ = edCirc->text();
    in.inertieR = edInertieR->text();
    return RoadLoadPower(r.Rpm, r.RpmRate, V1000, RoadLoadConstants, cb2->isChecked(), in);
}

void TForm1::rbAeroClick(QObject* Sender)
{
    RoadLoadTerm term = RoadLoadTerm::None;
    if (rbAero->isChecked()) term = RoadLoadTerm::Aero;
    else if (rbFrot->isChecked()) term = RoadLoadTerm::Frot;
    else if (rbEc->isChecked()) term = RoadLoadTerm::Ec;
    // Nothing chosen yet: no term to scale, read out or draw.
    if (term == RoadLoadTerm::None) return;

    // Set before the read-out branch, because TermReadout appends lbUnit1's text to the value.
    lbUnit1->setText(term == RoadLoadTerm::Ec ? QStringLiteral("kJ") : QStringLiteral("kW"));
    const int w = imp->Picture().width(), h = imp->Picture().height();
    // The scale is rebuilt on each call from the current edPVmax and picture size. A bad or zero
    // vmax raises here, before either branch runs.
    const TermPlotScale s = MakeTermScale(term, edPVmax->text(), w, h, RoadLoadConstants);
    if (Sender == imp) {
        lbXY1->setText(TermReadout(s, lbx1->text(), lbUnit1->text()));
        return;
    }
    // Draws the term and its scale strip, then invalidates both images so they repaint.
    DrawTermPlot(s, imp->Canvas(), w, h, impy->Canvas(), impy->Picture().width(), impy->Picture().height());
    imp->Invalidate();
    impy->Invalidate();
}

void TForm1::impMouseMove(QObject* Sender, int Shift, int X, int Y)
{
    // X and Y are stored as text, and rbAeroClick reads X back through lbx1.
    lbx1->setText(vcl::IntToStr(X));
    lby1->setText(vcl::IntToStr(Y));
    rbAeroClick(imp);
}
