#pragma once
// The link's owner of the byte path: the two transports, the choice between
// them at "Connecter", the settings both ports take, and the wiring of the
// ports to the link engine. A port pushes what it reads here and the engine
// gets it; the engine's writes go to the transport in use. No window sits in
// between; the window's handlers of the same names call these steps.
#include <QString>
#include <functional>

#include "link/link_data.h"
#include "link/link_engine.h"
#include "link/transport.h"

// What "Connecter" reads from the serial group.
struct ConnectionChoice {
    bool AlternativePort = false;   // "Gestion COM alternative"
    bool Elm = false;               // ELM323 or ELM327; else the mOByDic
    int BaudRate = 9600;            // 9600 or 38400
    QString PortName;
};

class LinkManager {
public:
    // The engine works on `data`; comPort is the event-driven ComPort1,
    // altPort the raw AltPort. Both must outlive the manager.
    LinkManager(LinkData& data, LinkTransport& comPort, LinkTransport& altPort);
    LinkManager(const LinkManager&) = delete;
    LinkManager& operator=(const LinkManager&) = delete;

    LinkEngine Engine;

    // Whether "Reset" can be used: the port opened, closed or was lost.
    std::function<void(bool usable)> ResetUsable;

    // "Connecter": the transport, a fresh buffer and the interface family,
    // the settings on both ports; then `beforeSequence` (the window's mOByDic
    // box and status panel); then the sequence back at its start and the port
    // opened unless it is open already, which runs the interface reset. The
    // alternative port's read loop runs inside this call until its port closes.
    void Connect(const ConnectionChoice& choice, const std::function<void()>& beforeSequence = {});
    // The first part of Connect alone: transport, buffer, family, settings.
    void Choose(const ConnectionChoice& choice);
    // "Déconnecter": ComPort1 closes; the alternative port stays open unless
    // the window is closing. A port that ends up closed stops the link.
    void Disconnect(bool windowClosing);

    // The transport "Connecter" chose (ComPort1 until then).
    LinkTransport& Transport() const { return *current_; }
    bool AnyPortOpen() const { return com_.IsOpen() || alt_.IsOpen(); }

    // The port events, as the named handlers deliver them: `count` received
    // bytes read from the transport in use; the event character.
    void ReadReceived(int count);
    void PromptReceived();

private:
    void Lost(const QString& path, const QString& reason);
    void Wire(LinkTransport& transport);

    LinkTransport& com_;
    LinkTransport& alt_;
    LinkTransport* current_;
};
