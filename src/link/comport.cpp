#include "link/comport.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/application.h"
#include "platform/services.h"

namespace {
// A path that exists but is no character device is no serial port, whatever
// opening it answered (a folder or a socket gives no error either port names):
// told as what it is, the same by both ports. Empty when it may be a port.
QString NotADeviceReason(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    if (S_ISDIR(st.st_mode)) return PortErrorReason(EISDIR);
    if (!S_ISCHR(st.st_mode)) return PortErrorReason(ENOTTY);
    return QString();
}
} // namespace

// --- TComPort ----------------------------------------------------------------

TComPort::TComPort(QObject* parent, const char* name) : QObject(parent), serial_(new QSerialPort(this))
{
    setObjectName(QString::fromLatin1(name));
    QObject::connect(serial_, &QSerialPort::readyRead, this, [this] { HandleReadyRead(); });
    QObject::connect(serial_, &QSerialPort::errorOccurred, this,
                     [this](QSerialPort::SerialPortError e) { HandleSerialError(static_cast<int>(e)); });
}

TComPort::~TComPort()
{
    // The component closes its port silently when it goes away.
    if (serial_->isOpen()) serial_->close();
}

void TComPort::SetSyncMethod(TSyncMethod method)
{
    // Only a real change is refused while the port is open.
    if (method == syncMethod_) return;
    if (Connected()) throw EComPort(QStringLiteral("Impossible de modifier ce réglage : le port est ouvert"));
    syncMethod_ = method;
}

void TComPort::SetBufferSizes(int in, int out)
{
    // The driver queues follow at any time, open or not.
    inBufferSize_ = in;
    outBufferSize_ = out;
    serial_->setReadBufferSize(InputLimit());
}

qint64 TComPort::InputLimit() const
{
    // 0 would mean no bound at all to the serial reader.
    return inBufferSize_ > 0 ? inBufferSize_ : 1;
}

bool TComPort::Connected() const { return serial_->isOpen(); }

void TComPort::SetConnected(bool on)
{
    if (on == Connected()) return;
    if (!on) {
        serial_->close();
        input_.clear();
        if (OnAfterClose) OnAfterClose(this);
        return;
    }
    const QString path = SerialDevicePath(Port);
    serial_->setPortName(path);
    if (!serial_->open(QIODevice::ReadWrite)) {
        QString reason = NotADeviceReason(path);
        if (reason.isEmpty()) reason = SerialErrorReason(serial_->error());
        serial_->clearError();
        throw EComPort(PortOpenErrorText(path, reason));
    }
    opening_ = true;
    // The reader takes no more than the input buffer holds: an interface that
    // sends faster than its bytes are handled waits on the line.
    serial_->setReadBufferSize(InputLimit());
    serial_->setBaudRate(BaudRate);
    serial_->setDataBits(QSerialPort::Data8);
    serial_->setParity(QSerialPort::NoParity);
    serial_->setStopBits(QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
    // DTR and RTS disabled; a pseudo-terminal has no modem lines, so failures
    // here are not line errors.
    serial_->setDataTerminalReady(false);
    serial_->setRequestToSend(false);
    serial_->clear(QSerialPort::AllDirections);
    serial_->clearError();
    opening_ = false;
    deviceLost_ = false;
    input_.clear();
    if (OnAfterOpen) OnAfterOpen(this);
}

int TComPort::WriteStr(const QByteArray& text)
{
    if (!Connected()) return 0;
    const qint64 n = serial_->write(text);
    // The bytes leave now, not at the next pass of the event loop: a close
    // right after the write must not lose them.
    serial_->flush();
    return n < 0 ? 0 : static_cast<int>(n);
}

QByteArray TComPort::ReadStr(int count)
{
    if (count < 0) count = 0;
    const QByteArray out = input_.left(count);
    input_.remove(0, out.size());
    return out;
}

void TComPort::HandleReadyRead()
{
    DeliverReceived(serial_->readAll());
}

void TComPort::DeliverReceived(const QByteArray& received)
{
    QByteArray chunk = received;
    if (DiscardNull) chunk.replace(QByteArray(1, '\0'), QByteArray());
    if (chunk.isEmpty()) return;
    // A full input buffer takes nothing more, as a driver's overruns.
    input_ += chunk.left(std::max<qint64>(InputLimit() - input_.size(), 0));
    // One wake-up: received characters first, then the event character.
    const bool flag = chunk.contains(EventChar);
    try {
        if ((Events & evRxChar) && OnRxChar) OnRxChar(this, InputCount());
        if (flag && (Events & evRxFlag) && OnRxFlag) OnRxFlag(this);
    } catch (...) {
        vcl::ShowEscapedException(std::current_exception());
    }
}

void TComPort::HandleSerialError(int error)
{
    if (opening_ || !Connected()) return;
    const auto e = static_cast<QSerialPort::SerialPortError>(error);
    if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError && e != QSerialPort::WriteError) return;
    const bool lost = e != QSerialPort::WriteError;
    // A vanished device keeps signalling; report it once and close the port
    // so that the event loop does not spin on it.
    if (lost && deviceLost_) return;
    if (lost) deviceLost_ = true;
    try {
        if ((Events & evError) && OnError) OnError(this, static_cast<unsigned>(error));
    } catch (...) {
        vcl::ShowEscapedException(std::current_exception());
    }
    if (lost) {
        // A read that fails and a device that vanished tell the user one thing.
        const QString reason = SerialErrorReason(QSerialPort::ResourceError);
        QMetaObject::invokeMethod(this, [this, reason] {
            // A port the user closed meanwhile is no loss to report.
            if (!deviceLost_ || !Connected()) return;
            try {
                SetConnected(false);
                if (OnDeviceLost) OnDeviceLost(this, reason);
            } catch (...) {
                vcl::ShowEscapedException(std::current_exception());
            }
        }, Qt::QueuedConnection);
    }
}

QString PortErrorReason(int systemError)
{
    // Texts of our own: the system's are in English on most machines.
    switch (systemError) {
    case ENOENT: return QStringLiteral("ce port n'existe pas");
    case ENODEV:
    case ENXIO: return QStringLiteral("aucun périphérique ne répond sur ce port");
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé, les droits sur ce port manquent (groupe dialout)");
    case EBUSY: return QStringLiteral("le port est déjà utilisé par un autre programme");
    case ENOTTY:
    case EINVAL: return QStringLiteral("ce n'est pas un port série");
    case EISDIR: return QStringLiteral("c'est un dossier, pas un port série");
    case EIO: return QStringLiteral("erreur d'entrée-sortie, le périphérique a disparu ou ne répond plus");
    default: return QStringLiteral("erreur système n° %1").arg(systemError);
    }
}

QString SerialErrorReason(int serialPortError)
{
    switch (static_cast<QSerialPort::SerialPortError>(serialPortError)) {
    case QSerialPort::DeviceNotFoundError: return PortErrorReason(ENOENT);
    case QSerialPort::PermissionError:
        return QStringLiteral("accès refusé, le port est utilisé par un autre programme ou les droits sur ce port "
                              "manquent (groupe dialout)");
    case QSerialPort::OpenError: return QStringLiteral("le port est déjà ouvert");
    case QSerialPort::NotOpenError: return QStringLiteral("le port n'est pas ouvert");
    case QSerialPort::WriteError: return QStringLiteral("erreur d'écriture sur le port");
    case QSerialPort::ReadError: return QStringLiteral("erreur de lecture sur le port");
    case QSerialPort::ResourceError: return QStringLiteral("le périphérique a disparu ou ne répond plus");
    case QSerialPort::UnsupportedOperationError: return PortErrorReason(ENOTTY);
    case QSerialPort::TimeoutError: return QStringLiteral("délai dépassé");
    default: return QStringLiteral("erreur inconnue du port");
    }
}

QString PortOpenErrorText(const QString& path, const QString& reason)
{
    return QStringLiteral("Erreur ouverture port. %1 : %2.")
        .arg(path.isEmpty() ? QStringLiteral("(aucun)") : path, reason);
}

QStringList SystemSerialPorts()
{
    QStringList out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (!out.contains(info.systemLocation())) out << info.systemLocation();
    // Bluetooth serial links are not always reported with a device of their own.
    const QDir dev(QStringLiteral("/dev"));
    for (const QString& name : dev.entryList({QStringLiteral("rfcomm*")}, QDir::System | QDir::Files, QDir::Name)) {
        const QString path = dev.absoluteFilePath(name);
        if (!out.contains(path)) out << path;
    }
    return out;
}

QString SerialDevicePath(const QString& name)
{
    const QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('/')) || n.isEmpty()) return n;
    return QStringLiteral("/dev/") + n;
}

// --- myComPort -------------------------------------------------------------

namespace {
speed_t ToSpeed(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}
} // namespace

myComPort::myComPort() : Dcb(new TDcb)
{
    Dcb->Device = new termios{};
}

myComPort::~myComPort()
{
    if (IsOpen) Close();
    delete Dcb->Device;
    delete Dcb;
}

bool myComPort::Open(const QString& portName)
{
    const QString devicePath = SerialDevicePath(portName);
    const QByteArray path = QFile::encodeName(devicePath);
    // Non-blocking, so that a device waiting for its carrier cannot hang the window.
    int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int error = path.isEmpty() ? ENOENT : errno;
    // A path whose terminal settings cannot be read is no port (a plain file,
    // /dev/null): refused before anything is written to it.
    termios& tio = *Dcb->Device;
    if (fd >= 0 && ::tcgetattr(fd, &tio) != 0) {
        error = errno;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        QString reason = NotADeviceReason(devicePath);
        if (reason.isEmpty()) reason = PortErrorReason(error);
        vcl::ShowMessage(PortOpenErrorText(devicePath, reason));
        IsOpen = false;
        return false;
    }
    ::ioctl(fd, TIOCEXCL);   // no sharing
    Handle = fd;
    dropWaiting_ = false;
    held_.clear();
    Path = devicePath;
    IsOpen = true;

    // Keep the device's stop bits and flow control; set the baud rate, 8 data
    // bits, no parity, and a raw line (no echo, no line editing, no
    // character translation), so the interface's bytes arrive as it sent them.
    const speed_t speed = ToSpeed(Dcb->BaudRate);
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
    Purge();

    if (OnAfterOpen) {
        try {
            OnAfterOpen(nullptr);
        } catch (...) {
            vcl::ShowEscapedException(std::current_exception());
        }
    }
    // A Close from inside the open callback ends the loop before it starts;
    // so does a device lost while the loop runs.
    Listening = IsOpen;
    while (Listening) {
        try {
            ReadNext(ReadTimeout);
        } catch (...) {
            // A handler failing on one reply must not end the loop with the
            // port left open.
            vcl::ShowEscapedException(std::current_exception());
        }
        vcl::TApplication::ProcessMessages();
    }
    return true;
}

void myComPort::Close()
{
    Listening = false;
    if (Handle >= 0) {
        ::ioctl(Handle, TIOCNXCL);
        ::close(Handle);
    }
    Handle = -1;
    IsOpen = false;
}

void myComPort::Purge()
{
    if (Handle < 0) return;
    ::tcflush(Handle, TCOFLUSH);
    ::tcflush(Handle, TCIFLUSH);
}

int myComPort::Write(const QByteArray& text)
{
    if (Handle < 0) return 0;
    int written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (written < text.size()) {
        const ssize_t n = ::write(Handle, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        pollfd p{Handle, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return written;
}

void myComPort::ReadNext(int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    unsigned char byte = 0;
    bool got = false;
    QString lost;
    if (dropWaiting_ && Handle >= 0) {
        DropWaiting(timeoutMs);
        return;
    }
    dropWaiting_ = false;
    if (!held_.isEmpty() && Handle >= 0) {
        // Read after a dropped reply's end: handed on as if read now.
        NothingRead = false;
        byte = static_cast<unsigned char>(held_.at(0));
        held_.remove(0, 1);
        DispatchByte(byte);
        return;
    }
    if (Handle >= 0) {
        pollfd p{Handle, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(Handle, &byte, 1);
            got = n == 1;
            if (n < 0 && errno != EAGAIN && errno != EINTR) lost = PortErrorReason(errno);
        }
        // Bytes still waiting are read first; a hang-up is seen once they are gone.
        if (!got && lost.isEmpty() && r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            lost = QStringLiteral("la ligne a été coupée");
    }
    NothingRead = !got;
    if (!lost.isEmpty()) {
        // A dead descriptor reads as ready at once, for ever: close it, which
        // ends the read loop, rather than poll it again.
        Close();
        if (OnLost) OnLost(nullptr, lost);
        return;
    }
    if (!got) {
        // A failed read still takes its time-out: no busy loop.
        const auto spent = std::chrono::steady_clock::now() - start;
        const auto limit = std::chrono::milliseconds(timeoutMs);
        if (spent < limit) std::this_thread::sleep_for(limit - spent);
    }
    DispatchByte(byte);
}

void myComPort::DropWaiting(int timeoutMs)
{
    // The rest of a reply being dropped: what waits is read in bulk and thrown
    // away rather than byte by byte, and unless the reply ended the pass takes
    // its time-out, so an interface that never stops sending does not keep
    // the loop spinning. The reply's end (the event character) is handed on as
    // the port's event, and the bytes read after it are kept for the next
    // passes, one at a time. A hang-up is seen by the next pass.
    dropWaiting_ = false;
    NothingRead = true;
    LastByte = 0;
    char chunk[4096];
    for (qint64 dropped = 0; dropped < 16 * qint64(sizeof chunk);) {
        const ssize_t n = ::read(Handle, chunk, sizeof chunk);
        if (n <= 0) break;
        dropped += n;
        const void* end = EventCharEnabled ? std::memchr(chunk, EventChar, static_cast<size_t>(n)) : nullptr;
        if (end) {
            const char* after = static_cast<const char*>(end) + 1;
            held_ = QByteArray(after, static_cast<qsizetype>(chunk + n - after));
            if (OnRxFlag) OnRxFlag(nullptr);
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

void myComPort::DispatchByte(unsigned char byte)
{
    LastByte = byte;
    if (NothingRead) return;
    if (OnRxChar) OnRxChar(nullptr, 1);
    if (EventCharEnabled && byte == EventChar && OnRxFlag) OnRxFlag(nullptr);
}
