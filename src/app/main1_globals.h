#pragma once
// Unit-wide state of the main window unit: the link and acquisition state.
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
extern bool& DiagPollingOn;
extern PressureUse& PressureMode;
extern int& LastDecodedPid;

// Static initialiser and finaliser of the unit; the program calls them around
// the application, tests call them to start from the initial state.
void InitMainUnitGlobals();
void FinalizeMainUnitGlobals();
