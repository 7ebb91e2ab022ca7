#include "app/main1.h"

void TForm1::BuildAcquisitionTab()
{
    cbLog = vcl::MakeCheckBox(TabSheet3, "cbLog", QStringLiteral("Sauvegarder log"), 10, 380, 150, 17);
}

void TForm1::BuildSerialOptionsTab() {}

void TForm1::Button8Click(QObject*) {}
