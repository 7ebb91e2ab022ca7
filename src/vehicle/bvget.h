#pragma once
// Gear calibration dialog: measured speed and engine-speed pairs become the
// speeds at 1000 rpm of the main window.
#include "platform/forms.h"
#include "vehicle/gear_calibration.h"

class TForm2 : public vcl::TForm {
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Label14 = nullptr;         // "Première :" ... "Sixième :"
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label1 = nullptr;          // "Vitesse (km/h)"
    QLineEdit* edRv1 = nullptr;        // road speed read in that gear, km/h
    QLineEdit* edRv2 = nullptr;
    QLineEdit* edRv3 = nullptr;
    QLineEdit* edRv4 = nullptr;
    QLineEdit* edRv5 = nullptr;
    QLineEdit* edRv6 = nullptr;
    QLabel* Label2 = nullptr;          // "Régime (tr/mn)"
    QLineEdit* Edit1 = nullptr;        // engine speed of that reading, rpm
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QPushButton* Button1 = nullptr;    // "Ok"
    QPushButton* Button2 = nullptr;    // "Annuler"
    QLabel* Label3 = nullptr;          // heading of the capture column
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QPushButton* Button3 = nullptr;    // "Démarrer/Arrêter capture", enabled while online
    QLabel* Label4 = nullptr;          // reminder to save the profile

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);

    // One reply of the gear capture: a speed and an engine speed from
    // consecutive replies fill the row of the selected gear.
    void CaptureReading(const QByteArray& reply);
    // The capture was stopped with the link (port closed or lost): a reading
    // taken before never pairs with one taken after.
    void CaptureStopped() { pairing_.Reset(); }

    // Gear 1..6 of the capture column, 0 when none is selected.
    int SelectedGear() const;

private:
    QLineEdit* SpeedEdit(int gear) const;
    QLineEdit* RpmEdit(int gear) const;
    gearcal::CapturePairing pairing_;
};

extern TForm2* Form2;
