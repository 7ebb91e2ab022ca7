// The connection sequence: interface reset, its timers, the link step of a
// reply, the time-out and the online switch.
#include "app/main1.h"

#include "link/comport.h"
#include "link/framing.h"
#include "vehicle/bvget.h"

using namespace obdlink;

void TForm1::ComPort1AfterOpen(QObject*)
{
    ReplyBuffer.clear();
    // The line begins with a line break: the memo shows an empty line first.
    StatusTrace(QString());
    StatusTrace(QStringLiteral("Ouverture du port ") + ComComboBox1->currentText());
    SetOnline(false);
    LinkState = 1;
    if (InterfaceIsElm) {
        tReset->setInterval(ResetIntervalMs);
        tReset->SetEnabled(true);
    } else {
        StatusTrace(QStringLiteral("Recherche du protocole mOByDic utilisé"));
        tResetTimer(nullptr);
    }
}

void TForm1::tResetTimer(QObject*)
{
    tReset->SetEnabled(false);
    if (InterfaceIsElm) {
        StatusTrace(QStringLiteral("Réinitialisation de l'interface"));
        SendCommand("atz\r");
        return;
    }
    MobyAwaitingAck = true;
    LinkState = 3;
    // The protocol query goes straight to the port: not traced, never held back.
    WriteToPort(QByteArray(1, '\x05'));
}

void TForm1::tInitrpmTimer(QObject*)
{
    SendCommand("010c\r");
    toTimer->SetEnabled(true);
    tInitrpm->SetEnabled(false);
}

bool TForm1::HandleLinkReply(const QByteArray& data, const QString& token)
{
    if (token == QLatin1String("BUS_ERR")) {
        StatusTrace(QStringLiteral("Erreur fatale bus, réintialisation."));
        ComPort1AfterOpen(nullptr);
        return true;
    }
    if (!Connecting) return false;
    if (token == QLatin1String("BUS_OK")) StatusTrace(QStringLiteral("Initialisation bus OK."));
    if (token == QLatin1String("ATZ")) StatusTrace(QStringLiteral("Interface ELM323 détectée."));
    switch (LinkState) {
    case 1:
        // Whatever the reply, the sequence moves on.
        LinkState = 2;
        SendCommand("ate0\r");
        toTimer->SetEnabled(true);
        return true;
    case 2:
        if (token == QLatin1String("ATE0")) {
            LinkState = 3;
            tInitrpm->SetEnabled(true);
        } else {
            HandleUnexpectedReply(2, data);
        }
        return true;
    case 3:
        if (PassesOnlineTest(data)) {
            Connecting = false;
            StatusTrace(QStringLiteral("Connexion OBD établie."));
            SetOnline(true);
        } else if (token == QLatin1String("NODATA")) {
            StatusTrace(QStringLiteral("Erreur fatale : PID non supporté par le calculateur"));
        } else {
            HandleUnexpectedReply(3, data);
        }
        return true;
    default:
        return false;
    }
}

void TForm1::HandleUnexpectedReply(int state, const QByteArray& data)
{
    DataTrace(QStringLiteral("Réponse non attendue : ") + TraceBytes(data));
    const int before = UnexpectedReplyCount++;
    if (before > MaxUnexpectedReplies) {
        UnexpectedReplyCount = 0;
        StatusTrace(QStringLiteral("Trop de réponses hors contexte, réinitialisation"));
        ComPort1AfterOpen(nullptr);
    }
    if (Connecting && state == 2) SendCommand("ate0\r");
    if (Connecting && state == 3) SendCommand("010c\r");
}

void TForm1::toTimerTimer(QObject*)
{
    StatusTrace(QStringLiteral("Timeout."));
    const int before = TimeoutCount++;
    if (before > MaxTimeouts) {
        TimeoutCount = 0;
        StatusTrace(QStringLiteral("Trop de timeouts, réinitialisation"));
        ComPort1AfterOpen(nullptr);
    }
    if (Connecting && LinkState == 2) SendCommand("ate0\r");
    if ((Connecting && LinkState == 3) || RpmViewOn) SendCommand("010c\r");
}

void TForm1::SetOnline(bool online)
{
    ObdOnline = online;
    Connecting = !online;
    if (online) {
        StatusBar->SetPanelText(1, QStringLiteral("OBD Online"));
    } else {
        toTimer->SetEnabled(false);
        StatusBar->SetPanelText(1, QStringLiteral("OBD Offline"));
        DiagPollingOn = false;
    }
    // The acquisition buttons are looked up by name: they live in another folder.
    for (const char* name : {"btRrpm", "btWrpm"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name))) b->setEnabled(online);
    if (btVisDiag) btVisDiag->setEnabled(online);
    if (btCmd) btCmd->setEnabled(online);
    if (btActiveDiag) btActiveDiag->setEnabled(online);
    if (Form2 && Form2->Button3) Form2->Button3->setEnabled(online);
    vcl::SetTabVisible(PageControl1, tsDiag, online);
}
