#include "app/main1_globals.h"

#include "diagnostics/dashboard.h"
#include "link/comport.h"

LinkData UnitLinkData;

QByteArray& ReplyBuffer = UnitLinkData.ReplyBuffer;
QByteArray& LastCommand = UnitLinkData.LastCommand;
QByteArray& MobyPendingCommand = UnitLinkData.MobyPendingCommand;
bool& MobyCommandPending = UnitLinkData.MobyCommandPending;
bool& MobyAwaitingAck = UnitLinkData.MobyAwaitingAck;
bool& MobyAwaitingData = UnitLinkData.MobyAwaitingData;
bool& NoTransmit = UnitLinkData.NoTransmit;
double& LastReplyTime = UnitLinkData.LastReplyTime;
bool& InterfaceIsElm = UnitLinkData.InterfaceIsElm;
LinkStep& LinkState = UnitLinkData.LinkState;
bool& Connecting = UnitLinkData.Connecting;
bool& ObdOnline = UnitLinkData.ObdOnline;
int& TimeoutCount = UnitLinkData.TimeoutCount;
int& UnexpectedReplyCount = UnitLinkData.UnexpectedReplyCount;
int& MaxTimeouts = UnitLinkData.MaxTimeouts;
int& MaxUnexpectedReplies = UnitLinkData.MaxUnexpectedReplies;
bool& RpmViewOn = UnitLinkData.RpmViewOn;
bool& AcquisitionArmed = UnitLinkData.AcquisitionArmed;
bool& Acquiring = UnitLinkData.Acquiring;
vcl::TDateTime& AcquisitionStartTime = UnitLinkData.AcquisitionStartTime;
std::array<RunSample, RunSampleCapacity>& RunSamples = UnitLinkData.RunSamples;
int& RunSampleCount = UnitLinkData.RunSampleCount;
float& RunGearSpeedPer1000 = UnitLinkData.RunGearSpeedPer1000;
bool Selecting = false;
int SelectionStartX = 0;
float SelectionStart = 0;
float SelectionEnd = 0;
bool& DiagPollingOn = UnitLinkData.DiagPollingOn;
PressureUse& PressureMode = UnitLinkData.PressureMode;
std::array<QString, 16> PidCodes;
std::array<QString, 16> PidLabels;
std::array<float, 16> PidValues{};
int LastRequestedPid = -1;
int& LastDecodedPid = UnitLinkData.LastDecodedPid;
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
    UnitLinkData.Reset();
    Selecting = false;
    SelectionStartX = 0;
    SelectionStart = SelectionEnd = 0;
    for (int i = 0; i < 16; ++i) {
        PidCodes[i] = QString::fromLatin1(DashboardRow(i).Code);
        PidLabels[i] = DashboardRow(i).LabelText();
    }
    PidValues.fill(0);
    LastRequestedPid = -1;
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
