#pragma once
// The seam between the link and the serial port in use: "Connecter" picks one
// transport, and every write and read of the link goes through it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class TComPort;

class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    // Opens the port under that name unless it is open already. resetUsable
    // tells whether "Reset" can now be used; the raw port tells it before its
    // read loop starts, since that loop only returns once the port is closed.
    virtual void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) = 0;
    // "Déconnecter".
    virtual void Disconnect() = 0;
    virtual bool IsOpen() const = 0;
    // Writes the whole text at once (a single control byte included).
    virtual void Write(const QByteArray& bytes) = 0;
    // What one received-characters event of `count` bytes brought.
    virtual QByteArray Read(int count) = 0;
    // The reply being received is dropped: what waits on the line is the
    // rest of it, and may be thrown away unread.
    virtual void DropWaitingInput() = 0;
};

// The event-driven port component ComPort1.
class ComPortTransport : public LinkTransport {
public:
    explicit ComPortTransport(TComPort* port) : port_(port) {}
    void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) override;
    void Disconnect() override;
    bool IsOpen() const override;
    void Write(const QByteArray& bytes) override;
    QByteArray Read(int count) override;
    void DropWaitingInput() override;

private:
    TComPort* port_;
};

// The raw port AltPort with its read loop. The port object itself is rebuilt
// with the unit state, so it is looked up at every use.
class AltPortTransport : public LinkTransport {
public:
    using RxChar = void (*)(QObject*, int);
    using RxFlag = void (*)(QObject*);
    using Opened = void (*)(QObject*);
    using Lost = void (*)(QObject*, const QString& reason);
    AltPortTransport(RxChar rxChar, RxFlag rxFlag, Opened opened, Lost lost)
        : rxChar_(rxChar), rxFlag_(rxFlag), opened_(opened), lost_(lost)
    {
    }
    void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) override;
    // The button leaves the raw port open: it closes with the window.
    void Disconnect() override {}
    bool IsOpen() const override;
    void Write(const QByteArray& bytes) override;
    // The raw port reads one byte at a time: its last byte, whatever the count.
    QByteArray Read(int count) override;
    void DropWaitingInput() override;

private:
    RxChar rxChar_;
    RxFlag rxFlag_;
    Opened opened_;
    Lost lost_;
};
