#include "app/main1.h"

std::array<QLabel*, 16> TForm1::PidLabelControls() const
{
    return {lb0104, lb0105, lb0106, lb0107, lb0108, lb0109, lb010A, lb010B,
            lb010C, lb010D, lb010E, lb010F, lb0110, lb0111, lb012C, lb012F};
}

void TForm1::BuildDiagTab()
{
    QWidget* t = tsDiag;
    auto* gb = vcl::MakeGroup(t, "gbPid", QStringLiteral("Paramètres à visualiser"), 8, 8, 250, 330);
    clbPid = new vcl::TCheckListBox(gb);
    vcl::Place(clbPid, "clbPid", 8, 20, 234, 300);
    clbPid->setAccessibleName(QStringLiteral("Paramètres à visualiser"));
    QLabel** fields[16] = {&lb0104, &lb0105, &lb0106, &lb0107, &lb0108, &lb0109, &lb010A, &lb010B,
                           &lb010C, &lb010D, &lb010E, &lb010F, &lb0110, &lb0111, &lb012C, &lb012F};
    for (int i = 0; i < 16; ++i) {
        const QByteArray name = "lb" + PidCodes[i].toLatin1();
        *fields[i] = vcl::MakeLabel(t, name.constData(), QString(), 270, 10 + i * 20, 330, 17);
    }
    btVisDiag = vcl::MakeButton(t, "btVisDiag", QStringLiteral("Activer visualisation"), 8, 345, 150, 25);
}
