#pragma once
// The two serial transports of the link: TComPort, the event-driven port
// component over Qt Serial Port, and myComPort, the program's own raw port
// with its read loop. Both hand received bytes to the same receive handlers.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/sysutils.h"

class QSerialPort;
struct termios;

// --- TComPort --------------------------------------------------------------

// The events a TComPort can report.
enum TComEvent : unsigned {
    evRxChar = 1u << 0,
    evTxEmpty = 1u << 1,
    evRxFlag = 1u << 2,
    evRing = 1u << 3,
    evBreak = 1u << 4,
    evCTS = 1u << 5,
    evDSR = 1u << 6,
    evError = 1u << 7,
    evRLSD = 1u << 8,
    evRx80Full = 1u << 9,
};
using TComEvents = unsigned;
constexpr TComEvents AllComEvents = 0x3FF;

// How events reach the handlers. Every method delivers them in the user
// interface thread: Qt widgets cannot be touched from another thread, so
// smNone behaves as smThreadSync.
enum class TSyncMethod { smThreadSync, smWindowSync, smNone };

// Errors of the port component (open failure, refused setting).
class EComPort : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

class TComPort : public QObject {
public:
    TComPort(QObject* parent, const char* name);
    ~TComPort() override;

    // Settings; applied at the next opening.
    QString Port = QStringLiteral("COM1");
    int BaudRate = 38400;
    TComEvents Events = AllComEvents;
    char EventChar = '>';
    bool DiscardNull = false;

    TSyncMethod SyncMethod() const { return syncMethod_; }
    // Changing it is refused with EComPort while connected.
    void SetSyncMethod(TSyncMethod method);
    int InBufferSize() const { return inBufferSize_; }
    int OutBufferSize() const { return outBufferSize_; }
    void SetBufferSizes(int in, int out);

    bool Connected() const;
    // Opening raises EComPort when the device cannot be opened.
    void SetConnected(bool on);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Writes the whole text at once; returns the bytes accepted.
    int WriteStr(const QByteArray& text);
    // Takes up to count received bytes.
    QByteArray ReadStr(int count);
    // Received bytes waiting to be read; never more than the input buffer size.
    int InputCount() const { return static_cast<int>(input_.size()); }

    std::function<void(QObject*)> OnAfterOpen;
    std::function<void(QObject*)> OnAfterClose;
    std::function<void(QObject*, int)> OnRxChar;
    std::function<void(QObject*)> OnRxFlag;
    std::function<void(QObject*, unsigned)> OnError;
    // The device vanished (unplugged, line hung up): fired once, after the
    // port has been closed, with the reason in French.
    std::function<void(QObject*, const QString& reason)> OnDeviceLost;

    // One wake-up with these bytes, as if they had just arrived (also used by
    // the serial reader itself).
    void DeliverReceived(const QByteArray& chunk);

private:
    void HandleReadyRead();
    qint64 InputLimit() const;
    void HandleSerialError(int error);

    QSerialPort* serial_ = nullptr;
    QByteArray input_;
    TSyncMethod syncMethod_ = TSyncMethod::smThreadSync;
    int inBufferSize_ = 1024;
    int outBufferSize_ = 1024;
    bool opening_ = false;
    bool deviceLost_ = false;
};

// Why a port failed, in French, for the user: from a system error number
// (the raw port) or from an error of the port component.
QString PortErrorReason(int systemError);
QString SerialErrorReason(int serialPortError);
// The message of a port that cannot be opened, naming its device path.
QString PortOpenErrorText(const QString& path, const QString& reason);

// Serial ports of the system (USB, ACM, Bluetooth rfcomm, onboard) as device paths.
QStringList SystemSerialPorts();
// A port name as typed ("ttyUSB0", "/dev/pts/3") turned into a device path.
QString SerialDevicePath(const QString& name);

// --- myComPort ---------------------------------------------------------------

// Device settings of the raw port: the baud rate chosen by "Connecter" and
// what the device reported.
struct TDcb {
    int BaudRate = 0;
    termios* Device = nullptr;
};

class myComPort {
public:
    myComPort();
    ~myComPort();
    myComPort(const myComPort&) = delete;
    myComPort& operator=(const myComPort&) = delete;

    int Handle = -1;
    bool NothingRead = true;
    bool Listening = false;
    unsigned char LastByte = 0;
    TDcb* Dcb = nullptr;
    bool IsOpen = false;
    bool EventCharEnabled = false;
    unsigned char EventChar = '>';
    int ReadTimeout = 55;
    // The port's events, in the same style as TComPort's; the port calls them
    // with a null sender.
    std::function<void(QObject* sender, int count)> OnRxChar;
    std::function<void(QObject* sender)> OnRxFlag;
    std::function<void(QObject* sender)> OnAfterOpen;
    // The device vanished under the open port (unplugged, line hung up): the
    // port is closed first, which ends the read loop; called once, with the
    // reason in French.
    std::function<void(QObject* sender, const QString& reason)> OnLost;
    // The device path of the port as opened.
    QString Path;

    // Opens the port, calls OnAfterOpen and runs the read loop; returns true
    // once the loop has ended, false when the port cannot be opened (a path
    // that is no terminal included: nothing is written to it).
    bool Open(const QString& portName);
    void Close();
    void Purge();
    int Write(const QByteArray& text);
    // One read of at most one byte within timeoutMs, then DispatchByte. A
    // hang-up or a device error closes the port and reports it (OnLost).
    // After DropWaitingInput, the next pass throws away what waits on the
    // line (up to the event character that ends the reply) and takes its
    // time-out.
    void ReadNext(int timeoutMs);
    // What waits on the line is the rest of a reply being dropped.
    void DropWaitingInput() { dropWaiting_ = true; }
    void DispatchByte(unsigned char byte);
    QByteArray LastCharAsString() const { return QByteArray(1, static_cast<char>(LastByte)); }

private:
    void DropWaiting(int timeoutMs);
    bool dropWaiting_ = false;
    QByteArray held_;   // read after the end of a dropped reply, not handed on yet
};
