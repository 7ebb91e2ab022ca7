// The reply pass of one complete, classified reply, run by the link engine;
// the window's handler of the same name delegates to it.
#include "app/main1.h"

void TForm1::ProcessReply(QByteArray data, ReplyToken token) { Link.ProcessReply(std::move(data), token); }
