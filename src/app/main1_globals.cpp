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
int& LinkState = UnitLinkData.LinkState;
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
unsigned char& PressureMode = UnitLinkData.PressureMode;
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
int SimCounter = 0;

namespace {
const char* const kPidCodes[16] = {"0104", "0105", "0106", "0107", "0108", "0109", "010A", "010B",
                                   "010C", "010D", "010E", "010F", "0110", "0111", "012C", "012F"};
// The dashboard labels, in item order.
const char* const kPidLabels[16] = {
    "Charge calculée (%)",
    "T° liq. refr.(°C)",
    "Richesse court terme 1-3",
    "Richesse long terme 1-3",
    "Richesse court terme 2-4",
    "Richesse long terme 2-4",
    "Pression rampe carburant (kPa)",
    "Psi collecteur adm. (kPa)",
    "Régime (tr/mn)",
    "Vitesse (km/h)",
    "Avance à l'allumage (°)",
    "T° air admis (°C)",
    "Débit massique air (g/s)",
    "Ouverture papillon (%)",
    "Commande EGR (%)",
    "Niveau d'essence (%)",
};
}

void InitMainUnitGlobals()
{
    UnitLinkData.Reset();
    Selecting = false;
    SelectionStartX = 0;
    SelectionStart = SelectionEnd = 0;
    for (int i = 0; i < 16; ++i) {
        PidCodes[i] = QString::fromLatin1(kPidCodes[i]);
        PidLabels[i] = QString::fromUtf8(kPidLabels[i]);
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
