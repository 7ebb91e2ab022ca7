// Hidden debug tools: a start that sends nothing, an online toggle, a reply
// injector, an automatic acquisition driven by a reply simulator, a buffer dump.
#include <cmath>

#include "app/main1.h"
#include "link/framing.h"
#include "platform/application.h"

void TForm1::BuildHiddenDebugControls()
{
    // Bottom row of the window; hidden, reachable only in a build that shows them.
    Button13 = vcl::MakeButton(this, "Button13", QStringLiteral("1 start"), 8, 496, 60, 20);
    Button10 = vcl::MakeButton(this, "Button10", QStringLiteral("2 debug : obdonline"), 72, 496, 120, 20);
    btDebugSend = vcl::MakeButton(this, "btDebugSend", QStringLiteral("3 debug:send2tampon"), 196, 496, 130, 20);
    edDebugSend = vcl::MakeEdit(this, "edDebugSend", QStringLiteral("410C1000"), 330, 496, 80, 20, nullptr,
                                QStringLiteral("Réponse à injecter"));
    Button14 = vcl::MakeButton(this, "Button14", QStringLiteral("sequence acquisition auto"), 414, 496, 160, 20);
    // Button12 goes in the data-tracking group when that group exists, otherwise straight on the
    // acquisition tab.
    QWidget* traceGroup = GroupBox12 ? static_cast<QWidget*>(GroupBox12) : TabSheet3;
    Button12 = vcl::MakeButton(traceGroup, "Button12", QStringLiteral("afficher tampon"), 180, 166, 100, 20);
    for (QWidget* w : {static_cast<QWidget*>(Button13), static_cast<QWidget*>(Button10),
                       static_cast<QWidget*>(btDebugSend), static_cast<QWidget*>(edDebugSend),
                       static_cast<QWidget*>(Button14), static_cast<QWidget*>(Button12)})
        w->setVisible(false);

    QObject::connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(Button13); });
    QObject::connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(Button10); });
    QObject::connect(btDebugSend, &QPushButton::clicked, this, [this] { ComPort1RxFlag(btDebugSend); });
    QObject::connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(Button14); });
    QObject::connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(Button12); });
}

void TForm1::ConnectTimers()
{
    // Every tab is built by now: the acquisition group and the debug controls
    // that sit beside the link's controls can be placed.
    BuildAcquisitionGroup();
    BuildHiddenDebugControls();
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
}

void TForm1::DebugAutoSelect()
{
    // Picks row 24 of the vehicle list, then runs the selection steps in this order as if each
    // button were clicked.
    lbVeh->setCurrentRow(24);
    lbVehClick(nullptr);
    btVehSelecClick(nullptr);
    cbMax->setChecked(true);
    Button29Click(nullptr);
    Button28Click(nullptr);
}

void TForm1::Button13Click(QObject*)
{
    Link.DebugStart();
    StatusBar->SetPanelText(1, QStringLiteral("Connexion OBD"));
    btReset->setEnabled(true);
}

void TForm1::Button10Click(QObject*)
{
    SetOnline(!ObdOnline);
}

void TForm1::Button14Click(QObject*)
{
    // Pending events are processed after each step, so each one is handled before the next.
    // SimCounter then seeds the simulated speed, and Timer1 starts feeding replies.
    Button13Click(nullptr);
    vcl::TApplication::ProcessMessages();
    Button10Click(nullptr);
    vcl::TApplication::ProcessMessages();
    btWrpmClick(nullptr);
    vcl::TApplication::ProcessMessages();
    SimCounter = 1000000;
    Timer1->SetEnabled(true);
}

void TForm1::Timer1Timer(QObject*)
{
    // Each tick adds 10 000 000, so starting from 1 000 000 the counter passes 20000 squared at
    // the 40th tick, which stops the timer and the acquisition. Its square root is the speed: the
    // first tick gives sqrt(11 000 000), truncated to 3316, sent as 410C0CF4.
    SimCounter += 10000000;
    if (static_cast<double>(SimCounter) > 20000.0 * 20000.0) {
        Timer1->SetEnabled(false);
        btSrpmClick(nullptr);
    }
    // The reply injected is the one the previous tick left in edDebugSend, because the new value
    // is written only afterwards; the last tick still injects one after stopping.
    ComPort1RxFlag(btDebugSend);
    const auto speed = static_cast<long long>(std::trunc(std::sqrt(static_cast<double>(SimCounter))));
    edDebugSend->setText(QStringLiteral("410C") + vcl::IntToHex(speed, 4).toUpper());
}

void TForm1::Button12Click(QObject*)
{
    // Writes the raw reply buffer to the data trace in the form TraceBytes gives it.
    DataTrace(obdlink::TraceBytes(ReplyBuffer));
}
