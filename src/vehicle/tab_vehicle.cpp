/*
 * Builds the vehicle tab and the unit converter, then wires their handlers. Every widget is stored
 * in a TForm1 member, and the profile code reads those members: the list, the name edit, the text
 * fields and the radio pairs. The order matters. Widgets are created first. Each radio pair gets
 * its own button group and its default. The form's starting profile is captured next, and only
 * then are signals connected, so setting defaults fires no handler. The handlers fill in gear
 * ratios and speeds, derive the tyre circumference, keep the two cylinder-capacity edits equal and
 * run unit conversions.
 */
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGuiApplication>

#include "app/main1.h"
#include "vehicle/bvget.h"
#include "vehicle/vehicle_helpers.h"

namespace {

// A label and its edit on one row; the label goes to *label when asked for.
QLineEdit* Row(QWidget* parent, const char* labelName, const QString& caption, const char* editName,
               const QString& text, int x, int y, int labelWidth, int editWidth = 60, QLabel** label = nullptr)
{
    // The label sits 2 pixels below the edit's top so their texts line up, and the edit starts 4
    // pixels after the label. For example, x 8 with a label width of 100 puts the edit at x 112.
    auto* l = vcl::MakeLabel(parent, labelName, caption, x, y + 2, labelWidth, 17);
    if (label) *label = l;
    return vcl::MakeEdit(parent, editName, text, x + labelWidth + 4, y, editWidth, 21, l);
}

} // namespace

// The edits' parent groups and accessible names set here are what ProfileFieldCaption reads to
// name a refused field. Moving an edit to another group changes its caption in error messages.
void TForm1::BuildVehicleTab()
{
    QWidget* t = TabSheet2;
    // Vehicle list and commands in a band above the editor, which needs the
    // whole width for its page captions.
    Label2 = vcl::MakeLabel(t, "Label2", QStringLiteral("Liste des véhicules :"), 8, 4, 250, 17);
    lbVeh = vcl::MakeList(t, "lbVeh", 8, 22, 250, 94);
    Label2->setBuddy(lbVeh);
    lbVeh->setAccessibleName(QStringLiteral("Liste des véhicules"));
    Label3 = vcl::MakeLabel(t, "Label3", QStringLiteral("Enregistrer nouveau / modifications de :"), 272, 4, 262, 17);
    edVehName = vcl::MakeEdit(t, "edVehName", QString(), 272, 22, 262, 22, Label3);
    btWmodifs = vcl::MakeButton(t, "btWmodifs", QStringLiteral("Enregistrer"), 272, 52, 128, 26);
    Button7 = vcl::MakeButton(t, "Button7", QStringLiteral("Supprimer"), 406, 52, 128, 26);
    Button22 = vcl::MakeButton(t, "Button22", QStringLiteral("Exporter"), 272, 84, 128, 26);
    Button23 = vcl::MakeButton(t, "Button23", QStringLiteral("Importer"), 406, 84, 128, 26);
    btVehSelec = vcl::MakeButton(t, "btVehSelec", QStringLiteral("(Re)Charger un Véhicule"), 550, 20, 290, 30);
    CheckBox2 = vcl::MakeCheckBox(t, "CheckBox2", QStringLiteral("Afficher déja les courbes si disponible"), 550, 58, 290,
                                  20, true);

    // The page pointers must be filled before the blocks below use TabSheet5, TabSheet6, TabSheet7
    // and TabSheet4 as parents. tsK is the page that btVehSelecClick makes visible.
    pagectrl = new QTabWidget(t);
    vcl::Place(pagectrl, "pagectrl", 4, 120, 847, 282);
    struct Page { QWidget** field; const char* name; const char* caption; };
    const Page pages[] = {
        {&TabSheet5, "TabSheet5", "Transmission/liaison au sol"},
        {&TabSheet6, "TabSheet6", "Aérodynamique/Conditions météo"},
        {&TabSheet7, "TabSheet7", "Paramètres spéciaux"},
        {&tsK, "tsK", "Verif. Constantes"},
        {&TabSheet4, "TabSheet4", "Param. Calculs RT"},
    };
    for (const Page& p : pages) *p.field = vcl::AddPage(pagectrl, p.name, QString::fromUtf8(p.caption));

    // Transmission and tyres: the ratio and the speed of a gear on the same line.
    {
        QWidget* p = TabSheet5;
        // Ratio edits live in GroupBox1 and speed edits in GroupBox2. ProfileFieldCaption prefixes
        // a group's title for these, except edRcc, so the two "Première" fields stay
        // distinguishable.
        QWidget* g1 = GroupBox1 = vcl::MakeGroup(p, "GroupBox1", QStringLiteral("Rapports de boite"), 4, 2, 414, 164);
        edRcc = Row(g1, "Label4", QStringLiteral("Couple conique :"), "edRcc", QStringLiteral("1"), 8, 20, 100, 60, &Label4);
        Button2 = vcl::MakeButton(g1, "Button2", QStringLiteral("Calculer les vitesses à 1000tr / rapports de boite"),
                                  8, 130, 398, 26);
        QWidget* g2 = GroupBox2 = vcl::MakeGroup(p, "GroupBox2", QString::fromUtf8("Vitesse à 1000tr (km/h)"), 424, 2, 414, 164);
        Button30 = vcl::MakeButton(g2, "Button30", QStringLiteral("Calculer / Etalonner automatiquement les vitesses"),
                                   8, 130, 398, 26);
        const char* gears[] = {"Première :", "Seconde :", "Troisième :", "Quatrième :", "Cinquième :", "Sixième :"};
        const char* ratioLabels[] = {"Label5", "Label6", "Label7", "Label8", "Label9", "Label10"};
        const char* ratioNames[] = {"edR1", "edR2", "edR3", "edR4", "edR5", "edR6"};
        const char* speedLabels[] = {"Label14", "Label15", "Label16", "Label17", "Label18", "Label19"};
        const char* speedNames[] = {"edRv1", "edRv2", "edRv3", "edRv4", "edRv5", "edRv6"};
        QLineEdit** ratios[] = {&edR1, &edR2, &edR3, &edR4, &edR5, &edR6};
        QLineEdit** speeds[] = {&edRv1, &edRv2, &edRv3, &edRv4, &edRv5, &edRv6};
        QLabel** ratioCaptions[] = {&Label5, &Label6, &Label7, &Label8, &Label9, &Label10};
        QLabel** speedCaptions[] = {&Label14, &Label15, &Label16, &Label17, &Label18, &Label19};
        // Three gears per column. For i 0 to 2, x is 8 and y is 48, 74 and 100. For i 3 to 5, x is
        // 208 with the same y values. Each gear's speed takes the same spot in GroupBox2 as its
        // ratio in GroupBox1.
        for (int i = 0; i < 6; ++i) {
            const int x = 8 + (i / 3) * 200, y = 48 + (i % 3) * 26;
            *ratios[i] = Row(g1, ratioLabels[i], QString::fromUtf8(gears[i]), ratioNames[i], QStringLiteral("0"), x, y, 80, 100,
                             ratioCaptions[i]);
            *speeds[i] = Row(g2, speedLabels[i], QString::fromUtf8(gears[i]), speedNames[i], QStringLiteral("0"), x, y, 80, 100,
                             speedCaptions[i]);
        }
        QWidget* g3 = GroupBox3 = vcl::MakeGroup(p, "GroupBox3", QStringLiteral("Pneumatiques"), 4, 170, 834, 58);
        edJante = Row(g3, "Label11", QStringLiteral("Taille jante (pouce)"), "edJante", QStringLiteral("14"), 8, 22, 124, 44, &Label11);
        edAspect = Row(g3, "Label12", QStringLiteral("Aspect (%)"), "edAspect", QStringLiteral("60"), 196, 22, 72, 44);
        edLargeur = Row(g3, "Label23", QStringLiteral("Largeur (mm)"), "edLargeur", QStringLiteral("185"), 336, 22, 86, 50, &Label23);
        // The circumference is derived, not typed. edJanteChange rewrites it from rim, aspect and
        // width. The starting value stands until one of those edits changes. It is not in
        // ProfileEdits, so it is never saved.
        edCirc = Row(g3, "Label13", QStringLiteral("Circonférence approx (m)"), "edCirc", vcl::FloatToStr(1.8144), 498, 22,
                     160, 160, &Label13);
        edCirc->setEnabled(false);
    }

    // Weather, aerodynamics and masses.
    {
        QWidget* p = TabSheet6;
        QWidget* g4 = GroupBox4 = vcl::MakeGroup(p, "GroupBox4", QStringLiteral("Conditions météo"), 4, 2, 834, 80);
        edTemp = Row(g4, "Label20", QStringLiteral("Température extérieure (°C)"), "edTemp", QStringLiteral("20"), 8, 20, 250, 60, &Label20);
        edAltitude = Row(g4, "Label21", QStringLiteral("Pression ambiante (mBar)"), "edAltitude", QStringLiteral("990"), 8,
                         48, 250, 60, &Label21);
        QWidget* g5 = GroupBox5 = vcl::MakeGroup(p, "GroupBox5", QStringLiteral("Aérodynamique / Masse"), 4, 88, 834, 108);
        edSCX = Row(g5, "Label24", QStringLiteral("SCx (m²)"), "edSCX", vcl::FloatToStr(0.63), 8, 20, 250, 60, &Label24);
        edMasse = Row(g5, "Label29", QStringLiteral(" Masse à vide (kg)"), "edMasse", QStringLiteral("1000"), 8, 48, 250, 60, &Label29);
        edSMasse = Row(g5, "Label78", QStringLiteral("Surpoids (passagers, équipts) (kg)"), "edSMasse", QStringLiteral("0"),
                       8, 76, 250, 60, &Label78);
    }

    // Special parameters.
    {
        QWidget* p = TabSheet7;
        QWidget* g6 = GroupBox6 = vcl::MakeGroup(p, "GroupBox6", QStringLiteral("Paramètres spéciaux"), 4, 2, 834, 124);
        edF = Row(g6, "Label26", QStringLiteral("Coefficient de frottement des pneumatiques sur asphalte :"), "edF",
                  vcl::FloatToStr(0.015), 8, 20, 400, 60, &Label26);
        edPT = Row(g6, "Label28", QStringLiteral("Coefficient de pertes de transmission (%) :"), "edPT", QStringLiteral("15"),
                   8, 44, 400, 60, &Label28);
        edInertieR = Row(g6, "label", QStringLiteral("Poids d'une roue (kg) :"), "edInertieR", QStringLiteral("15"), 8, 68, 400, 60, &label);
        edInertieT = Row(g6, "Label30", QStringLiteral("Moment d'inertie transmission+moteur (kg.m²) :"), "edInertieT",
                         vcl::FloatToStr(0.16), 8, 92, 400, 60, &Label30);
        QWidget* g7 = GroupBox7 = vcl::MakeGroup(p, "GroupBox7", QStringLiteral("Infos performances"), 4, 130, 834, 100);
        edCyl = Row(g7, "Label32", QStringLiteral("Cylindrée (cm^3) :"), "edCyl", QStringLiteral("1000"), 8, 20, 400, 60, &Label32);
        edNbCyl = Row(g7, "Label33", QStringLiteral("Nombre de cylindres :"), "edNbCyl", QStringLiteral("4"), 8, 44, 400, 60, &Label33);
        edHumidite = Row(g7, "Label22", QStringLiteral("Pression de vapeur (mBar) :"), "edHumidite", QStringLiteral("50"), 8,
                         68, 400, 60, &Label22);
        // These three hidden edits are not in ProfileEdits, so saving and loading a profile does
        // not touch them.
        edPerim = vcl::MakeEdit(p, "edPerim", QStringLiteral("1"), 600, 20, 50, 21, nullptr, QStringLiteral("edPerim"));
        edRpmpmax = vcl::MakeEdit(p, "edRpmpmax", QStringLiteral("5000"), 660, 20, 50, 21, nullptr, QStringLiteral("edRpmpmax"));
        Edit1 = vcl::MakeEdit(p, "Edit1", QStringLiteral("10"), 720, 20, 50, 21, nullptr, QStringLiteral("Edit1"));
        for (QLineEdit* e : {edPerim, edRpmpmax, Edit1}) e->setVisible(false);
    }

    BuildConstantsPage();

    // Real-time calculation parameters.
    {
        QWidget* p = TabSheet4;
        QWidget* g16 = GroupBox16 = vcl::MakeGroup(p, "GroupBox16", QStringLiteral("Calcul Consommation instantannée"), 4, 2, 834, 160);
        rbRTdiesel = vcl::MakeRadio(g16, "rbRTdiesel", QStringLiteral("Moteur Diesel"), 8, 20, 160, 21);
        rbRTess = vcl::MakeRadio(g16, "rbRTess", QStringLiteral("Moteur Essence"), 180, 20, 160, 21);
        edRTsto = Row(g16, "Label68", QStringLiteral("Rapport air/gazole à l'extremum de richesse :"), "edRTsto",
                      QStringLiteral("16"), 8, 46, 300, 60, &Label68);
        edRTrhoD = Row(g16, "Label69", QStringLiteral("Masse volumique gazole (g/l) :"), "edRTrhoD", QStringLiteral("900"),
                       8, 70, 300, 60, &Label69);
        edRTrhoE = Row(g16, "Label70", QStringLiteral("Masse volumique essence (g/l) :"), "edRTrhoE", QStringLiteral("700"),
                       8, 94, 300, 60, &Label70);
        edRTrempl = Row(g16, "Label71", QStringLiteral("==>   Taux de remplissage (%) :"), "edRTrempl", QStringLiteral("90"),
                        8, 118, 300, 60, &Label71);
        Label72 = vcl::MakeLabel(g16, "Label72", QStringLiteral("Cylindrée :               cc"), 440, 48, 180, 17);
        // The edit sits in the blanks of its caption, between the name and the unit.
        edRTcyl = vcl::MakeEdit(g16, "edRTcyl", QStringLiteral("1000"), 0, 46, 40, 21, Label72);
        vcl::PlaceInCaptionBlanks(Label72, QStringLiteral("Cylindrée :"), QStringLiteral("               "), edRTcyl);
        rbRTMAF = vcl::MakeRadio(g16, "rbRTMAF", QStringLiteral("Présence débitmètre"), 440, 80, 170, 21);
        rbRTnoMAF = vcl::MakeRadio(g16, "rbRTnoMAF", QStringLiteral("Absence débitmètre"), 620, 80, 170, 21);
        // The molar-mass edits stay hidden but are still in ProfileEdits. They are saved and
        // loaded like the others, and only an imported file can change them.
        edRTmolD = vcl::MakeEdit(g16, "edRTmolD", QStringLiteral("150"), 440, 118, 50, 21, nullptr, QStringLiteral("edRTmolD"));
        edRTmolE = vcl::MakeEdit(g16, "edRTmolE", QStringLiteral("120"), 500, 118, 50, 21, nullptr, QStringLiteral("edRTmolE"));
        edRTmolD->setVisible(false);
        edRTmolE->setVisible(false);
        QWidget* g17 = GroupBox17 = vcl::MakeGroup(p, "GroupBox17", QStringLiteral("Puissance/Couple instantanés"), 4, 168, 834, 60);
        Label67 = vcl::MakeLabel(g17, "Label67", QStringLiteral("Indexer la charge sur :"), 8, 26, 160, 17);
        rbRTCLV = vcl::MakeRadio(g17, "rbRTCLV", QStringLiteral("Charge calculée (CLV)"), 180, 24, 200, 21);
        rbRTATP = vcl::MakeRadio(g17, "rbRTATP", QStringLiteral("Position absolue du papillon (ATP)"), 400, 24, 300, 21);
        // Each pair is exclusive on its own, though two share a group box.
        const QPair<QRadioButton*, QRadioButton*> pairs[] = {{rbRTdiesel, rbRTess}, {rbRTMAF, rbRTnoMAF}, {rbRTCLV, rbRTATP}};
        // Without a group, Qt's auto-exclusivity would join all four radios that share GroupBox16
        // into one set, so choosing a fuel would clear the flow-meter choice. SetPair also relies
        // on each pair being exclusive: checking one button unchecks its partner.
        for (const auto& pr : pairs) {
            auto* bg = new QButtonGroup(this);
            bg->addButton(pr.first);
            bg->addButton(pr.second);
        }
        // Form defaults, set once each pair is on its own.
        rbRTess->setChecked(true);
        rbRTMAF->setChecked(true);
        rbRTCLV->setChecked(true);
    }

    BuildConverterGroup();
    // Taken after every default is in place and before any handler is connected. lbVehClick starts
    // an import from this snapshot, so keys missing from the imported file get these values.
    profileAtStart_ = ProfileFromEdits();

    // Handlers, bound once the form defaults are in place.
    connect(btWmodifs, &QPushButton::clicked, this, [this] { btWmodifsClick(btWmodifs); });
    connect(Button22, &QPushButton::clicked, this, [this] { Button22Click(Button22); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(Button7); });
    // Import goes through lbVehClick. Button23 as Sender selects its file-dialog path instead of
    // loading from the list.
    connect(Button23, &QPushButton::clicked, this, [this] { lbVehClick(Button23); });
    // A Ctrl-click that deselects the line leaves nothing to load.
    connect(lbVeh, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item->isSelected()) lbVehClick(lbVeh);
    });
    // Moving through the list with the keyboard loads as a click does; changes
    // made by the program (deletion, sorting) load nothing. Taken once the line
    // is selected, not when it merely becomes current.
    connect(lbVeh, &QListWidget::itemSelectionChanged, this, [this] {
        const QListWidgetItem* item = lbVeh->currentItem();
        // The mouse test leaves mouse clicks to itemClicked, so one click does not load the
        // vehicle twice. The focus test ignores selection changes made by code, such as
        // Button7Click clearing the row.
        if (item && item->isSelected() && lbVeh->hasFocus() && QGuiApplication::mouseButtons() == Qt::NoButton)
            lbVehClick(lbVeh);
    });
    // A double-click first loads the line through itemClicked, then selects that vehicle for the
    // calculations.
    connect(lbVeh, &QListWidget::itemDoubleClicked, this, [this] { btVehSelecClick(lbVeh); });
    connect(btVehSelec, &QPushButton::clicked, this, [this] { btVehSelecClick(btVehSelec); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(Button30, &QPushButton::clicked, this, [this] { Button30Click(Button30); });
    // textChanged also fires when ShowProfile writes these fields. Loading a profile therefore
    // recomputes the circumference and the gear speeds too.
    for (QLineEdit* e : {edJante, edAspect, edLargeur})
        connect(e, &QLineEdit::textChanged, this, [this, e] { edJanteChange(e); });
    // Either cylinder edit mirrors into the other. ProfileEdits marks edRTcyl as load-only, so
    // only edCyl's text is saved, while a load writes the value into both.
    for (QLineEdit* e : {edCyl, edRTcyl})
        connect(e, &QLineEdit::textChanged, this, [this, e] { edRTcylChange(e); });
}

void TForm1::BuildConverterGroup()
{
    // The group is placed on the form itself, not on TabSheet2.
    GroupBox10 = vcl::MakeGroup(this, "GroupBox10", QStringLiteral("Outils de conversion :"), 4, 432, 847, 84);
    QWidget* g = GroupBox10;
    edConvF = vcl::MakeEdit(g, "edConvF", QStringLiteral("0"), 10, 34, 80, 21, nullptr, QStringLiteral("Valeur à convertir"));
    vcl::MakeLabel(g, "lbConvArrow", QStringLiteral("==>"), 94, 36, 34, 17);
    edConvT = vcl::MakeEdit(g, "edConvT", QStringLiteral("0"), 130, 34, 80, 21, nullptr,
                            QStringLiteral("Résultat de la conversion"));
    struct Conv { QPushButton** field; const char* name; const char* caption; int x, y; };
    const Conv convs[] = {
        {&cv2kw, "cv2kw", "CV,PS (métrique) => kW", 220, 18},
        {&kw2cv, "kw2cv", "kW => CV,PS (métrique)", 220, 50},
        {&lbft2nm, "lbft2nm", "lb.ft => Nm", 425, 18},
        {&nm2lbft, "nm2lbft", "Nm => lb.ft", 425, 50},
        {&mkg2nm, "mkg2nm", "m.kg => Nm", 630, 18},
        {&nm2mkg, "nm2mkg", "Nm => m.kg", 630, 50},
    };
    for (const Conv& c : convs) {
        QPushButton* b = vcl::MakeButton(g, c.name, QString::fromUtf8(c.caption), c.x, c.y, 200, 26);
        *c.field = b;
        // All six buttons call one handler. Capturing b lets cv2kwClick choose the conversion by
        // comparing its Sender with the stored button pointers.
        connect(b, &QPushButton::clicked, this, [this, b] { cv2kwClick(b); });
    }
}

// Sender is ignored. btVehSelecClick and edJanteChange both call this with nullptr to refresh
// every gear.
void TForm1::Button2Click(QObject*)
{
    QLineEdit* ratios[] = {edR1, edR2, edR3, edR4, edR5, edR6};
    QLineEdit* speeds[] = {edRv1, edRv2, edRv3, edRv4, edRv5, edRv6};
    for (int i = 0; i < 6; ++i) {
        // Each gear is written before the next is computed, so a failure keeps the earlier ones.
        const GearTexts done = CompleteGear({ratios[i]->text(), speeds[i]->text()}, edCirc->text(), edRcc->text());
        speeds[i]->setText(done.speed);
        ratios[i]->setText(done.ratio);
    }
}

void TForm1::Button30Click(QObject*)
{
    // Modeless: the dialog keeps the values of its last use.
    if (!Form2) return;
    // If the dialog is already open, it is brought to the front rather than opened again.
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

void TForm1::edJanteChange(QObject*)
{
    // All three tyre edits route here, and the new circumference is written first because
    // Button2Click reads edCirc.
    edCirc->setText(TyreCircumference(edJante->text(), edAspect->text(), edLargeur->text()));
    // Every speed is reset to 0 before Button2Click. This way the speeds come from the ratios and
    // the new circumference, not from values worked out for the old tyre size.
    for (QLineEdit* e : {edRv1, edRv2, edRv3, edRv4, edRv5, edRv6}) e->setText(QStringLiteral("0"));
    Button2Click(nullptr);
}

void TForm1::edRTcylChange(QObject* Sender)
{
    // Only the edit that was not the Sender is written, so the Sender's text wins.
    if (Sender == edCyl) edRTcyl->setText(edCyl->text());
    else edCyl->setText(edRTcyl->text());
}

void TForm1::cv2kwClick(QObject* Sender)
{
    // The default CvToKw covers cv2kw and any Sender that matches none of the other five buttons.
    UnitConversion c = UnitConversion::CvToKw;
    if (Sender == kw2cv) c = UnitConversion::KwToCv;
    else if (Sender == lbft2nm) c = UnitConversion::LbftToNm;
    else if (Sender == nm2lbft) c = UnitConversion::NmToLbft;
    else if (Sender == mkg2nm) c = UnitConversion::MkgToNm;
    else if (Sender == nm2mkg) c = UnitConversion::NmToMkg;
    // ConvertUnits receives the text as typed. Whatever it returns, including for empty or
    // non-numeric input, is shown as the result.
    edConvT->setText(ConvertUnits(edConvF->text(), c));
}
