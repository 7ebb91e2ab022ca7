// The serial group of "Acquisition données", the hidden serial options and
// the transport handlers.
#include "app/main1.h"

#include <QFontInfo>

#include "link/comport.h"
#include "link/framing.h"
#include "platform/services.h"
#include "vehicle/bvget.h"

// The AltPort callbacks reach the window through the global Form1, so an event that comes while
// there is no window does nothing; otherwise its bytes go to Links as ComPort1's do.
void TForm1::AltPortRxCharCallback(QObject*, int Count)
{
    if (Form1) Form1->Links.ReadReceived(Count);
}

void TForm1::AltPortRxFlagCallback(QObject*)
{
    if (Form1) Form1->Links.PromptReceived();
}

void TForm1::AltPortOpenedCallback(QObject*)
{
    // An opened AltPort starts the interface reset, the same step ComPort1AfterOpen runs.
    if (Form1) Form1->Link.InterfaceReset();
}

// Builds the serial, trace and manual-command groups of TabSheet3 and hooks their handlers;
// btReset, btActiveDiag and btCmd start disabled and are enabled later by ResetUsable or
// ShowOnline.
void TForm1::BuildAcquisitionTab()
{
    QWidget* t = TabSheet3;

    // Left column; the acquisition group takes the rest of the tab.
    gbSerial = vcl::MakeGroup(t, "gbSerial", QStringLiteral("Pilotage port série"), 5, 5, 230, 150);
    QLabel* lbIf = vcl::MakeLabel(gbSerial, "lbIf", QStringLiteral("Interface :"), 6, 22, 62, 17);
    cbIf = vcl::MakeCombo(gbSerial, "cbIf", {QStringLiteral("ELM323"), QStringLiteral("ELM327"), QStringLiteral("mOByDic")},
                          68, 19, 100, 22, lbIf);
    // Index 2 is mOByDic, the default, which is why the speed controls are hidden below.
    cbIf->setCurrentIndex(2);
    QLabel* lbPort = vcl::MakeLabel(gbSerial, "lbPort", QStringLiteral("Port :"), 6, 50, 60, 17);
    ComComboBox1 = vcl::MakeCombo(gbSerial, "ComComboBox1", SystemSerialPorts(), 68, 47, 156, 22, lbPort);
    // Editable with no insertion, so a typed port name reaches Button1Click through currentText
    // without being added to the list.
    ComComboBox1->setEditable(true);
    ComComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The first listed port is preselected only when the system reports at least one.
    if (ComComboBox1->count() > 0) ComComboBox1->setCurrentIndex(0);
    Label110 = vcl::MakeLabel(gbSerial, "Label110", QStringLiteral("Vitesse :"), 6, 78, 60, 17);
    rb9600 = vcl::MakeRadio(gbSerial, "rb9600", QStringLiteral("9600"), 68, 76, 60, 20, true);
    rb38400 = vcl::MakeRadio(gbSerial, "rb38400", QStringLiteral("38400"), 131, 76, 70, 20);
    // Hidden to match the mOByDic default; cbIfChange shows them again when an ELM interface is
    // picked.
    Label110->setVisible(false);
    rb9600->setVisible(false);
    rb38400->setVisible(false);
    Button1 = vcl::MakeButton(gbSerial, "Button1", QStringLiteral("Connecter"), 6, 100, 72, 25);
    Button8 = vcl::MakeButton(gbSerial, "Button8", QStringLiteral("Déconnecter"), 80, 100, 84, 25);
    btReset = vcl::MakeButton(gbSerial, "btReset", QStringLiteral("Reset"), 166, 100, 58, 25);
    btReset->setEnabled(false);
    cbAltCom = vcl::MakeCheckBox(gbSerial, "cbAltCom", QStringLiteral("Gestion COM alternative"), 8, 128, 200, 18);

    GroupBox12 = vcl::MakeGroup(t, "GroupBox12", QStringLiteral("Suivi données"), 5, 158, 230, 172);
    Memo5 = vcl::MakeMemo(GroupBox12, "Memo5", 5, 18, 220, 60, QStringLiteral("Suivi de l'état de la liaison"));
    meData = vcl::MakeMemo(GroupBox12, "meData", 5, 80, 220, 48, QStringLiteral("Suivi des données"));
    // The trace shows a reply's control bytes as their symbols (a carriage
    // return as U+240D); the memo's own font has none of them, the one after
    // it (fonts-freefont-ttf, which the install step adds) has them all.
    QFont traceFont = meData->font();
    // The memo's resolved family stays first, and the symbols family is consulted only for
    // characters it lacks.
    traceFont.setFamilies({QFontInfo(traceFont).family(), QString::fromLatin1(obdlink::TraceSymbolsFamily)});
    meData->setFont(traceFont);
    // The block limit caps each memo on its own, apart from the TrimTraces callback, which clears
    // a memo outright once it passes 300 lines.
    Memo5->setMaximumBlockCount(TraceLineLimit);
    meData->setMaximumBlockCount(TraceLineLimit);
    Memo5->Add(QStringLiteral("Varlim >> suivi des états"));
    meData->Add(QStringLiteral("#Varlim >> suivi des données"));
    cbLog = vcl::MakeCheckBox(GroupBox12, "cbLog", QStringLiteral("Sauvegarder log"), 5, 130, 140, 17);
    btActiveDiag = vcl::MakeButton(GroupBox12, "btActiveDiag", QStringLiteral("Activer lecture diag"), 85, 148, 140, 22);
    btActiveDiag->setEnabled(false);

    GroupBox13 = vcl::MakeGroup(t, "GroupBox13", QStringLiteral("Commande manuelle"), 5, 332, 230, 72);
    edManuCmd = vcl::MakeEdit(GroupBox13, "edManuCmd", QString(), 5, 20, 220, 22, nullptr, QStringLiteral("Commande manuelle"));
    btCmd = vcl::MakeButton(GroupBox13, "btCmd", QStringLiteral("Envoi manuel de commande"), 5, 44, 220, 24);
    btCmd->setEnabled(false);

    // The port's own lines in the status trace; its bytes, its opening and its
    // loss go to the link manager.
    ComPort1->OnAfterClose = [this](QObject* s) { ComPort1AfterClose(s); };
    ComPort1->OnError = [this](QObject* s, unsigned e) { ComPort1Error(s, e); };
    // btReset is enabled or disabled only from here, as Links reports the port opened, closed or
    // lost.
    Links.ResetUsable = [this](bool usable) { btReset->setEnabled(usable); };

    QObject::connect(cbIf, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { cbIfChange(cbIf); });
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    QObject::connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(Button8); });
    // Reset reruns the interface reset directly, with btReset as the sender.
    QObject::connect(btReset, &QPushButton::clicked, this, [this] { ComPort1AfterOpen(btReset); });
    QObject::connect(btCmd, &QPushButton::clicked, this, [this] { btCmdClick(btCmd); });
}

// Builds the hidden serial options on TabSheet8; only the two check boxes and the synchronisation
// box act on ComPort1.
void TForm1::BuildSerialOptionsTab()
{
    QWidget* t = TabSheet8;
    cbDiscardNull = vcl::MakeCheckBox(t, "cbDiscardNull", QStringLiteral("Discard Null"), 10, 10, 120, 17);
    // Shares cbDiscardNull's handler, which both applies the null setting and opens the port when
    // this box is checked.
    cbDebugConn = vcl::MakeCheckBox(t, "cbDebugConn", QStringLiteral("Connecté"), 10, 32, 120, 17);
    QLabel* lbSync = vcl::MakeLabel(t, "lbSyncMeth", QStringLiteral("Synchronisation :"), 10, 58, 104, 17);
    cbSyncMeth = vcl::MakeCombo(t, "cbSyncMeth",
                                {QStringLiteral("smThreadSync"), QStringLiteral("smNone"), QStringLiteral("smWindowSync")},
                                115, 55, 120, 22, lbSync);
    cbSyncMeth->setCurrentIndex(0);
    QLabel* lbBuf = vcl::MakeLabel(t, "lbBufSize", QStringLiteral("Tampon :"), 10, 86, 104, 17);
    // Read only when the synchronisation method changes, which then applies this size.
    edBufSize = vcl::MakeEdit(t, "edBufSize", QStringLiteral("1024"), 115, 83, 80, 22, lbBuf);

    // Port lists bound to ComPort1's settings; they show, and apply nothing.
    struct Setting { QComboBox** field; const char* name; const char* label; QStringList items; const char* shown; };
    const Setting settings[] = {
        {&ComComboBox2, "ComComboBox2", "Contrôle de flux :", {"None", "XON/XOFF", "RTS/CTS", "DTR/DSR"}, "None"},
        {&ComComboBox3, "ComComboBox3", "Vitesse :", {"9600", "19200", "38400", "57600", "115200"}, "38400"},
        {&ComComboBox4, "ComComboBox4", "Bits de données :", {"5", "6", "7", "8"}, "8"},
        {&ComComboBox5, "ComComboBox5", "Parité :", {"None", "Odd", "Even", "Mark", "Space"}, "None"},
        {&ComComboBox6, "ComComboBox6", "Port :", QStringList{"COM1"} + SystemSerialPorts(), "COM1"},
        {&ComComboBox7, "ComComboBox7", "Bits de stop :", {"1", "1.5", "2"}, "1"},
    };
    // Each row sits 28 pixels below the last: 120, 148, 176 and so on down to 260.
    int y = 120;
    for (const Setting& s : settings) {
        // The label's object name is the combo's name with "Label" appended, for example
        // "ComComboBox2Label".
        QLabel* l = vcl::MakeLabel(t, (QByteArray(s.name) + "Label").constData(), QString::fromUtf8(s.label), 10, y + 3, 104, 17);
        *s.field = vcl::MakeCombo(t, s.name, s.items, 115, y, 120, 22, l);
        (*s.field)->setCurrentText(QString::fromLatin1(s.shown));
        y += 28;
    }

    QObject::connect(cbDiscardNull, &QCheckBox::clicked, this, [this] { cbDiscardNullClick(cbDiscardNull); });
    QObject::connect(cbDebugConn, &QCheckBox::clicked, this, [this] { cbDiscardNullClick(cbDebugConn); });
    QObject::connect(cbSyncMeth, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this] { cbSyncMethChange(cbSyncMeth); });
}

// Hooks the three timers to their handlers and then installs the engine callbacks.
void TForm1::ConnectLinkTimers()
{
    QObject::connect(tReset, &QTimer::timeout, this, [this] { tResetTimer(tReset); });
    QObject::connect(tInitrpm, &QTimer::timeout, this, [this] { tInitrpmTimer(tInitrpm); });
    QObject::connect(toTimer, &QTimer::timeout, this, [this] { toTimerTimer(toTimer); });
    ConnectLinkEngine();
}

// Routes the engine's outputs to the window: traces, timers, the online state, the readings it
// needs from controls and the views it updates. Every control callback reads its control at call
// time, so a later change is seen on the next call.
void TForm1::ConnectLinkEngine()
{
    // The writes to the port are the link manager's.
    LinkCallbacks& on = Link.On;
    on.StatusLine = [this](const QString& line) { StatusTrace(line); };
    on.DataLine = [this](const QString& line) { DataTrace(line); };
    on.TrimTraces = [this] {
        if (Memo5->LineCount() > 300) Memo5->Clear();
        if (meData->LineCount() > 300) meData->Clear();
    };
    // Only the reset timer has its interval set again each time it is enabled; the other two keep
    // theirs.
    on.Timer = [this](LinkTimer timer, bool enabled) {
        switch (timer) {
        case LinkTimer::Reset:
            if (enabled) tReset->setInterval(ResetIntervalMs);
            tReset->SetEnabled(enabled);
            break;
        case LinkTimer::FirstRequest: tInitrpm->SetEnabled(enabled); break;
        case LinkTimer::Timeout: toTimer->SetEnabled(enabled); break;
        }
    };
    on.OnlineChanged = [this](bool online) { ShowOnline(online); };
    on.PortName = [this] { return ComComboBox1->currentText(); };

    on.UseRoadSpeed = [this] { return cbUseSpd->isChecked(); };
    on.ForceConnection = [this] { return cbForceConn->isChecked(); };
    on.LiveView = [this] { return cbRTV->isChecked(); };
    on.ReplyClock = [this] { return cbRH->isChecked(); };
    on.StartThreshold = [this] { return EditToFloat(edRstart); };
    on.StopThreshold = [this] { return EditToFloat(edRstop); };
    on.ShowEngineSpeed = [this](int rpm) { ShowEngineSpeed(rpm); };
    on.AcquisitionStopped = [this] { btRrpm->setEnabled(true); };
    on.DrawRun = [this] { DrawRunGraph(); };
    // The gear-capture callbacks do nothing while Form2 does not exist.
    on.GearCaptureReading = [](const QByteArray& data) {
        if (Form2) Form2->CaptureReading(data);
    };
    // The diagnostics tab shows the atmospheric pressure and runs the dashboard step.
    on.AtmosphericPressure = [this](int mbar) { edGPatm->setText(vcl::IntToStr(mbar)); };
    on.DashboardStep = [this](const QByteArray& data, ReplyToken token) { HandleDashboardReply(data, token); };
    on.StopDiagnostics = [this] { StopDiagnostics(); };
    on.GearCaptureStopped = [] {
        if (Form2) Form2->CaptureStopped();
    };
    // A lost interface is reported in an error dialog titled with the application name.
    on.InterfaceLost = [](const QString& message) {
        vcl::Dialogs().ShowMessage(message, vcl::ApplicationTitle(), vcl::MsgKind::Error);
    };
}

void TForm1::Button1Click(QObject*)
{
    ConnectionChoice choice;
    choice.AlternativePort = cbAltCom->isChecked();
    // Index 2 is mOByDic; the other two items are ELM interfaces.
    choice.Elm = cbIf->currentIndex() != 2;
    // cbIfChange checks rb9600 whenever mOByDic is picked, so a mOByDic connection goes at 9600.
    choice.BaudRate = rb38400->isChecked() ? 38400 : 9600;
    choice.PortName = ComComboBox1->currentText();
    // The box and the panel come before the sequence goes back to its start:
    // a reply that comes while the box is open is still handled as the link
    // stood. The alternative port returns from here only once it is closed.
    Links.Connect(choice, [this, elm = choice.Elm] {
        // The prompt to connect the interface is shown only for mOByDic, and not when CheckBox1 is
        // checked.
        if (!elm && !CheckBox1->isChecked())
            vcl::ShowMessage(QStringLiteral("Veuillez connecter l'interface, contact mis, et attendre que la LED "
                                            "\"connection\" s'allume, puis cliquer sur OK."));
        StatusBar->SetPanelText(1, QStringLiteral("Connexion OBD"));
    });
}

// The button's own click passes Button8 as the sender, so it never counts as window closing; only
// a call with a null sender also closes the alternative port.
void TForm1::Button8Click(QObject* Sender) { Links.Disconnect(Sender == nullptr); }

void TForm1::cbIfChange(QObject*)
{
    // The same split as Button1Click: the first two items are ELM interfaces.
    const bool elm = cbIf->currentIndex() < 2;
    Label110->setVisible(elm);
    rb9600->setVisible(elm);
    rb38400->setVisible(elm);
    // Falling back to 9600 keeps a hidden 38400 from being sent with mOByDic.
    if (!elm) rb9600->setChecked(true);
}

void TForm1::ComPort1AfterClose(QObject*) { StatusTrace(QStringLiteral("Fermeture du port...")); }

void TForm1::ComPort1Error(QObject*, unsigned) { StatusTrace(QStringLiteral("Erreur sur le port.")); }

void TForm1::cbDiscardNullClick(QObject*)
{
    ComPort1->DiscardNull = cbDiscardNull->isChecked();
    // Checking "Connecté" opens ComPort1 when it is closed; unchecking it closes nothing.
    if (!ComPort1->Connected() && cbDebugConn->isChecked()) ComPort1->SetConnected(true);
}

void TForm1::cbSyncMethChange(QObject*)
{
    const QString item = cbSyncMeth->currentText();
    TSyncMethod m = TSyncMethod::smThreadSync;
    // Any other text, including "smThreadSync", leaves the thread method.
    if (item == QLatin1String("smNone")) m = TSyncMethod::smNone;
    else if (item == QLatin1String("smWindowSync")) m = TSyncMethod::smWindowSync;
    ComPort1->SetSyncMethod(m);
    // The size typed in edBufSize is applied to both the input and output buffers.
    const int size = vcl::StrToInt(edBufSize->text());
    ComPort1->SetBufferSizes(size, size);
}

// A line sent before the memo exists is dropped, as in DataTrace.
void TForm1::StatusTrace(const QString& line)
{
    if (Memo5) Memo5->Add(line);
}

void TForm1::DataTrace(const QString& line)
{
    if (meData) meData->Add(line);
}
