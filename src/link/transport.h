#pragma once
// The seam between the link and a serial port: "Connecter" picks one
// transport, and every write of the link goes through it. A transport pushes
// what its port reads to the link manager through its events, one callback
// style for both ports.
#include <QByteArray>
#include <QString>
#include <functional>

// What a transport hands on. Unset events drop what they would carry.
struct TransportEvents {
    // Bytes the port has just read.
    std::function<void(const QByteArray& bytes)> Received;
    // The event character (the ELM prompt) was among them: a reply ends.
    std::function<void()> Prompt;
    // The port has just opened.
    std::function<void()> Opened;
    // The device vanished under the open port (unplugged, line hung up); the
    // port is closed already. Its device path and the reason, in French.
    std::function<void(const QString& path, const QString& reason)> Lost;
};

// What "Connecter" sets on both ports, whichever it then opens.
struct PortSettings {
    int BaudRate = 9600;
    // The event character ends a reply (ELM); a mOByDic reply ends by its bytes.
    bool EventCharacter = true;
};

class LinkTransport {
public:
    virtual ~LinkTransport() = default;

    // Set by the link manager that owns the wiring.
    TransportEvents Events;

    virtual void Configure(const PortSettings& settings) = 0;
    // Opens the port under that name unless it is open already. resetUsable
    // tells whether "Reset" can now be used; the raw port tells it before its
    // read loop starts, since that loop only returns once the port is closed.
    virtual void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) = 0;
    // "Déconnecter".
    virtual void Disconnect() = 0;
    // The window closes: the port closes whatever "Déconnecter" does.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Writes the whole text at once (a single control byte included).
    virtual void Write(const QByteArray& bytes) = 0;
    // Up to `count` bytes received and not yet handed on (the received
    // characters event's read); the port hands on what it reads by itself.
    virtual QByteArray Read(int count) = 0;
    // The reply being received is dropped: what waits on the line is the
    // rest of it, and may be thrown away unread.
    virtual void DropWaitingInput() = 0;
};
