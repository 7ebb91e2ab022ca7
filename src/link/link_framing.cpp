// Commands out, replies in: the window's framing handlers hand their events
// to the link engine.
#include "app/main1.h"

#include "link/comport.h"
#include "platform/encoding.h"

void TForm1::SendCommand(const QByteArray& command) { Link.SendCommand(command); }

void TForm1::ComPort1RxChar(QObject*, int Count) { Links.ReadReceived(Count); }

void TForm1::ComPort1RxFlag(QObject* Sender)
{
    // The hidden debug send completes a reply with the text of its edit.
    if (Sender && Sender == btDebugSend) {
        const QByteArray injected = vcl::ToAnsi(edDebugSend->text());
        Link.CompleteReply(&injected);
        return;
    }
    Links.PromptReceived();
}

void TForm1::ClassifyReply(const QByteArray& reply) { Link.ClassifyReply(reply); }

void TForm1::btCmdClick(QObject*)
{
    if (!Links.AnyPortOpen()) return;
    // Terminated for both families: the mOByDic request drops the last
    // character, as it does for every other command. An empty mOByDic command
    // goes as it is, so that it is refused after its trace line, with nothing
    // written and no request left half-done.
    const QByteArray text = vcl::ToAnsi(edManuCmd->text());
    SendCommand(text.isEmpty() && !InterfaceIsElm ? text : text + QByteArray("\r"));
}
