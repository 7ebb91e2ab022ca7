// The dispatcher pass of one complete, classified reply.
#include "app/main1.h"

#include "link/framing.h"
#include "platform/sysutils.h"

void TForm1::ProcessReply(QByteArray data, const QString& token)
{
    // Streaming condition, taken once for the whole pass.
    const bool streaming = StreamConditionHolds();

    if (token == QLatin1String("MOBYFALSEREQ")) StatusTrace(QStringLiteral("Commande non reconnue."));

    if (!InterfaceIsElm) {
        MobyAwaitingData = false;
        // Acknowledgement: send the mode and PID bytes of the pending command.
        if (!data.isEmpty() && data[0] == 0x06 && MobyCommandPending) {
            MobyAwaitingAck = false;
            MobyAwaitingData = true;
            MobyCommandPending = false;
            const QString pending = QString::fromLatin1(MobyPendingCommand);
            const int mode = vcl::StrToInt(QStringLiteral("$") + pending.mid(0, 2));
            WriteToPort(QByteArray(1, static_cast<char>(mode)));
            const int pid = vcl::StrToInt(QStringLiteral("$") + pending.mid(2, 2));
            WriteToPort(QByteArray(1, static_cast<char>(pid)));
        }
        if (token == QLatin1String("MOBYNOPROTO")) return;
    }

    // Keep the trace memos short.
    if (Memo5->LineCount() > 300) Memo5->Clear();
    if (meData->LineCount() > 300) meData->Clear();

    LastDecodedPid = -1;
    toTimer->SetEnabled(false);

    if (HandleLinkReply(data, token)) return;

    if (GearCaptureOn) GearCaptureStep(data);
    if (streaming &&
        EngineSpeedStep(data, token == QLatin1String("LV0_WARN"), token == QLatin1String("MOBYFALSEREQ")))
        return;
    AtmosphericPressureStep(data);
    if (DiagPollingOn) HandleDashboardReply(data, token);
}
