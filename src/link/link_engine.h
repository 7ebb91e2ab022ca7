#pragma once
// The OBD link without a window: framing of received bytes into replies,
// their classification, the connection sequence with its counters and time-out,
// and the reply pass with the engine-speed stream. It takes received bytes,
// completed replies and timer ticks, and acts only through its callbacks.
//
// The reply path: ReceiveBytes -> CompleteReply -> ClassifyReply -> ProcessReply
// (acknowledgement, HandleLinkReply, gear capture, engine-speed step,
// pressure reading, dashboard step) -> ELM status line.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "link/framing.h"
#include "link/link_data.h"
#include "platform/sysutils.h"

enum class LinkTimer {
    Reset,          // the pause before "atz" after an interface reset
    FirstRequest,   // the pause before the first engine-speed request
    Timeout,        // the reply time-out
};

// What the engine needs from around it. Unset callbacks do nothing (and read
// as unticked options and thresholds of 0).
struct LinkCallbacks {
    // Bytes out, through the transport in use.
    std::function<void(const QByteArray&)> Write;
    // One line added to the status trace or to the data trace.
    std::function<void(const QString&)> StatusLine;
    std::function<void(const QString&)> DataLine;
    // Empties a trace that has grown above 300 lines.
    std::function<void()> TrimTraces;
    // Starts or stops a timer. A started reset pause keeps its own interval.
    std::function<void(LinkTimer, bool on)> Timer;
    // The link went online or offline: the window switches its online controls.
    std::function<void(bool online)> OnlineChanged;
    // The port name shown in the line of an interface reset.
    std::function<QString()> PortName;

    // The engine-speed stream: options read at each pass, thresholds read only
    // when tested (a bad number raises there).
    std::function<bool()> UseRoadSpeed;       // "Utiliser la vitesse"
    std::function<bool()> ForceConnection;    // "Forcer la connection"
    std::function<bool()> LiveView;           // "Visualiser en temps réel"
    std::function<bool()> ReplyClock;         // "test horloge resyncro"
    std::function<vcl::Extended()> StartThreshold;   // rpm
    std::function<vcl::Extended()> StopThreshold;    // rpm, 0 for none
    // Gauge and engine-speed label.
    std::function<void(int rpm)> ShowEngineSpeed;
    // The window's part of a stop of the view and the recording ("Visualiser
    // régime" usable again), and the redraw of the run view.
    std::function<void()> AcquisitionStopped;
    std::function<void()> DrawRun;
    // The atmospheric pressure read on request, in mbar.
    std::function<void(int mbar)> AtmosphericPressure;
    // One reply of the gear capture, before the capture step cuts it down:
    // the gear calibration dialog pairs the speeds it reads.
    std::function<void(const QByteArray& data)> GearCaptureReading;
    // The dashboard step: runs for each reply that reaches it while the
    // dashboard polls, with the reply text as the earlier steps left it and
    // its token (an acknowledgement, MobyAck, is the step's to pass over).
    std::function<void(const QByteArray& data, ReplyToken token)> DashboardStep;

    // A reply ran past ReplyByteLimit and is being dropped: what already
    // waits on the line belongs to it, so the transport may throw it away
    // rather than read it.
    std::function<void()> DropWaitingInput;

    // The port is closed or lost: the window switches off its live mode and
    // the dashboard polling as their own buttons do (the boost feed ends with
    // the polling), and the gear calibration dialog forgets a half-read
    // capture. Then, once the link is offline, the one message of a loss.
    std::function<void()> StopDiagnostics;
    std::function<void()> GearCaptureStopped;
    std::function<void(const QString& message)> InterfaceLost;
};

class LinkEngine {
public:
    // The engine works on `data`, which its owner keeps: the engine's steps
    // are the only code that writes it.
    explicit LinkEngine(LinkData& data) : d(data) {}

    LinkCallbacks On;

    // Framing.
    void SendCommand(const QByteArray& command);
    // Bytes that have just arrived; completes mOByDic replies by their bytes.
    // A reply that would grow past ReplyByteLimit is dropped whole.
    void ReceiveBytes(const QByteArray& received);
    // A reply is complete (ELM prompt, mOByDic completion, debug send). An
    // injected text replaces the buffer first.
    void CompleteReply(const QByteArray* injected = nullptr);
    // Classification, then the reply pass, then the ELM status line.
    void ClassifyReply(const QByteArray& reply);
    void ProcessReply(QByteArray data, ReplyToken token);

    // The link's own steps, which the window's handlers call.
    // "Connecter": first a fresh buffer and the family chosen, then, once the
    // baud rate, the events and the panel are set, the sequence back at its
    // start (before the port opens).
    void SelectInterface(bool elm);
    void BeginConnection();
    // The port has been closed ("Déconnecter"): what runs on the link stops,
    // each as its own "stop" does (the samples stay); offline, nothing pending.
    void Disconnected();
    // The port vanished under the link (device unplugged, line hung up); the
    // transport has closed it. As Disconnected, then tells the user once.
    void InterfaceLost(const QString& port, const QString& reason);
    // "Visualiser régime", once the gear's speed has been read (none: kept as it was).
    void StartEngineSpeedView(std::optional<float> gearSpeedPer1000);
    // "Lancer acquisition": an empty buffer, armed for the start threshold.
    void ArmAcquisition();
    // "Stopper": the view and the recording stop; a running recording is drawn.
    void StopAcquisition();
    // Dashboard polling on or off; off also ends a boost graph feed or a
    // pending pressure reading.
    void SetPolling(bool on);
    // The dashboard step decoded this item from the reply being handled
    // (LastDecodedPid; each reply starts with none).
    void DashboardItemDecoded(int item);
    // "Auto": one atmospheric pressure reading. "Afficher": the boost graph
    // takes the pressure and engine-speed answers.
    void RequestAtmosphericPressure();
    void StartBoostFeed();
    // The gear calibration's capture, and its state as at start.
    void SetGearCapture(bool on);
    void ResetGearCapture();
    // The hidden "1 start": nothing is written any more, the sequence waits
    // for its first reply.
    void DebugStart();

    // Connection sequence.
    void InterfaceReset();
    void ResetStep();
    void FirstRequest();
    void Timeout();
    bool HandleLinkReply(const QByteArray& data, ReplyToken token);
    void HandleUnexpectedReply(LinkStep state, const QByteArray& data);
    void SetOnline(bool online);

    // Steps of the reply pass.
    bool StreamConditionHolds() const;
    // Alternates road-speed and engine-speed requests while the gear
    // calibration captures; cuts a recognised answer down to its data.
    void GearCaptureStep(QByteArray& data);
    // One streaming pass; true when it ends the reply pass.
    bool EngineSpeedStep(QByteArray& data, bool canError, bool falseRequest);
    void AtmosphericPressureStep(const QByteArray& data);

private:
    LinkData& d;

    void Status(const QString& line);
    void Data(const QString& line);
    void Write(const QByteArray& bytes);
    void Timer(LinkTimer timer, bool on);
    static bool Ask(const std::function<bool()>& option) { return option && option(); }
    void RecordSample(int rpm);
    // The stream and recording, the dashboard with its live mode and boost
    // feed, and the gear capture, each stopped as its own control does.
    void StopLinkActivities();
    // An empty buffer, and no runaway reply being dropped.
    void ForgetReply();
    // The reply ran past its bound: dropped, traced once, counted.
    void DropRunawayReply();
    // Counts an unexpected reply; past the limit the interface is reset.
    void CountUnexpectedReply();
};
