#pragma once
// Everything the link engine reads and writes between two events: the
// framing, the connection sequence and its counters, and the engine-speed
// stream with its run buffer. The program keeps one instance whose fields are
// the main unit's variables of the same names (app/main1_globals.h); a test
// can give an engine an instance of its own.
#include <QByteArray>
#include <array>

#include "platform/sysutils.h"

struct RunSample {
    float Time;   // seconds since the start trigger, whole hours not counted
    float Rpm;    // whole engine speed
};

constexpr int RunSampleCapacity = 12000;

// Seconds of the time base of the samples: minutes x 60 + seconds + ms x 0.001
// of an elapsed date-time; whole hours are dropped.
float RunSampleTime(vcl::TDateTime elapsed);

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

    // Connection sequence.
    int LinkState = 0;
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
    unsigned char PressureMode = 0;
    int LastDecodedPid = -1;

    // Back to the values at program start.
    void Reset() { *this = LinkData(); }
};
