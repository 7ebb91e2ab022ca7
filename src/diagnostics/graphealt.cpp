#include "diagnostics/graphealt.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : vcl::TForm(parent)
{
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    SetCaption(QStringLiteral("Graphe alternatif"));
    SetFixedClientSize(630, 380);
}

TForm3::~TForm3()
{
    if (Form3 == this) Form3 = nullptr;
}
