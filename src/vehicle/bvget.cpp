/*
 * Builds and drives the gear calibration dialog: six rows, each with a speed edit, an engine-speed
 * edit and a capture radio button, plus Ok, Annuler and a capture toggle. Ok turns each row into a
 * speed at 1000 rpm and writes it into the matching edit of Form1, then hides the dialog. The
 * toggle starts or stops capture on Form1's link. Each captured reply goes through CaptureReading
 * into a CapturePairing, and a completed pair fills the row of the checked radio. The global Form2
 * points at the live dialog so other code can reach it.
 */
#include "vehicle/bvget.h"

#include "app/main1.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : vcl::TForm(parent)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetCaption(QStringLiteral("Rapports de boite"));
    SetFixedClientSize(606, 207);

    Label1 = vcl::MakeLabel(this, "Label1", QStringLiteral("Vitesse (km/h)"), 96, 8, 90, 17);
    Label2 = vcl::MakeLabel(this, "Label2", QStringLiteral("Régime (tr/mn)"), 192, 8, 100, 17);
    Label3 = vcl::MakeLabel(this, "Label3", QStringLiteral("Auto calibration (la connexion doit être active) :"),
                            296, 8, 304, 17);

    struct Row {
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLineEdit** speed;
        const char* speedName;
        QLineEdit** rpm;
        const char* rpmName;
        QRadioButton** radio;
        const char* radioName;
        const char* radioCaption;
    };
    // One entry per gear, first to sixth; the loop below creates each row's four widgets from it
    // and stores them through the member pointers.
    const Row rows[] = {
        {&Label14, "Label14", "Première :", &edRv1, "edRv1", &Edit1, "Edit1", &RadioButton1, "RadioButton1",
         "Calibrer la première"},
        {&Label15, "Label15", "Seconde :", &edRv2, "edRv2", &Edit2, "Edit2", &RadioButton2, "RadioButton2",
         "Calibrer la seconde"},
        {&Label16, "Label16", "Troisième :", &edRv3, "edRv3", &Edit3, "Edit3", &RadioButton3, "RadioButton3",
         "Calibrer la troisième"},
        {&Label17, "Label17", "Quatrième :", &edRv4, "edRv4", &Edit4, "Edit4", &RadioButton4, "RadioButton4",
         "Calibrer la quatrième"},
        {&Label18, "Label18", "Cinquième :", &edRv5, "edRv5", &Edit5, "Edit5", &RadioButton5, "RadioButton5",
         "Calibrer la cinquième"},
        {&Label19, "Label19", "Sixième :", &edRv6, "edRv6", &Edit6, "Edit6", &RadioButton6, "RadioButton6",
         "Calibrer la sixième"},
    };
    // The first row sits at y = 28 and each next one 24 pixels lower: 28, 52, 76, 100, 124, 148.
    int y = 28;
    for (const Row& r : rows) {
        // The last text of each edit joins the gear caption with its column heading, as in
        // "Première : Vitesse (km/h)".
        const QString gear = QString::fromUtf8(r.caption);
        *r.label = vcl::MakeLabel(this, r.labelName, gear, 8, y + 2, 84, 17);
        *r.speed = vcl::MakeEdit(this, r.speedName, QStringLiteral("0"), 96, y, 88, 21, nullptr,
                                 gear + QLatin1Char(' ') + Label1->text());
        *r.rpm = vcl::MakeEdit(this, r.rpmName, QStringLiteral("0"), 192, y, 88, 21, nullptr,
                               gear + QLatin1Char(' ') + Label2->text());
        *r.radio = vcl::MakeRadio(this, r.radioName, QString::fromUtf8(r.radioCaption), 296, y, 180, 21);
        y += 24;
    }

    Button1 = vcl::MakeButton(this, "Button1", QStringLiteral("Ok"), 500, 28, 98, 25);
    Button2 = vcl::MakeButton(this, "Button2", QStringLiteral("Annuler"), 500, 60, 98, 25);
    Button3 = vcl::MakeButton(this, "Button3", QStringLiteral("Démarrer/Arrêter capture"), 296, 174, 180, 25);
    // The capture button starts disabled.
    Button3->setEnabled(false);
    Label4 = vcl::MakeLabel(this, "Label4",
                            QStringLiteral("Ne pas oublier d'enregistrer les changements après calibration"), 8, 174,
                            280, 30);
    Label4->setWordWrap(true);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });

    CenterOnScreen();
}

TForm2::~TForm2()
{
    if (Form2 == this) Form2 = nullptr;
}

// gear must be 1 to 6; no range check is made before indexing.
QLineEdit* TForm2::SpeedEdit(int gear) const
{
    QLineEdit* const edits[] = {edRv1, edRv2, edRv3, edRv4, edRv5, edRv6};
    return edits[gear - 1];
}

QLineEdit* TForm2::RpmEdit(int gear) const
{
    QLineEdit* const edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6};
    return edits[gear - 1];
}

int TForm2::SelectedGear() const
{
    const QRadioButton* const radios[] = {RadioButton1, RadioButton2, RadioButton3,
                                          RadioButton4, RadioButton5, RadioButton6};
    // The first checked radio in gear order wins; 0 means no gear takes captured readings.
    for (int i = 0; i < 6; ++i)
        if (radios[i]->isChecked()) return i + 1;
    return 0;
}

void TForm2::Button1Click(QObject*)
{
    if (Form1) {
        // Without Form1 nothing is copied and the dialog only hides; the targets are listed in
        // gear order, so row n feeds edRvn.
        QLineEdit* const target[] = {Form1->edRv1, Form1->edRv2, Form1->edRv3,
                                     Form1->edRv4, Form1->edRv5, Form1->edRv6};
        // A row that does not read raises here: the rows before it keep their
        // new values and the dialog stays open.
        for (int gear = 1; gear <= 6; ++gear) {
            // A row whose speed or rpm text is exactly "0" gives no text and leaves Form1's edit
            // as it was; 40 km/h at 2000 rpm gives 40 × 1000 / 2000 = 20.
            const auto text = gearcal::SpeedPer1000Text(SpeedEdit(gear)->text(), RpmEdit(gear)->text());
            if (text) target[gear - 1]->setText(*text);
        }
    }
    hide();
}

void TForm2::Button2Click(QObject*)
{
    hide();
}

void TForm2::Button3Click(QObject*)
{
    if (!Form1) return;
    // The new state is the opposite of Form1->GearCaptureOn, so the same button both starts and
    // stops.
    Form1->Link.SetGearCapture(!Form1->GearCaptureOn);
    // A reading of an earlier capture never pairs with one of this capture.
    pairing_.Reset();
}

void TForm2::CaptureReading(const QByteArray& reply)
{
    const auto pair = pairing_.Feed(reply);
    const int gear = SelectedGear();
    // Nothing is written without a completed pair or a selected gear, or when either value is 0.
    if (!pair || gear == 0 || pair->kmh == 0 || pair->rpm == 0) return;
    SpeedEdit(gear)->setText(vcl::IntToStr(pair->kmh));
    RpmEdit(gear)->setText(vcl::IntToStr(pair->rpm));
}
