#include "link/serial_link.h"

// --- ComPort1 -----------------------------------------------------------------

ComPortTransport::ComPortTransport(TComPort& port) : port_(port)
{
    port_.OnRxChar = [this](QObject*, int count) {
        if (Events.Received) Events.Received(port_.ReadStr(count));
    };
    port_.OnRxFlag = [this](QObject*) {
        if (Events.Prompt) Events.Prompt();
    };
    port_.OnAfterOpen = [this](QObject*) {
        if (Events.Opened) Events.Opened();
    };
    port_.OnDeviceLost = [this](QObject*, const QString& reason) {
        if (Events.Lost) Events.Lost(SerialDevicePath(port_.Port), reason);
    };
}

void ComPortTransport::Configure(const PortSettings& settings)
{
    port_.BaudRate = settings.BaudRate;
    // Without the event character the prompt byte ends nothing.
    port_.Events = settings.EventCharacter ? AllComEvents : AllComEvents & ~evRxFlag;
}

void ComPortTransport::Connect(const QString& portName, const std::function<void(bool)>& resetUsable)
{
    // Opening fires OnAfterOpen, the interface reset; a failure raises and
    // skips the rest.
    if (!port_.Connected()) {
        port_.Port = portName;
        port_.SetConnected(true);
    }
    resetUsable(port_.Connected());
}

void ComPortTransport::Disconnect() { port_.SetConnected(false); }

bool ComPortTransport::IsOpen() const { return port_.Connected(); }

void ComPortTransport::Write(const QByteArray& bytes) { port_.WriteStr(bytes); }

QByteArray ComPortTransport::Read(int count) { return port_.ReadStr(count); }

// The component hands over what it reads at once, at most its input buffer a
// time: the engine finds the dropped reply's end among those bytes, so none
// may be thrown away unseen.
void ComPortTransport::DropWaitingInput() {}

// --- AltPort --------------------------------------------------------------------

AltPortTransport::AltPortTransport(myComPort& port) : port_(port)
{
    port_.OnRxChar = [this](QObject*, int) {
        if (Events.Received) Events.Received(port_.LastCharAsString());
    };
    port_.OnRxFlag = [this](QObject*) {
        if (Events.Prompt) Events.Prompt();
    };
    port_.OnAfterOpen = [this](QObject*) {
        if (Events.Opened) Events.Opened();
    };
    port_.OnLost = [this](QObject*, const QString& reason) {
        if (Events.Lost) Events.Lost(port_.Path, reason);
    };
}

void AltPortTransport::Configure(const PortSettings& settings)
{
    port_.Dcb->BaudRate = settings.BaudRate;
    port_.EventCharEnabled = settings.EventCharacter;
}

void AltPortTransport::Connect(const QString& portName, const std::function<void(bool)>& resetUsable)
{
    resetUsable(true);
    if (port_.IsOpen) return;
    // Returns only once the port has been closed, by the window or because
    // the device was lost; "Connecter" then opens it again.
    port_.Open(portName);
}

void AltPortTransport::Close()
{
    if (port_.IsOpen) port_.Close();
}

bool AltPortTransport::IsOpen() const { return port_.IsOpen; }

void AltPortTransport::Write(const QByteArray& bytes) { port_.Write(bytes); }

QByteArray AltPortTransport::Read(int) { return port_.LastCharAsString(); }

void AltPortTransport::DropWaitingInput() { port_.DropWaitingInput(); }

// --- The link ---------------------------------------------------------------------

SerialLink::SerialLink(LinkData& data) : Manager(data, comTransport_, altTransport_) {}
