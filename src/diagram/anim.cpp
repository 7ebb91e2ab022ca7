#include "diagram/anim.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : vcl::TForm(parent)
{
    Form4 = this;
    setObjectName(QStringLiteral("Form4"));
    SetCaption(QStringLiteral("Animation"));
}

TForm4::~TForm4()
{
    if (Form4 == this) Form4 = nullptr;
}
