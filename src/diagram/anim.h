#pragma once
// Drag-race animation window.
#include "platform/forms.h"

class TForm4 : public vcl::TForm {
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;
    float CurrentVmax = 0;
    float MemorisedVmax = 0;
};

extern TForm4* Form4;
