#include "app/main1_globals.h"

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
bool& DiagPollingOn = UnitLinkData.DiagPollingOn;
PressureUse& PressureMode = UnitLinkData.PressureMode;
int& LastDecodedPid = UnitLinkData.LastDecodedPid;

void InitMainUnitGlobals()
{
    UnitLinkData.Reset();
    delete AltPort;
    AltPort = new myComPort;
}

void FinalizeMainUnitGlobals()
{
    delete AltPort;   // closes the port if it is still open
    AltPort = nullptr;
    MobyPendingCommand.clear();
    LastCommand.clear();
    ReplyBuffer.clear();
}
