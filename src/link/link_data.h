#pragma once
// Everything the link engine reads and writes between two events: the
// framing, the connection sequence and its counters, and the engine-speed
// stream with its run buffer. The main window owns the program's one
// (TForm1::LinkRecord) and hands it to its link manager; the window's handlers
// read it under the names they use, and only the engine's steps write it. A
// test builds its own.
#include <QByteArray>
#include <array>

#include "platform/sysutils.h"

struct RunSample {
    float Time;   // seconds since the start trigger, whole hours not counted
    float Rpm;    // whole engine speed
};

constexpr int RunSampleCapacity = 12000;

// Bytes a reply may hold, well above the longest real replies (a few lines of
// an ELM, a mOByDic frame of 129 bytes): an interface that sends on without
// ever ending its reply must not grow the program or put one endless line into
// the data trace.
constexpr int ReplyByteLimit = 4096;

// Seconds of the time base of the samples: minutes x 60 + seconds + ms x 0.001
// of an elapsed date-time; whole hours are dropped.
float RunSampleTime(vcl::TDateTime elapsed);

// Step of the connection sequence (LinkState). The status trace shows the
// number, so the values stay as they are.
enum class LinkStep : int {
    Idle = 0,        // the port is being opened ("Connecter")
    ResetWait = 1,   // interface reset done, waiting for its first reply
    EchoOff = 2,     // "ate0" sent, waiting for its confirmation
    Probe = 3,       // waiting for a reply that passes the online test
};

// A reply that ran past ReplyByteLimit is dropped whole: its bytes are thrown
// away until it ends (an ELM's prompt) or the program speaks again (a command,
// a reset, "Connecter").
enum class ReplyDrop : unsigned char {
    None,
    Dropping,
    // Its prompt came among the bytes just received: the port's completion
    // event for that prompt is still due, and completes nothing.
    PromptSeen,
};

// The prompt that ends an ELM reply.
constexpr char ElmPrompt = '>';

// What a manifold pressure answer is wanted for (PressureMode).
enum class PressureUse : unsigned char {
    Nothing = 0,
    Atmospheric = 1,   // one atmospheric pressure reading pending
    BoostGraph = 2,    // the boost graph takes points
};

struct LinkData {
    // Framing. Bytes on the wire are kept as bytes: a reply may hold any value, 0 included.
    QByteArray ReplyBuffer;
    QByteArray LastCommand;
    QByteArray MobyPendingCommand;
    bool MobyCommandPending = false;
    bool MobyAwaitingAck = false;
    bool MobyAwaitingData = false;
    bool NoTransmit = false;
    double LastReplyTime = 0;
    bool InterfaceIsElm = false;
    // A reply that ran past ReplyByteLimit, being dropped.
    ReplyDrop Drop = ReplyDrop::None;

    // Connection sequence.
    // Once online it keeps its last step: Probe after the sequence, ResetWait
    // after "Visualiser régime"; nothing reads it until the next connection.
    LinkStep LinkState = LinkStep::Idle;
    bool Connecting = true;
    bool ObdOnline = false;
    int TimeoutCount = 0;
    int UnexpectedReplyCount = 0;
    int MaxTimeouts = 3;
    int MaxUnexpectedReplies = 13;

    // Engine-speed stream and run recording.
    bool RpmViewOn = false;
    bool AcquisitionArmed = false;
    bool Acquiring = false;
    vcl::TDateTime AcquisitionStartTime = 0;
    std::array<RunSample, RunSampleCapacity> RunSamples{};
    int RunSampleCount = 0;
    float RunGearSpeedPer1000 = 0;
    bool GearCaptureOn = false;
    bool GearCaptureSawSpeed = false;

    // Shared with the dashboard: it pauses the stream, and the reply pass
    // takes a pending pressure reading and starts each reply undecoded.
    bool DiagPollingOn = false;
    PressureUse PressureMode = PressureUse::Nothing;
    int LastDecodedPid = -1;

    // Back to the values at program start.
    void Reset() { *this = LinkData(); }
};
