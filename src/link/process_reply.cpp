// The reply pass of one complete, classified reply and its steps, run by the
// link engine; the window's handlers of the same names delegate to it.
#include "app/main1.h"

void TForm1::ProcessReply(QByteArray data, ReplyToken token) { Link.ProcessReply(std::move(data), token); }

bool TForm1::StreamConditionHolds() const { return Link.StreamConditionHolds(); }

void TForm1::GearCaptureStep(QByteArray& data) { Link.GearCaptureStep(data); }

bool TForm1::EngineSpeedStep(QByteArray& data, bool canError, bool falseRequest)
{
    return Link.EngineSpeedStep(data, canError, falseRequest);
}

void TForm1::AtmosphericPressureStep(const QByteArray& data) { Link.AtmosphericPressureStep(data); }
