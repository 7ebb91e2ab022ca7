#pragma once
// Boost graph window.
#include "platform/forms.h"

class TForm3 : public vcl::TForm {
public:
    explicit TForm3(QWidget* parent = nullptr);
};

extern TForm3* Form3;
