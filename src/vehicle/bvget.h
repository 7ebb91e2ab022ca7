#pragma once
// Gear calibration dialog.
#include "platform/forms.h"

class TForm2 : public vcl::TForm {
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;
    QPushButton* Button3 = nullptr;   // "Démarrer/Arrêter capture"
};

extern TForm2* Form2;
