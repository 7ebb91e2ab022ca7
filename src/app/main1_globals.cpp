#include "app/main1_globals.h"

#include "diagnostics/dashboard.h"
#include "link/comport.h"

QByteArray ReplyBuffer;
QByteArray LastCommand;
QByteArray MobyPendingCommand;
bool MobyCommandPending = false;
bool MobyAwaitingAck = false;
bool MobyAwaitingData = false;
bool NoTransmit = false;
double LastReplyTime = 0;
bool InterfaceIsElm = false;
int LinkState = 0;
bool Connecting = true;
bool ObdOnline = false;
int TimeoutCount = 0;
int UnexpectedReplyCount = 0;
int MaxTimeouts = 3;
int MaxUnexpectedReplies = 13;
bool RpmViewOn = false;
bool AcquisitionArmed = false;
bool Acquiring = false;
vcl::TDateTime AcquisitionStartTime = 0;
std::array<RunSample, RunSampleCapacity> RunSamples{};
int RunSampleCount = 0;
float RunGearSpeedPer1000 = 0;
bool Selecting = false;
int SelectionStartX = 0;
float SelectionStart = 0;
float SelectionEnd = 0;
bool DiagPollingOn = false;
unsigned char PressureMode = 0;
std::array<QString, 16> PidCodes;
std::array<QString, 16> PidLabels;
std::array<float, 16> PidValues{};
int LastRequestedPid = -1;
int LastDecodedPid = -1;
int DiagLogHandle = -1;
QString RealTimeMode;
int PrevPerfSpeed = -1;
int PrevAccSpeed = -1;
float MaxAcceleration = 0;
bool PerfRunning = false;
float PerfDistance = 0;
vcl::TDateTime PerfZeroTime = 0, PerfStartTime = 0, PerfPrevTime = 0, PerfEndTime = 0;
vcl::TDateTime PerfWaitPrevTime = 0;
int SimCounter = 0;

void InitMainUnitGlobals()
{
    ReplyBuffer.clear();
    LastCommand.clear();
    MobyPendingCommand.clear();
    MobyCommandPending = MobyAwaitingAck = MobyAwaitingData = false;
    NoTransmit = false;
    LastReplyTime = 0;
    InterfaceIsElm = false;
    LinkState = 0;
    Connecting = true;
    ObdOnline = false;
    TimeoutCount = UnexpectedReplyCount = 0;
    MaxTimeouts = 3;
    MaxUnexpectedReplies = 13;
    RpmViewOn = AcquisitionArmed = Acquiring = false;
    AcquisitionStartTime = 0;
    RunSamples.fill(RunSample{0, 0});
    RunSampleCount = 0;
    RunGearSpeedPer1000 = 0;
    Selecting = false;
    SelectionStartX = 0;
    SelectionStart = SelectionEnd = 0;
    DiagPollingOn = false;
    PressureMode = 0;
    for (int i = 0; i < 16; ++i) {
        PidCodes[i] = QString::fromLatin1(DashboardRows[static_cast<size_t>(i)].code);
        PidLabels[i] = QString::fromUtf8(DashboardRows[static_cast<size_t>(i)].label);
    }
    PidValues.fill(0);
    LastRequestedPid = LastDecodedPid = -1;
    DiagLogHandle = -1;
    RealTimeMode = QStringLiteral("null");
    PrevPerfSpeed = PrevAccSpeed = -1;
    MaxAcceleration = 0;
    PerfRunning = false;
    PerfDistance = 0;
    PerfZeroTime = PerfStartTime = PerfPrevTime = PerfEndTime = 0;
    PerfWaitPrevTime = 0;
    SimCounter = 0;
    delete AltPort;
    AltPort = new myComPort;
}

void FinalizeMainUnitGlobals()
{
    for (auto& s : PidLabels) s.clear();
    for (auto& s : PidCodes) s.clear();
    RealTimeMode.clear();
    delete AltPort;   // closes the port if it is still open
    AltPort = nullptr;
    MobyPendingCommand.clear();
    LastCommand.clear();
    ReplyBuffer.clear();
}
