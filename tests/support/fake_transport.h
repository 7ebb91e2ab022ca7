#pragma once
// An OBD-II interface in process, behind the link's transport seam: it keeps
// every write, answers from a small script of its own, and hands its answers
// to the link manager only when the test pumps them, as the message loop
// would. For logic tests that need no real port; the pseudo-terminal
// simulator proves the real transports.
#include <QByteArray>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

#include "link/transport.h"

class FakeTransport : public LinkTransport {
public:
    // The answer of the device to one write, empty for none.
    using Device = std::function<QByteArray(const QByteArray& written)>;

    explicit FakeTransport(Device device = Device()) : device_(std::move(device)) {}

    // Another interface behind the port: its script, nothing written or
    // waiting, the port closed.
    void Plug(Device device)
    {
        device_ = std::move(device);
        Writes.clear();
        pending_.clear();
        open_ = false;
        Drops = 0;
    }

    // The settings "Connecter" made.
    int BaudRate = 0;
    bool EventCharEnabled = true;

    QList<QByteArray> Writes;
    // Times the link let it throw its waiting bytes away.
    int Drops = 0;

    void Configure(const PortSettings& settings) override
    {
        BaudRate = settings.BaudRate;
        EventCharEnabled = settings.EventCharacter;
    }
    void Connect(const QString& portName, const std::function<void(bool)>& resetUsable) override
    {
        const bool was = open_;
        open_ = true;
        path_ = portName;
        if (!was && Events.Opened) Events.Opened();
        resetUsable(true);
    }
    // As the alternative port, "Déconnecter" may leave it open.
    bool StaysOpenOnDisconnect = false;
    void Disconnect() override
    {
        if (!StaysOpenOnDisconnect) open_ = false;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void Write(const QByteArray& bytes) override
    {
        Writes << bytes;
        if (!device_) return;
        const QByteArray answer = device_(bytes);
        if (!answer.isEmpty()) pending_.push_back(answer);
    }
    // It hands on everything as it arrives: nothing waits to be read.
    QByteArray Read(int) override { return QByteArray(); }
    void DropWaitingInput() override { ++Drops; }

    // Bytes arriving in one wake-up of the port: handed on, then the event
    // character when it is enabled and among them.
    void Receive(const QByteArray& bytes)
    {
        if (Events.Received) Events.Received(bytes);
        if (EventCharEnabled && bytes.contains('>') && Events.Prompt) Events.Prompt();
    }
    // The device vanishes: the port is closed, then says so.
    void Vanish(const QString& reason)
    {
        open_ = false;
        if (Events.Lost) Events.Lost(path_, reason);
    }
    // Hands over the device's next answer; false when none is waiting.
    bool Pump()
    {
        if (pending_.empty()) return false;
        const QByteArray answer = pending_.front();
        pending_.pop_front();
        Receive(answer);
        return true;
    }
    // Hands over answers, those they bring included, up to a limit.
    int PumpAll(int limit = 1000)
    {
        int n = 0;
        while (n < limit && Pump()) ++n;
        return n;
    }
    int Waiting() const { return static_cast<int>(pending_.size()); }

private:
    Device device_;
    bool open_ = false;
    QString path_;
    std::deque<QByteArray> pending_;
};

// An ELM327 with echo off from the start of its answers' view: the banner,
// the echo-off confirmation, engine and road speed; a bare carriage return
// repeats the last command, anything else is "?".
inline FakeTransport::Device FakeElm327(int rpm = 1726, int kmh = 50)
{
    auto last = std::make_shared<QByteArray>();
    return [last, rpm, kmh](const QByteArray& written) -> QByteArray {
        const QByteArray command = written == "\r" ? *last : written;
        *last = command;
        if (command == "atz\r") return "ATZ\r\r\rELM327 v1.5\r\r>";
        if (command == "ate0\r") return "ATE0\rOK\r\r>";
        if (command == "010c\r") {
            const int q = rpm * 4;
            return QByteArray("41 0C ") + QByteArray::number(q >> 8, 16).rightJustified(2, '0').toUpper() + ' ' +
                   QByteArray::number(q & 0xFF, 16).rightJustified(2, '0').toUpper() + " \r\r>";
        }
        if (command == "010d\r") return QByteArray("41 0D ") + QByteArray::number(kmh, 16).rightJustified(2, '0').toUpper() + " \r\r>";
        return "?\r\r>";
    };
}

// A mOByDic on KWP2000 fast init: the protocol report, the acknowledgement of
// a request start, then after its mode and PID bytes a data frame with the
// engine speed (other PIDs answer with their PID and one byte 0x32).
inline FakeTransport::Device FakeMoby(int rpm = 1726)
{
    auto request = std::make_shared<QByteArray>();
    return [request, rpm](const QByteArray& written) -> QByteArray {
        if (written == QByteArray(1, '\x05')) return QByteArray("\x05\x00\x08", 3);
        if (written == QByteArray(1, '\x02')) {
            request->clear();
            return QByteArray(1, '\x06');
        }
        *request += written;
        if (request->size() < 2) return QByteArray();
        QByteArray data = QByteArray(1, '\x41') + request->at(1);
        if (request->at(1) == '\x0c') {
            data += char((rpm * 4) >> 8);
            data += char((rpm * 4) & 0xFF);
        } else {
            data += '\x32';
        }
        request->clear();
        // 0x02, n, three header bytes, the data, a final byte.
        return QByteArray(1, '\x02') + char(data.size() + 4) + QByteArray("\x10\x20\x30", 3) + data + '\x99';
    };
}
