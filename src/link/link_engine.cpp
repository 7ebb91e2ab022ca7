/*
 * Turns bytes from the port into replies, classifies each one, and runs the connection sequence,
 * the engine-speed stream and run recording on top of them, all on the shared LinkData `d`. It
 * acts on the window only through the callbacks in `On`. ReceiveBytes gathers bytes. A mOByDic
 * reply completes inside it; an ELM reply completes when the caller calls CompleteReply at the
 * prompt. CompleteReply traces the reply, runs ClassifyReply and ProcessReply, and always leaves
 * the buffer empty. The sequence goes InterfaceReset, then ResetStep (after the Reset pause on an
 * ELM), then ResetWait, EchoOff and Probe, ending in SetOnline(true); time-outs and unexpected
 * replies are counted toward a new reset.
 */
#include "link/link_engine.h"

#include "link/mode01.h"
#include "platform/encoding.h"
#include "platform/sysutils.h"

using namespace obdlink;

// Whole hours are dropped, so by the declared rule an elapsed 1 h 2 min 3.5 s gives 123.5 s.
float RunSampleTime(vcl::TDateTime elapsed) { return static_cast<float>(vcl::SecondsWithinHour(elapsed)); }

// --- Callbacks ----------------------------------------------------------------

void LinkEngine::Status(const QString& line)
{
    if (On.StatusLine) On.StatusLine(line);
}

void LinkEngine::Data(const QString& line)
{
    if (On.DataLine) On.DataLine(line);
}

void LinkEngine::Write(const QByteArray& bytes)
{
    if (On.Write) On.Write(bytes);
}

void LinkEngine::Timer(LinkTimer timer, bool on)
{
    if (On.Timer) On.Timer(timer, on);
}

// --- Framing --------------------------------------------------------------------

void LinkEngine::SendCommand(const QByteArray& command)
{
    // The trace comes before the empty check, so even an empty command or an 'L' command leaves
    // its ">>" line.
    Data(TraceTimeStamp(vcl::Now()) + QStringLiteral(">>") + TraceBytes(command));
    // An empty command raises here rather than reading command[0] out of range.
    if (command.isEmpty()) throw vcl::Exception(QStringLiteral("Erreur de vérification d'étendue"));
    // Commands beginning with 'L' are only traced.
    if (command[0] == 'L') return;
    // A new command starts a new reply: whatever ran away before it is over.
    d.Drop = ReplyDrop::None;
    if (d.InterfaceIsElm) {
        QByteArray text;
        // LastCommand is updated even under NoTransmit. Sending "010c\r" twice writes the text
        // once, then a lone "\r".
        if (command != d.LastCommand) {
            d.LastCommand = command;
            text = command;
        } else {
            // An ELM interface repeats its previous command on a bare carriage return.
            text = QByteArray("\r");
        }
        if (!d.NoTransmit) Write(text);
        return;
    }
    // On a mOByDic only 0x02 goes out now. The command is kept without its last byte ("010c\r"
    // becomes "010c"), and ProcessReply sends its mode and PID bytes once the acknowledgement
    // arrives.
    ForgetReply();
    d.MobyPendingCommand = command.left(command.size() - 1);
    d.MobyCommandPending = true;
    d.MobyAwaitingAck = true;
    if (!d.NoTransmit) Write(QByteArray(1, '\x02'));
}

void LinkEngine::ReceiveBytes(const QByteArray& received)
{
    QByteArray bytes = received;
    if (d.Drop == ReplyDrop::Dropping) {
        // The rest of a reply already dropped, up to its prompt; what follows
        // the prompt starts the next reply.
        const qsizetype end = d.InterfaceIsElm ? bytes.indexOf(ElmPrompt) : -1;
        if (end < 0) {
            if (On.DropWaitingInput) On.DropWaitingInput();
            return;
        }
        // The completion event for this prompt is still due; CompleteReply recognises it by this
        // state.
        d.Drop = ReplyDrop::PromptSeen;
        bytes = bytes.mid(end + 1);
    }
    // The new bytes are judged with what is already buffered: 4000 buffered plus 200 received
    // exceeds 4096, so the whole reply, new bytes included, is dropped.
    if (d.ReplyBuffer.size() + bytes.size() > ReplyByteLimit) {
        DropRunawayReply();
        return;
    }
    d.ReplyBuffer += bytes;
    if (d.InterfaceIsElm) return;   // the prompt completes an ELM reply

    // Each test sees the buffer as the previous one left it.
    if (MobyIsRefusalOrReport(d.ReplyBuffer)) CompleteReply();
    if (d.MobyAwaitingAck && MobyIsAck(d.ReplyBuffer)) CompleteReply();
    if (d.MobyAwaitingData && MobyIsCompleteFrame(d.ReplyBuffer)) {
        // The pass receives lower-case hex text of the data bytes, not the raw frame.
        d.ReplyBuffer = MobyFrameText(d.ReplyBuffer);
        CompleteReply();
    }
}

void LinkEngine::CompleteReply(const QByteArray* injected)
{
    if (!injected) {
        // The prompt that ended a dropped reply: nothing to handle, and the
        // time-out still waits for a real reply. A reply whose prompt came in
        // the same bytes is handled.
        if (d.Drop == ReplyDrop::Dropping) {
            ForgetReply();
            return;
        }
        if (d.Drop == ReplyDrop::PromptSeen && !d.ReplyBuffer.contains(ElmPrompt)) {
            d.Drop = ReplyDrop::None;
            return;
        }
    }
    d.Drop = ReplyDrop::None;
    // Measured from the acquisition start; RecordSample uses it as the sample time when the
    // ReplyClock option is on.
    d.LastReplyTime = vcl::Now() - d.AcquisitionStartTime;
    Timer(LinkTimer::Timeout, false);
    // The injected text replaces the buffer only after the drop state is cleared, so a debug send
    // always gets handled.
    if (injected) d.ReplyBuffer = *injected;
    Data(TraceTimeStamp(vcl::Now()) + QStringLiteral("<<") + TraceBytes(d.ReplyBuffer));
    // Emptied whatever the pass raises: a reply left in the buffer would be
    // read glued to the next one.
    struct EmptyAfterwards {
        QByteArray& buffer;
        ~EmptyAfterwards() { buffer.clear(); }
    } emptyAfterwards{d.ReplyBuffer};
    ClassifyReply(d.ReplyBuffer);
}

void LinkEngine::ClassifyReply(const QByteArray& reply)
{
    if (d.InterfaceIsElm) {
        const QByteArray filtered = FilterElmReply(reply);
        const ReplyToken token = ElmToken(filtered);
        // The status line is written after the pass, so it follows the pass's own lines and shows
        // LinkState as the pass left it.
        ProcessReply(filtered, token);
        Status(QString::fromLatin1(filtered) + QStringLiteral(" : ") + ReplyTokenText(token) + QLatin1Char(' ') +
               QString::number(static_cast<int>(d.LinkState)));
        return;
    }
    ReplyToken token = MobyToken(reply);
    if (token == ReplyToken::MobyProto) {
        // A missing byte reads as 0, so a report cut short counts as one with those bytes 0.
        const auto byteAt = [&reply](int i) { return i < reply.size() ? static_cast<unsigned char>(reply[i]) : 0; };
        const unsigned char b1 = byteAt(1), b2 = byteAt(2);
        if (b1 == 0 && b2 == 0) {
            Status(QStringLiteral("Erreur interface mOByDic, aucun protocole détecté"));
            token = ReplyToken::MobyNoProto;
        } else {
            Status(QStringLiteral("Interface mOByDic, protocole détecté : ") + MobyProtocolName(b1, b2));
        }
    }
    ProcessReply(reply, token);
}

// --- The reply pass -------------------------------------------------------------

void LinkEngine::ProcessReply(QByteArray data, ReplyToken token)
{
    // Streaming condition, taken once for the whole pass.
    const bool streaming = StreamConditionHolds();

    if (token == ReplyToken::MobyFalseReq) Status(QStringLiteral("Commande non reconnue."));

    if (!d.InterfaceIsElm) {
        // Every mOByDic reply ends the wait for data; only an acknowledgement with a command
        // pending starts it again.
        d.MobyAwaitingData = false;
        // Acknowledgement: send the mode and PID bytes of the pending command,
        // straight to the port (not traced, never held back).
        if (!data.isEmpty() && data[0] == 0x06 && d.MobyCommandPending) {
            d.MobyAwaitingAck = false;
            d.MobyAwaitingData = true;
            d.MobyCommandPending = false;
            const QString pending = QString::fromLatin1(d.MobyPendingCommand);
            // The "$" prefix reads the text as hex: a pending "010c" writes mode 0x01, then PID
            // 0x0C.
            const int mode = vcl::StrToInt(QStringLiteral("$") + pending.mid(0, 2));
            Write(QByteArray(1, static_cast<char>(mode)));
            const int pid = vcl::StrToInt(QStringLiteral("$") + pending.mid(2, 2));
            Write(QByteArray(1, static_cast<char>(pid)));
        }
        // With no protocol the pass stops before trimming the traces, stopping the time-out or
        // running any sequence step.
        if (token == ReplyToken::MobyNoProto) return;
    }

    if (On.TrimTraces) On.TrimTraces();

    // Cleared so that only the dashboard step of this reply can set it, through
    // DashboardItemDecoded.
    d.LastDecodedPid = -1;
    Timer(LinkTimer::Timeout, false);

    // True on a bus error and for every reply while the sequence is at ResetWait, EchoOff or
    // Probe: the later steps then see nothing.
    if (HandleLinkReply(data, token)) return;

    // Acknowledgements included: on a mOByDic the capture's next request then
    // starts right behind the mode and PID of the one just acknowledged.
    if (d.GearCaptureOn) GearCaptureStep(data);
    // Only a CAN error ends the pass here; otherwise the pressure and dashboard steps still run on
    // data the stream may have cut down.
    if (streaming &&
        EngineSpeedStep(data, token == ReplyToken::Lv0Warn, token == ReplyToken::MobyFalseReq))
        return;
    AtmosphericPressureStep(data);
    if (d.DiagPollingOn && On.DashboardStep) On.DashboardStep(data, token);
}

bool LinkEngine::StreamConditionHolds() const
{
    // Streaming needs the link online with the sequence done, the view on, and no dashboard
    // polling.
    return !d.Connecting && d.ObdOnline && d.RpmViewOn && !d.DiagPollingOn;
}

void LinkEngine::GearCaptureStep(QByteArray& data)
{
    if (On.GearCaptureReading) On.GearCaptureReading(data);
    // Answers are cut to their data bytes: "410d3c" becomes "3c" and "410c1af8" becomes "1af8". A
    // cut answer no longer matches the second test.
    if (mode01::RoadSpeed().Answers(data)) {
        d.GearCaptureSawSpeed = true;
        data = data.mid(4, 2);
    }
    if (mode01::EngineSpeed().Answers(data)) {
        d.GearCaptureSawSpeed = false;
        data = data.mid(4, 4);
    }
    // With no speed answer seen yet, road speed is requested. After a speed answer, engine speed
    // is requested, and after an engine-speed answer, road speed again.
    SendCommand(d.GearCaptureSawSpeed ? mode01::EngineSpeed().Request() : mode01::RoadSpeed().Request());
}

bool LinkEngine::EngineSpeedStep(QByteArray& data, bool canError, bool falseRequest)
{
    const Mode01Value& engineSpeed = mode01::EngineSpeed();
    const Mode01Value& roadSpeed = mode01::RoadSpeed();
    if (canError) {
        SendCommand(engineSpeed.Request());
        return true;
    }
    // A refusal with "Forcer la connection" ticked sends one extra engine-speed request, and the
    // pass goes on.
    if (falseRequest && Ask(On.ForceConnection)) SendCommand(engineSpeed.Request());

    const bool useRoadSpeed = Ask(On.UseRoadSpeed);
    int derived = 0;
    // Example: 60 km/h with a gear speed of 30 km/h per 1000 rpm gives Trunc(2 × 1000) = 2000 rpm.
    // A road speed of 0 gives 0 and falls through to the engine-speed test on the cut data.
    if (useRoadSpeed && roadSpeed.Answers(data)) {
        const QByteArray answer = data;
        data = data.mid(4, 2);
        const float kmh = roadSpeed.Decode(answer);
        // A gear speed of 0 gives no engine speed: the division raises, so the
        // pass stops before any sample or request.
        derived = static_cast<int>(vcl::Trunc(vcl::FDiv(kmh, d.RunGearSpeedPer1000) * 1000));
    }

    int rpm;
    if (derived != 0) rpm = derived;
    else if (engineSpeed.Answers(data)) rpm = static_cast<int>(engineSpeed.Decode(data));
    else return false;

    if (On.ShowEngineSpeed) On.ShowEngineSpeed(rpm);
    Data(TraceTimeStamp(vcl::Now()) + QStringLiteral("<<") + vcl::IntToStr(rpm));

    // An unset threshold reads as 0: with no start threshold, any rpm above 0 starts the
    // recording.
    const auto threshold = [](const std::function<vcl::Extended()>& read) { return read ? read() : vcl::Extended(0); };
    if (d.Acquiring) {
        const vcl::Extended stop = threshold(On.StopThreshold);
        // A stop threshold of 0 never stops the recording. Acquiring is cleared before
        // StopAcquisition so that it does not draw, and the run is drawn once right after.
        if (rpm > stop && stop != 0) {
            d.Acquiring = false;
            StopAcquisition();
            if (On.DrawRun) On.DrawRun();
        }
    }
    // The start test runs after the stop test, so a recording started here takes its first sample
    // in this same pass, with a time near 0.
    if (d.AcquisitionArmed && rpm > threshold(On.StartThreshold)) {
        d.Acquiring = true;
        d.AcquisitionArmed = false;
        Status(QStringLiteral("Acquisition ..."));
        d.AcquisitionStartTime = vcl::Now();
    }
    if (d.Acquiring && Ask(On.LiveView) && On.DrawRun) On.DrawRun();
    if (d.Acquiring) RecordSample(rpm);

    // Each streaming pass sends the next request and restarts the time-out, even after a stop in
    // this pass.
    SendCommand(useRoadSpeed ? roadSpeed.Request() : engineSpeed.Request());
    Timer(LinkTimer::Timeout, true);
    return false;
}

void LinkEngine::RecordSample(int rpm)
{
    // A full buffer takes no more samples.
    if (d.RunSampleCount >= RunSampleCapacity) return;
    const vcl::TDateTime elapsed = Ask(On.ReplyClock) ? d.LastReplyTime : vcl::Now() - d.AcquisitionStartTime;
    d.RunSamples[d.RunSampleCount] = RunSample{RunSampleTime(elapsed), static_cast<float>(rpm)};
    ++d.RunSampleCount;
    // True when the count reaches 12000: the stop comes right after the last slot is filled.
    if (d.RunSampleCount > RunSampleCapacity - 1) {
        StopAcquisition();
        Status(QStringLiteral("Tampon d'acquisition plein"));
    }
}

void LinkEngine::AtmosphericPressureStep(const QByteArray& data)
{
    const Mode01Value& pressure = mode01::ManifoldPressure();
    if (d.PressureMode == PressureUse::Atmospheric && pressure.Answers(data)) {
        d.PressureMode = PressureUse::Nothing;
        // kPa shown in mbar.
        const int mbar = static_cast<int>(pressure.Decode(data)) * 10;
        if (On.AtmosphericPressure) On.AtmosphericPressure(mbar);
    }
}

// --- Connection sequence ----------------------------------------------------------

void LinkEngine::InterfaceReset()
{
    ForgetReply();
    // The reset must reach the interface in full: after a new port or a new
    // interface, a bare carriage return for a repeated "atz" would reset nothing.
    d.LastCommand.clear();
    // The line begins with a line break: the memo shows an empty line first.
    Status(QString());
    Status(QStringLiteral("Ouverture du port ") + (On.PortName ? On.PortName() : QString()));
    // Offline also stops the time-out and the dashboard polling and sets Connecting again.
    SetOnline(false);
    d.LinkState = LinkStep::ResetWait;
    if (d.InterfaceIsElm) {
        // On an ELM, "atz" waits for the Reset timer, whose interval is the timer's own.
        Timer(LinkTimer::Reset, true);
    } else {
        Status(QStringLiteral("Recherche du protocole mOByDic utilisé"));
        ResetStep();
    }
}

void LinkEngine::ResetStep()
{
    Timer(LinkTimer::Reset, false);
    if (d.InterfaceIsElm) {
        Status(QStringLiteral("Réinitialisation de l'interface"));
        SendCommand("atz\r");
        return;
    }
    // A mOByDic skips the echo-off step: its protocol query goes out at once and the sequence
    // moves straight to Probe.
    d.MobyAwaitingAck = true;
    d.LinkState = LinkStep::Probe;
    // The protocol query goes straight to the port: not traced, never held back.
    Write(QByteArray(1, '\x05'));
}

void LinkEngine::FirstRequest()
{
    SendCommand(mode01::EngineSpeed().Request());
    Timer(LinkTimer::Timeout, true);
    Timer(LinkTimer::FirstRequest, false);
}

bool LinkEngine::HandleLinkReply(const QByteArray& data, ReplyToken token)
{
    // A bus error resets the interface at any time, even when online.
    if (token == ReplyToken::BusErr) {
        Status(QStringLiteral("Erreur fatale bus, réintialisation."));
        InterfaceReset();
        return true;
    }
    if (!d.Connecting) return false;
    if (token == ReplyToken::BusOk) Status(QStringLiteral("Initialisation bus OK."));
    if (token == ReplyToken::Atz) Status(QStringLiteral("Interface ELM323 détectée."));
    switch (d.LinkState) {
    // StartEngineSpeedView also sets ResetWait, but this switch only runs while Connecting.
    case LinkStep::ResetWait:
        // Whatever the reply, the sequence moves on.
        d.LinkState = LinkStep::EchoOff;
        SendCommand("ate0\r");
        Timer(LinkTimer::Timeout, true);
        return true;
    case LinkStep::EchoOff:
        if (token == ReplyToken::Ate0) {
            d.LinkState = LinkStep::Probe;
            Timer(LinkTimer::FirstRequest, true);
        } else {
            HandleUnexpectedReply(LinkStep::EchoOff, data);
        }
        return true;
    case LinkStep::Probe:
        if (PassesOnlineTest(data)) {
            d.Connecting = false;
            Status(QStringLiteral("Connexion OBD établie."));
            SetOnline(true);
        } else if (token == ReplyToken::NoData) {
            Status(QStringLiteral("Erreur fatale : PID non supporté par le calculateur"));
        } else {
            HandleUnexpectedReply(LinkStep::Probe, data);
        }
        return true;
    case LinkStep::Idle:
        break;
    }
    return false;
}

void LinkEngine::HandleUnexpectedReply(LinkStep state, const QByteArray& data)
{
    Data(QStringLiteral("Réponse non attendue : ") + TraceBytes(data));
    CountUnexpectedReply();
    if (d.Connecting && state == LinkStep::EchoOff) SendCommand("ate0\r");
    if (d.Connecting && state == LinkStep::Probe) SendCommand(mode01::EngineSpeed().Request());
}

void LinkEngine::CountUnexpectedReply()
{
    // The count is tested before it grows: with MaxUnexpectedReplies at 13, the 15th unexpected
    // reply resets the interface. Timeout works the same way: the 5th time-out resets with
    // MaxTimeouts at 3.
    const int before = d.UnexpectedReplyCount++;
    if (before > d.MaxUnexpectedReplies) {
        d.UnexpectedReplyCount = 0;
        Status(QStringLiteral("Trop de réponses hors contexte, réinitialisation"));
        InterfaceReset();
    }
}

void LinkEngine::ForgetReply()
{
    d.ReplyBuffer.clear();
    d.Drop = ReplyDrop::None;
}

void LinkEngine::DropRunawayReply()
{
    // Freed, not only emptied: the buffer held the most a reply may.
    d.ReplyBuffer = QByteArray();
    d.Drop = ReplyDrop::Dropping;
    if (On.DropWaitingInput) On.DropWaitingInput();
    Status(QStringLiteral("Réponse trop longue ignorée : plus de %1 octets reçus sans fin de réponse.")
               .arg(ReplyByteLimit));
    CountUnexpectedReply();
}

void LinkEngine::Timeout()
{
    Status(QStringLiteral("Timeout."));
    const int before = d.TimeoutCount++;
    if (before > d.MaxTimeouts) {
        d.TimeoutCount = 0;
        Status(QStringLiteral("Trop de timeouts, réinitialisation"));
        InterfaceReset();
    }
    // After a reset in this call LinkState is ResetWait, so only an active view still sends its
    // request.
    if (d.Connecting && d.LinkState == LinkStep::EchoOff) SendCommand("ate0\r");
    if ((d.Connecting && d.LinkState == LinkStep::Probe) || d.RpmViewOn) SendCommand(mode01::EngineSpeed().Request());
}

void LinkEngine::SetOnline(bool online)
{
    d.ObdOnline = online;
    d.Connecting = !online;
    if (!online) {
        Timer(LinkTimer::Timeout, false);
        d.DiagPollingOn = false;
    }
    if (On.OnlineChanged) On.OnlineChanged(online);
}

// --- The link's own steps -----------------------------------------------------------

void LinkEngine::SelectInterface(bool elm)
{
    ForgetReply();
    d.InterfaceIsElm = elm;
}

void LinkEngine::BeginConnection()
{
    d.Connecting = true;
    d.LinkState = LinkStep::Idle;
}

void LinkEngine::StopLinkActivities()
{
    // StopAcquisition runs for any of the view, the armed trigger or a recording.
    if (d.RpmViewOn || d.AcquisitionArmed || d.Acquiring) StopAcquisition();
    if (On.StopDiagnostics) On.StopDiagnostics();
    SetPolling(false);
    if (d.GearCaptureOn) {
        SetGearCapture(false);
        if (On.GearCaptureStopped) On.GearCaptureStopped();
    }
}

void LinkEngine::Disconnected()
{
    StopLinkActivities();
    // Nothing can come from a closed port: no pause or time-out may write to it.
    Timer(LinkTimer::Reset, false);
    Timer(LinkTimer::FirstRequest, false);
    d.LinkState = LinkStep::Idle;
    SetOnline(false);
}

void LinkEngine::InterfaceLost(const QString& port, const QString& reason)
{
    Disconnected();
    if (On.InterfaceLost)
        On.InterfaceLost(QStringLiteral("L'interface OBD du port %1 est perdue ou débranchée (%2). "
                                        "Rebranchez-la, puis cliquez sur \"Connecter\".")
                             .arg(port, reason));
}

void LinkEngine::StartEngineSpeedView(std::optional<float> gearSpeedPer1000)
{
    if (gearSpeedPer1000) d.RunGearSpeedPer1000 = *gearSpeedPer1000;
    d.RpmViewOn = true;
    // Set though the sequence is not running; while online it is not read.
    d.LinkState = LinkStep::ResetWait;
    Status(QStringLiteral("Visualisation régime"));
    // When offline only the time-out starts; its handler sends the request because RpmViewOn is
    // set.
    if (d.ObdOnline) SendCommand(mode01::EngineSpeed().Request());
    Timer(LinkTimer::Timeout, true);
}

void LinkEngine::ArmAcquisition()
{
    Status(QStringLiteral("Acquisition en attente"));
    // Samples are cleared on arming only; stopping keeps them.
    d.RunSampleCount = 0;
    d.AcquisitionArmed = true;
}

void LinkEngine::StopAcquisition()
{
    d.AcquisitionArmed = false;
    d.RpmViewOn = false;
    // Drawn only while a recording runs, before Acquiring is cleared.
    if (d.Acquiring && On.DrawRun) On.DrawRun();
    if (On.AcquisitionStopped) On.AcquisitionStopped();
    d.Acquiring = false;
    Status(QStringLiteral("Arrêt d'acquisition"));
    Timer(LinkTimer::Timeout, false);
}

void LinkEngine::SetPolling(bool on)
{
    d.DiagPollingOn = on;
    if (!on) d.PressureMode = PressureUse::Nothing;
}

void LinkEngine::DashboardItemDecoded(int item) { d.LastDecodedPid = item; }

void LinkEngine::RequestAtmosphericPressure()
{
    d.PressureMode = PressureUse::Atmospheric;
    SendCommand(mode01::ManifoldPressure().Request());
}

void LinkEngine::StartBoostFeed() { d.PressureMode = PressureUse::BoostGraph; }

void LinkEngine::SetGearCapture(bool on) { d.GearCaptureOn = on; }

void LinkEngine::ResetGearCapture() { d.GearCaptureOn = d.GearCaptureSawSpeed = false; }

void LinkEngine::DebugStart()
{
    // Only SendCommand honours NoTransmit; the direct writes of the mOByDic acknowledgement and
    // protocol query still go out.
    d.NoTransmit = true;
    d.Connecting = true;
    d.LinkState = LinkStep::ResetWait;
}
