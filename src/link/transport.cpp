#include "link/transport.h"

#include "link/comport.h"

void ComPortTransport::Connect(const QString& portName, const std::function<void(bool)>& resetUsable)
{
    // Opening fires OnAfterOpen, the interface reset; a failure raises and
    // skips the rest.
    if (!port_->Connected()) {
        port_->Port = portName;
        port_->SetConnected(true);
    }
    resetUsable(port_->Connected());
}

void ComPortTransport::Disconnect() { port_->SetConnected(false); }

bool ComPortTransport::IsOpen() const { return port_->Connected(); }

void ComPortTransport::Write(const QByteArray& bytes) { port_->WriteStr(bytes); }

QByteArray ComPortTransport::Read(int count) { return port_->ReadStr(count); }

// The component hands over what it reads at once, at most its input buffer a
// time: the engine finds the dropped reply's end among those bytes, so none
// may be thrown away unseen.
void ComPortTransport::DropWaitingInput() {}

void AltPortTransport::Connect(const QString& portName, const std::function<void(bool)>& resetUsable)
{
    if (AltPort) {
        AltPort->OnRxChar = rxChar_;
        AltPort->OnRxFlag = rxFlag_;
        AltPort->OnAfterOpen = opened_;
        AltPort->OnLost = lost_;
    }
    resetUsable(true);
    if (!AltPort || AltPort->IsOpen) return;
    // Returns only once the port has been closed, by the window or because
    // the device was lost; "Connecter" then opens it again.
    AltPort->Open(portName);
}

bool AltPortTransport::IsOpen() const { return AltPort && AltPort->IsOpen; }

void AltPortTransport::Write(const QByteArray& bytes)
{
    if (AltPort) AltPort->Write(bytes);
}

QByteArray AltPortTransport::Read(int)
{
    return AltPort ? AltPort->LastCharAsString() : QByteArray();
}

void AltPortTransport::DropWaitingInput()
{
    if (AltPort) AltPort->DropWaitingInput();
}
