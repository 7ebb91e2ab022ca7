#include "app/main1.h"

void TForm1::BuildPowerTab()
{
    QWidget* t = tsPuissance;
    auto* lbGear = vcl::MakeLabel(t, "lbGear", QStringLiteral("Rapport :"), 8, 12, 60, 17);
    cbGear = vcl::MakeCombo(t, "cbGear", {"1", "2", "3", "4", "5", "6"}, 70, 8, 50, 21, lbGear);
    cbGear->setCurrentIndex(2);
    auto* lbLisse = vcl::MakeLabel(t, "lbLisse", QStringLiteral("Lissage :"), 140, 12, 60, 17);
    tbLisse = new QSlider(Qt::Horizontal, t);
    vcl::Place(tbLisse, "tbLisse", 200, 8, 150, 25);
    lbLisse->setBuddy(tbLisse);
    tbLisse->setAccessibleName(QStringLiteral("Lissage"));

    Button21 = vcl::MakeButton(t, "Button21", QStringLiteral("Affecter au veh."), 370, 6, 120, 25);
    QObject::connect(Button21, &QPushButton::clicked, this, [this] { Button21Click(Button21); });
    Memo4 = vcl::MakeMemo(t, "Memo4", 500, 40, 300, 300, QStringLiteral("Coefficients de la courbe"));
    Memo4->setVisible(false);
}
