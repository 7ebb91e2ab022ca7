#pragma once
// Unit-wide state of the main window unit: the link, acquisition and dashboard state.
#include <QByteArray>
#include <QString>
#include <array>
#include "link/link_data.h"
#include "platform/sysutils.h"

// The link's state lives in one record that the link engine works on; the
// unit's variables of the same names are its fields.
extern LinkData UnitLinkData;

extern QByteArray& ReplyBuffer;
extern QByteArray& LastCommand;
extern QByteArray& MobyPendingCommand;
extern bool& MobyCommandPending;
extern bool& MobyAwaitingAck;
extern bool& MobyAwaitingData;
extern bool& NoTransmit;
extern double& LastReplyTime;
extern bool& InterfaceIsElm;
extern LinkStep& LinkState;
extern bool& Connecting;
extern bool& ObdOnline;
extern int& TimeoutCount;
extern int& UnexpectedReplyCount;
extern int& MaxTimeouts;
extern int& MaxUnexpectedReplies;
extern bool& RpmViewOn;
extern bool& AcquisitionArmed;
extern bool& Acquiring;
extern vcl::TDateTime& AcquisitionStartTime;
extern std::array<RunSample, RunSampleCapacity>& RunSamples;
extern int& RunSampleCount;
extern float& RunGearSpeedPer1000;
extern bool Selecting;
extern int SelectionStartX;
extern float SelectionStart;
extern float SelectionEnd;
extern bool& DiagPollingOn;
extern PressureUse& PressureMode;
extern std::array<QString, 16> PidCodes;
extern std::array<QString, 16> PidLabels;
extern std::array<float, 16> PidValues;
extern int LastRequestedPid;
extern int& LastDecodedPid;
extern int DiagLogHandle;
extern QString RealTimeMode;
extern int PrevPerfSpeed;
extern int PrevAccSpeed;
extern float MaxAcceleration;
extern bool PerfRunning;
extern float PerfDistance;
extern vcl::TDateTime PerfZeroTime, PerfStartTime, PerfPrevTime, PerfEndTime;
// Time of the last vehicle-speed reply of the timing while it waits for its
// start (0 when none): the reply before a flying start.
extern vcl::TDateTime PerfWaitPrevTime;
extern int SimCounter;

// Static initialiser and finaliser of the unit; the program calls them around
// the application, tests call them to start from the initial state.
void InitMainUnitGlobals();
void FinalizeMainUnitGlobals();
