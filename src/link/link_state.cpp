// The connection sequence's handlers: the interface reset, its timers, the
// link step of a reply, the time-out, and the online switch with the controls
// it enables.
#include "app/main1.h"

#include "vehicle/bvget.h"

void TForm1::ComPort1AfterOpen(QObject*) { Link.InterfaceReset(); }

void TForm1::tResetTimer(QObject*) { Link.ResetStep(); }

void TForm1::tInitrpmTimer(QObject*) { Link.FirstRequest(); }

void TForm1::toTimerTimer(QObject*) { Link.Timeout(); }

bool TForm1::HandleLinkReply(const QByteArray& data, ReplyToken token) { return Link.HandleLinkReply(data, token); }

void TForm1::HandleUnexpectedReply(LinkStep state, const QByteArray& data) { Link.HandleUnexpectedReply(state, data); }

void TForm1::SetOnline(bool online) { Link.SetOnline(online); }

void TForm1::ShowOnline(bool online)
{
    StatusBar->SetPanelText(1, online ? QStringLiteral("OBD Online") : QStringLiteral("OBD Offline"));
    for (QPushButton* b : {btRrpm, btWrpm, btVisDiag, btCmd, btActiveDiag})
        if (b) b->setEnabled(online);
    if (Form2) Form2->Button3->setEnabled(online);
    vcl::SetTabVisible(PageControl1, tsDiag, online);
}
