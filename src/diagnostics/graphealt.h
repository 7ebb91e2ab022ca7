/*
 * Declares the boost graph window and its global pointer.
 */
#pragma once
// Boost graph window.
#include "platform/forms.h"

class TForm3 : public vcl::TForm {
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;
};

extern TForm3* Form3;
