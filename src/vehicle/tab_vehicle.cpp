#include "app/main1.h"

void TForm1::BuildVehicleTab()
{
    QWidget* t = TabSheet2;
    auto* lb = vcl::MakeLabel(t, "lbVehTitle", QStringLiteral("Véhicules :"), 8, 8, 150, 17);
    lbVeh = vcl::MakeList(t, "lbVeh", 8, 28, 180, 360);
    lb->setBuddy(lbVeh);
    lbVeh->setAccessibleName(QStringLiteral("Véhicules"));
    lbVeh->setSortingEnabled(true);
    pagectrl = new QTabWidget(t);
    vcl::Place(pagectrl, "pagectrl", 200, 8, 645, 380);
    tsK = new QWidget;
    tsK->setObjectName(QStringLiteral("tsK"));
    pagectrl->addTab(tsK, QStringLiteral("Verif. Constantes"));
}
