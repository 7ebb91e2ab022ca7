#include "vehicle/bvget.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : vcl::TForm(parent)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    SetCaption(QStringLiteral("Rapports de boite"));
    SetFixedClientSize(400, 300);
    Button3 = vcl::MakeButton(this, "Button3", QStringLiteral("Démarrer/Arrêter capture"), 10, 260, 170, 25);
    Button3->setEnabled(false);
}

TForm2::~TForm2()
{
    if (Form2 == this) Form2 = nullptr;
}
