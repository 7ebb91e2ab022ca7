// The "Diagnostique" tab: dashboard items and values, log, live read-outs and
// the boost graph controls.
#include "app/main1.h"

#include <algorithm>

void TForm1::BuildDiagTab()
{
    // Every group and loose control below is parented to this page, except the engine-speed alert,
    // which goes on TabSheet3.
    QWidget* t = tsDiag;
    // Values carry up to 15 digits: a size smaller keeps the items and their
    // values inside their groups.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() - 1);
    GroupBox11 = vcl::MakeGroup(t, "GroupBox11", QStringLiteral("Paramètres à visualiser"), 4, 4, 216, 336);
    clbPid = new vcl::TCheckListBox(GroupBox11);
    // The list spans 18 to 300 inside the group, which leaves room for the button at 304.
    vcl::Place(clbPid, "clbPid", 4, 18, 208, 282);
    clbPid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clbPid->setFont(small);
    clbPid->setAccessibleName(QStringLiteral("Paramètres à visualiser"));
    btVisDiag = vcl::MakeButton(GroupBox11, "btVisDiag", QStringLiteral("Activer visualisation"), 4, 304, 208, 25);

    GroupBox15 = vcl::MakeGroup(t, "GroupBox15", QStringLiteral("Données"), 222, 4, 255, 336);
    // One line per item, 19 pixels apart; more items than that fits close up.
    constexpr int top = 18, lineHeight = 17;
    // Worked example, assuming the group keeps its 336-pixel height: with 16 items, (336 - 18 - 17
    // - 2) / 15 = 19, so pitch is 19. With 20 items, 299 / 19 = 15, so the last label starts at 18
    // + 19 * 15 = 303 and ends at 320, inside the group. std::max guards against dividing by zero
    // when there is one item or none.
    const int pitch = std::min(19, (GroupBox15->height() - top - lineHeight - 2) / std::max(1, DashboardItemCount - 1));
    for (int i = 0; i < DashboardItemCount; ++i) {
        // Each label's object name is "lb" followed by the item's Code.
        const QByteArray name = QByteArray("lb") + DashboardRow(i).Code;
        // The reference writes the new label straight into its PidValueLabels slot, so the array
        // must hold at least DashboardItemCount entries.
        QLabel*& label = PidValueLabels[static_cast<size_t>(i)];
        // The labels are created without text.
        label = vcl::MakeLabel(GroupBox15, name.constData(), QString(), 2, top + i * pitch, 251, lineHeight);
        label->setFont(small);
    }

    cbLogDiag = vcl::MakeCheckBox(t, "cbLogDiag", QStringLiteral("Enregistrer données acquises"), 8, 346, 206, 17);
    edSaveLogDiag = vcl::MakeEdit(t, "edSaveLogDiag", QStringLiteral("logdiag1.log"), 8, 366, 462, 21, nullptr,
                                  QStringLiteral("Fichier d'enregistrement"));
    // Because the edit is read-only, the log file name cannot be typed in here.
    edSaveLogDiag->setReadOnly(true);
    Memo6 = vcl::MakeMemo(t, "Memo6", 226, 346, 120, 40, QStringLiteral("Memo6"));
    Memo6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo6->Add(QStringLiteral("Memo6"));
    // Memo6 and Button6 are hidden but still connected below.
    Memo6->setVisible(false);
    Button6 = vcl::MakeButton(t, "Button6", QStringLiteral("save"), 344, 346, 50, 22);
    Button6->setVisible(false);

    // The engine-speed alert sits on the acquisition tab, under the run view.
    cbShift = vcl::MakeCheckBox(TabSheet3, "cbShift", QStringLiteral("Alerte régime :"), 248, 258, 124, 17);
    Edit2 = vcl::MakeEdit(TabSheet3, "Edit2", QStringLiteral("6000"), 374, 256, 60, 21, nullptr,
                          QStringLiteral("Alerte régime"));

    BuildLiveGroups(t);
    BuildBoostGroup(t);

    QObject::connect(btVisDiag, &QPushButton::clicked, this, [this] { btVisDiagClick(btVisDiag); });
    // itemChanged also fires when code changes a check mark, so the handler is skipped while
    // settingPidTicks_ is set.
    QObject::connect(clbPid, &QListWidget::itemChanged, this, [this] {
        if (!settingPidTicks_) clbPidClick(clbPid);
    });
    QObject::connect(cbLogDiag, &QCheckBox::clicked, this, [this] { cbLogDiagClick(cbLogDiag); });
    QObject::connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(Button6); });
    // btActiveDiag is connected here although it is not created in this function.
    QObject::connect(btActiveDiag, &QPushButton::clicked, this, [this] { btActiveDiagClick(btActiveDiag); });
}

void TForm1::ConnectDiagTimers()
{
    // Each call adds another connection, so calling this twice would run accTimerTimer twice per
    // timeout.
    QObject::connect(accTimer, &QTimer::timeout, this, [this] { accTimerTimer(accTimer); });
}

void TForm1::BuildLiveGroups(QWidget* t)
{
    QFont bold = font();
    bold.setBold(true);
    // Each value is named by its caption for assistive tools.
    auto value = [&](QWidget* g, const char* name, const char* text, int x, int y, int w, QLabel* caption) {
        QLabel* l = vcl::MakeValueLabel(g, name, QString::fromUtf8(text), x, y, w, 17, caption);
        l->setFont(bold);
        return l;
    };

    // The two boxes share the row: each is as wide as its title needs. A fuel
    // figure of 15 digits has room beside "Litres/h :" only: the one per 100 km
    // takes the line under its caption, the button beside the caption.
    GroupBox18 = vcl::MakeGroup(t, "GroupBox18", QStringLiteral("Puissance / Couple instantanné"), 478, 4, 188, 88);
    Label73 = vcl::MakeLabel(GroupBox18, "Label73", QStringLiteral("Couple (Nm) :"), 8, 20, 100, 17);
    lbCouple = value(GroupBox18, "lbCouple", "0", 110, 20, 76, Label73);
    Label74 = vcl::MakeLabel(GroupBox18, "Label74", QStringLiteral("Puissance (cv) :"), 8, 39, 100, 17);
    lbPowa = value(GroupBox18, "lbPowa", "0", 110, 39, 76, Label74);
    Button15 = vcl::MakeButton(GroupBox18, "Button15", QStringLiteral("Activer"), 8, 59, 90, 23);

    GroupBox19 = vcl::MakeGroup(t, "GroupBox19", QStringLiteral("Consommation instantannée"), 667, 4, 184, 88);
    lbCapLh = vcl::MakeLabel(GroupBox19, "lbCapLh", QStringLiteral("Litres/h :"), 1, 20, 53, 17);
    // The value runs from 54 to 184, which is the group's full width.
    lbCh = value(GroupBox19, "lbCh", "0", 54, 20, 130, lbCapLh);
    lbCapL100 = vcl::MakeLabel(GroupBox19, "lbCapL100", QStringLiteral("Litres/100km :"), 8, 39, 90, 17);
    lbC100 = value(GroupBox19, "lbC100", "oo", 54, 60, 130, lbCapL100);
    Button16 = vcl::MakeButton(GroupBox19, "Button16", QStringLiteral("Activer"), 100, 36, 82, 23);

    // The right-hand groups stack with 2-pixel gaps: 4 + 88 = 92 leaves a gap before 94, and 94 +
    // 196 = 290 leaves a gap before the boost group at 292.
    QWidget* g = GroupBox20 = vcl::MakeGroup(t, "GroupBox20", QStringLiteral("Performances"), 478, 94, 373, 196);
    Label85 = vcl::MakeLabel(g, "Label85", QStringLiteral("Mesure d'accélération :"), 8, 18, 140, 17);
    lbAcc = value(g, "lbAcc", "0m/s²", 150, 18, 220, Label85);
    Button17 = vcl::MakeButton(g, "Button17", QStringLiteral("Remise à 0"), 8, 36, 88, 21);
    lbCapMaxAcc = vcl::MakeLabel(g, "lbCapMaxAcc", QStringLiteral("max :"), 112, 37, 36, 17);
    lbMaxAcc = value(g, "lbMaxAcc", "0m/s²", 150, 37, 220, lbCapMaxAcc);

    rb0100 = vcl::MakeRadio(g, "rb0100", QStringLiteral("0-100"), 8, 58, 70, 19, true);
    // The speed edits sit in the blanks of the radio captions, so the row reads
    // as one sentence.
    rbDea = vcl::MakeRadio(g, "rbDea", QStringLiteral("De         à"), 8, 78, 100, 19);
    edDe = vcl::MakeEdit(g, "edDe", QStringLiteral("80"), 0, 77, 36, 21, nullptr, QStringLiteral("Vitesse de départ"));
    // The edit is moved over the run of spaces in rbDea's caption, so the caption must keep those
    // spaces for the row to line up.
    vcl::PlaceInCaptionBlanks(rbDea, edDe);
    // edA is not moved; its fixed x of 108 places it just after the "à" in rbDea's caption.
    edA = vcl::MakeEdit(g, "edA", QStringLiteral("120"), 108, 77, 40, 21, nullptr, QStringLiteral("Vitesse d'arrivée"));
    lbCapDeAUnit = vcl::MakeLabel(g, "lbCapDeAUnit", QStringLiteral("km/h"), 152, 80, 34, 17);
    rb400m = vcl::MakeRadio(g, "rb400m", QStringLiteral("400m DA"), 8, 100, 90, 19);
    rb1000m = vcl::MakeRadio(g, "rb1000m", QStringLiteral("1000m DA"), 100, 100, 90, 19);
    rbLance = vcl::MakeRadio(g, "rbLance", QStringLiteral("           m depuis"), 8, 122, 130, 19);
    edM = vcl::MakeEdit(g, "edM", QStringLiteral("1000"), 0, 121, 46, 21, nullptr, QStringLiteral("Distance lancée (m)"));
    vcl::PlaceInCaptionBlanks(rbLance, edM);
    edMA = vcl::MakeEdit(g, "edMA", QStringLiteral("50"), 138, 121, 40, 21, nullptr, QStringLiteral("Vitesse lancée"));
    lbCapLanceUnit = vcl::MakeLabel(g, "lbCapLanceUnit", QStringLiteral("km/h"), 182, 124, 34, 17);
    cbBeep = vcl::MakeCheckBox(g, "cbBeep", QStringLiteral("Emettre un signal sonore au"), 8, 148, 212, 17, true);
    Label86 = vcl::MakeLabel(g, "Label86", QStringLiteral("début et à la fin de la mesure"), 26, 166, 196, 17);
    Button18 = vcl::MakeButton(g, "Button18", QStringLiteral("Démarrer"), 226, 160, 144, 27);
    Button18->setFont(bold);

    Label87 = vcl::MakeLabel(g, "Label87", QStringLiteral("Résultats"), 226, 58, 144, 17);
    Label87->setFont(bold);
    Label88 = vcl::MakeLabel(g, "Label88", QStringLiteral("Temps :"), 226, 80, 50, 17);
    lbPerfT = value(g, "lbPerfT", "0s", 280, 80, 90, Label88);
    Label90 = vcl::MakeLabel(g, "Label90", QStringLiteral("Vitesse de passage :"), 226, 100, 144, 17);
    // The speed value goes on the line under its caption, because the caption's 144-pixel width
    // covers the value's column.
    lbPerfV = value(g, "lbPerfV", "0km/h", 280, 119, 90, Label90);
    lbdist = vcl::MakeLabel(g, "lbdist", QStringLiteral("0"), 226, 138, 90, 17);
    // lbdist is created and then hidden.
    lbdist->setVisible(false);

    // The debug substitutes' switch, hidden.
    cbdebugm = vcl::MakeCheckBox(t, "cbdebugm", QStringLiteral("debug ecu moby"), 700, 380, 140, 17);
    cbdebugm->setVisible(false);

    QObject::connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(Button15); });
    QObject::connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(Button16); });
    QObject::connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(Button17); });
    QObject::connect(Button18, &QPushButton::clicked, this, [this] { Button18Click(Button18); });
}

void TForm1::BuildBoostGroup(QWidget* t)
{
    QWidget* g = gbBoostGraph = vcl::MakeGroup(
        t, "gbBoostGraph", QStringLiteral("Graphe alternatif en fonction du temps : Régime surpression"), 478, 292, 373, 98);
    Button31 = vcl::MakeButton(g, "Button31", QStringLiteral("Afficher"), 8, 20, 80, 23);
    Button32 = vcl::MakeButton(g, "Button32", QStringLiteral("RAZ"), 92, 20, 80, 23);
    lbCapPatm = vcl::MakeLabel(g, "lbCapPatm", QStringLiteral("Pression atmo (mBar)"), 180, 23, 140, 17);
    // The last argument links the edit to its caption label, in the way value labels are named by
    // their captions.
    edGPatm = vcl::MakeEdit(g, "edGPatm", QStringLiteral("1070"), 320, 21, 50, 21, lbCapPatm);
    Button33 = vcl::MakeButton(g, "Button33", QStringLiteral("Auto"), 290, 46, 80, 23);
    lbCapBoostMax = vcl::MakeLabel(g, "lbCapBoostMax", QStringLiteral("Surpression max"), 8, 73, 112, 17);
    Edit6 = vcl::MakeEdit(g, "Edit6", QStringLiteral("1200"), 120, 70, 56, 21, lbCapBoostMax);
    cbBarAlert = vcl::MakeCheckBox(g, "cbBarAlert", QStringLiteral("Activer Alerte"), 182, 72, 110, 17);

    QObject::connect(Button31, &QPushButton::clicked, this, [this] { Button31Click(Button31); });
    QObject::connect(Button32, &QPushButton::clicked, this, [this] { Button32Click(Button32); });
    QObject::connect(Button33, &QPushButton::clicked, this, [this] { Button33Click(Button33); });
}
