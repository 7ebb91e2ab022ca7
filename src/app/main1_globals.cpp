#include "app/main1_globals.h"

#include "diagnostics/dashboard.h"
#include "diagnostics/live.h"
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
RunSelection UnitSelection;
bool& Selecting = UnitSelection.Selecting;
int& SelectionStartX = UnitSelection.SelectionStartX;
float& SelectionStart = UnitSelection.SelectionStart;
float& SelectionEnd = UnitSelection.SelectionEnd;
bool& DiagPollingOn = UnitLinkData.DiagPollingOn;
PressureUse& PressureMode = UnitLinkData.PressureMode;
int& LastDecodedPid = UnitLinkData.LastDecodedPid;
DashboardData UnitDashboard;
LiveData UnitLive;
int SimCounter = 0;

void InitMainUnitGlobals()
{
    UnitLinkData.Reset();
    UnitSelection.Reset();
    UnitDashboard.Reset();
    UnitLive.Reset();
    SimCounter = 0;
    delete AltPort;
    AltPort = new myComPort;
}

void FinalizeMainUnitGlobals()
{
    UnitDashboard.Clear();
    delete AltPort;   // closes the port if it is still open
    AltPort = nullptr;
    MobyPendingCommand.clear();
    LastCommand.clear();
    ReplyBuffer.clear();
}
