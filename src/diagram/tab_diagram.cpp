#include "app/main1.h"

void TForm1::BuildDiagramTab()
{
    GroupBox22 = vcl::MakeGroup(TabSheet9, "GroupBox22", QStringLiteral("Courbes"), 190, 2, 470, 398);
    Chart1 = new vcl::TChart(GroupBox22, "Chart1");
    Chart1->setGeometry(2, 16, 466, 380);
    Chart1->SetTitleVisible(false);
    Chart1->SetBackground(Qt::white);
    Chart1->SetLegendVisible(true);
    Chart1->BottomAxis().SetTitle(QStringLiteral("Vitesse (km/h)"));
    Chart1->BottomAxis().SetIncrement(10);
    Chart1->LeftAxis().SetTitle(QString::fromUtf8("Accélération (m/s² ou km/h/s)"));
    Chart1->OnDblClick = [this] { Chart1DblClick(Chart1); };

    using Kind = vcl::TChartSeries::Kind;
    struct Look {
        vcl::TChartSeries** field;
        const char* name;
        const char* title;
        Kind kind;
        unsigned bgr;   // the class library's colour number
        int width;
        Qt::PenStyle style;
    };
    const Look looks[] = {
        {&Series1, "Series1", "1ère", Kind::FastLine, 0x0000FF, 2, Qt::SolidLine},
        {&Series2, "Series2", "2nde", Kind::FastLine, 8421631, 2, Qt::SolidLine},
        {&Series3, "Series3", "3è", Kind::FastLine, 0xFF0000, 2, Qt::SolidLine},
        {&Series4, "Series4", "4è", Kind::FastLine, 16744448, 2, Qt::SolidLine},
        {&Series5, "Series5", "5è", Kind::FastLine, 0x008000, 2, Qt::SolidLine},
        {&Series6, "Series6", "6è", Kind::FastLine, 0x00FF00, 2, Qt::SolidLine},
        {&Series7, "Series7", "Opti", Kind::FastLine, 0x0000FF, 1, Qt::DashDotDotLine},
        {&Series8, "Series8", "Max", Kind::FastLine, 0x000000, 2, Qt::SolidLine},
        {&Series9, "Series9", "", Kind::Line, 0x00FFFF, 1, Qt::SolidLine},
    };
    for (const Look& l : looks) {
        vcl::TChartSeries* s = *l.field = Chart1->AddSeries(l.name, QString::fromUtf8(l.title), l.kind);
        s->SetColor(vcl::ColorFromBgr(l.bgr));
        s->SetLineWidth(l.width);
        s->SetPenStyle(l.style);
    }
    Series9->SetActive(false);
}

void TForm1::Chart1DblClick(QObject*) { Chart1->UndoZoom(); }
