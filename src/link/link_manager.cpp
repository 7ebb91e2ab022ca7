#include "link/link_manager.h"

LinkManager::LinkManager(LinkData& data, LinkTransport& comPort, LinkTransport& altPort)
    : Engine(data), com_(comPort), alt_(altPort), current_(&comPort)
{
    Wire(com_);
    Wire(alt_);
    Engine.On.Write = [this](const QByteArray& bytes) { current_->Write(bytes); };
    Engine.On.DropWaitingInput = [this] { current_->DropWaitingInput(); };
}

void LinkManager::Wire(LinkTransport& transport)
{
    // Whichever port speaks, the link hears it: a port that opens outside
    // "Connecter" (the hidden "Connecté" option) is heard too.
    transport.Events.Received = [this](const QByteArray& bytes) { Engine.ReceiveBytes(bytes); };
    transport.Events.Prompt = [this] { Engine.CompleteReply(); };
    transport.Events.Opened = [this] { Engine.InterfaceReset(); };
    transport.Events.Lost = [this](const QString& path, const QString& reason) { Lost(path, reason); };
}

void LinkManager::Choose(const ConnectionChoice& choice)
{
    // The one place that picks the transport: every write of the link goes
    // through it until the next "Connecter".
    current_ = choice.AlternativePort ? &alt_ : &com_;
    Engine.SelectInterface(choice.Elm);
    const PortSettings settings{choice.BaudRate, choice.Elm};
    com_.Configure(settings);
    alt_.Configure(settings);
}

void LinkManager::Connect(const ConnectionChoice& choice, const std::function<void()>& beforeSequence)
{
    Choose(choice);
    if (beforeSequence) beforeSequence();
    Engine.BeginConnection();
    current_->Connect(choice.PortName, [this](bool usable) {
        if (ResetUsable) ResetUsable(usable);
    });
}

void LinkManager::Disconnect(bool windowClosing)
{
    // Closing the window must end the alternative read loop whatever the box
    // shows now, or the program would go on running without a window.
    if (windowClosing && alt_.IsOpen()) alt_.Close();
    current_->Disconnect();
    if (ResetUsable) ResetUsable(false);
    // A closed port is no link: what ran on it stops, and the status must not
    // claim one.
    if (!current_->IsOpen()) Engine.Disconnected();
}

void LinkManager::ReadReceived(int count) { Engine.ReceiveBytes(current_->Read(count)); }

void LinkManager::PromptReceived() { Engine.CompleteReply(); }

void LinkManager::Lost(const QString& path, const QString& reason)
{
    // The port is closed, as after "Déconnecter": nothing to reset.
    if (ResetUsable) ResetUsable(false);
    Engine.InterfaceLost(path, reason);
}
