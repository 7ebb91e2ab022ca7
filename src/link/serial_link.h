#pragma once
// The program's serial link: the two port components, the transports over
// them, and the link manager that owns their settings and wires them to the
// link engine. The main window holds one; a test builds its own.
#include "link/comport.h"
#include "link/link_manager.h"
#include "link/transport.h"

// The event-driven port component ComPort1: what a received-characters event
// brings is read at once and handed on.
class ComPortTransport : public LinkTransport {
public:
    explicit ComPortTransport(TComPort& port);
    void Configure(const PortSettings& settings) override;
    void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) override;
    void Disconnect() override;
    void Close() override { Disconnect(); }
    bool IsOpen() const override;
    void Write(const QByteArray& bytes) override;
    QByteArray Read(int count) override;
    void DropWaitingInput() override;

private:
    TComPort& port_;
};

// The raw port AltPort with its read loop, one byte per read.
class AltPortTransport : public LinkTransport {
public:
    explicit AltPortTransport(myComPort& port);
    void Configure(const PortSettings& settings) override;
    void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) override;
    // The button leaves the raw port open: it closes with the window.
    void Disconnect() override {}
    void Close() override;
    bool IsOpen() const override;
    void Write(const QByteArray& bytes) override;
    // Its last byte, whatever the count.
    QByteArray Read(int count) override;
    void DropWaitingInput() override;

private:
    myComPort& port_;
};

class SerialLink {
public:
    explicit SerialLink(LinkData& data);
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    TComPort ComPort1{nullptr, "ComPort1"};
    myComPort AltPort;

private:
    ComPortTransport comTransport_{ComPort1};
    AltPortTransport altTransport_{AltPort};

public:
    LinkManager Manager;
};
