// Commands out, replies in: SendCommand, the receive handlers and the
// classification of a complete reply.
#include "app/main1.h"

#include "link/comport.h"
#include "link/framing.h"
#include "platform/encoding.h"
#include "platform/services.h"

using namespace obdlink;

void TForm1::SendCommand(const QByteArray& command)
{
    DataTrace(TraceTimeStamp(vcl::Now()) + QStringLiteral(">>") + TraceBytes(command));
    if (command.isEmpty()) throw vcl::Exception(QStringLiteral("Erreur de vérification d'étendue"));
    // Commands beginning with 'L' are only traced.
    if (command[0] == 'L') return;
    if (InterfaceIsElm) {
        QByteArray text;
        if (command != LastCommand) {
            LastCommand = command;
            text = command;
        } else {
            // An ELM interface repeats its previous command on a bare carriage return.
            text = QByteArray("\r");
        }
        if (!NoTransmit) WriteToPort(text);
        return;
    }
    ReplyBuffer.clear();
    MobyPendingCommand = command.left(command.size() - 1);
    MobyCommandPending = true;
    MobyAwaitingAck = true;
    if (!NoTransmit) WriteToPort(QByteArray(1, '\x02'));
}

void TForm1::ComPort1RxChar(QObject*, int Count)
{
    if (cbAltCom->isChecked()) ReplyBuffer += AltPort ? AltPort->LastCharAsString() : QByteArray();
    else ReplyBuffer += ComPort1->ReadStr(Count);
    if (InterfaceIsElm) return;   // the prompt completes an ELM reply

    // Each test sees the buffer as the previous one left it.
    if (MobyIsRefusalOrReport(ReplyBuffer)) ComPort1RxFlag(nullptr);
    if (MobyAwaitingAck && MobyIsAck(ReplyBuffer)) ComPort1RxFlag(nullptr);
    if (MobyAwaitingData && MobyIsCompleteFrame(ReplyBuffer)) {
        ReplyBuffer = MobyFrameText(ReplyBuffer);
        ComPort1RxFlag(nullptr);
    }
}

void TForm1::ComPort1RxFlag(QObject* Sender)
{
    LastReplyTime = vcl::Now() - AcquisitionStartTime;
    toTimer->stop();
    if (Sender && Sender->objectName() == QLatin1String("btDebugSend")) {
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("edDebugSend"))) ReplyBuffer = vcl::ToAnsi(edit->text());
    }
    DataTrace(TraceTimeStamp(vcl::Now()) + QStringLiteral("<<") + TraceBytes(ReplyBuffer));
    ClassifyReply(ReplyBuffer);
    ReplyBuffer.clear();
}

void TForm1::ClassifyReply(const QByteArray& reply)
{
    if (InterfaceIsElm) {
        const QByteArray filtered = FilterElmReply(reply);
        const ReplyToken token = ElmToken(filtered);
        ProcessReply(filtered, token);
        StatusTrace(QString::fromLatin1(filtered) + QStringLiteral(" : ") + token + QLatin1Char(' ') +
                    QString::number(LinkState));
        return;
    }
    ReplyToken token = MobyToken(reply);
    if (token == QLatin1String("MOBYPROTO")) {
        const auto byteAt = [&reply](int i) { return i < reply.size() ? static_cast<unsigned char>(reply[i]) : 0; };
        const unsigned char b1 = byteAt(1), b2 = byteAt(2);
        if (b1 == 0 && b2 == 0) {
            StatusTrace(QStringLiteral("Erreur interface mOByDic, aucun protocole détecté"));
            token = QStringLiteral("MOBYNOPROTO");
        } else {
            StatusTrace(QStringLiteral("Interface mOByDic, protocole détecté : ") + MobyProtocolName(b1, b2));
        }
    }
    ProcessReply(reply, token);
}

void TForm1::btCmdClick(QObject*)
{
    const bool open = ComPort1->Connected() || (AltPort && AltPort->IsOpen);
    if (!open) return;
    // Terminated for both families: the mOByDic request drops the last
    // character, as it does for every other command.
    SendCommand(vcl::ToAnsi(edManuCmd->text()) + QByteArray("\r"));
}
