/*
 * Simulates an OBD-II interface (ELM327 or ELM323 text, or mOByDic binary frames) on the master
 * side of a pseudo-terminal, so that the program under test opens SlavePath() as a real serial
 * port. Start opens the pair and runs Run on a worker thread. Run polls the master, records every
 * byte, and feeds HandleByte, which passes it to the ELM line handler or the mOByDic state
 * machine; every answer goes out through Send, whole or in timed pieces. The test thread changes
 * the shared settings (profiles, pinned PIDs, queued replies, silence, flood, vanish) under
 * mutex_, and the worker reads them as each command arrives. Profiles take the time from Seconds,
 * either wall-clock time since Start or commands seen times a fixed step.
 */
#include "obd_simulator.h"
#include "wait_until.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Two upper-case hex digits of the low byte only, e.g. 10 gives "0A" and 0x1AF8 gives "F8".
QByteArray Hex2(int v)
{
    return QByteArray::number(v & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// The kernel hands a pseudo-terminal's number out again as soon as its last
// descriptor closes. A test program running beside this one must not be given
// the number while the port on it here, closing, still holds the device's
// lock file (it closes the device first, then drops the lock): so the slave
// end of a stopped simulator stays open until this program ends.
void KeepUntilExit(int fd)
{
    // The list is never emptied and lives as long as the program, so each descriptor put in it
    // stays open until exit; the mutex covers simulators stopped from different threads.
    static std::mutex mutex;
    static std::vector<int> kept;
    std::lock_guard<std::mutex> lock(mutex);
    kept.push_back(fd);
}

// Unlisted speeds give 0, which LineBaudRate passes on as is.
int SpeedToInt(speed_t s)
{
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}
} // namespace

ObdSimulator::ObdSimulator(Mode mode) : mode_(mode) {}

ObdSimulator::~ObdSimulator() { Stop(); }

bool ObdSimulator::Start()
{
    // Calling Start again while running changes nothing and still reports success.
    if (running_) return true;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return false;
    // The slave cannot be opened before both calls succeed; master_ is reset to -1 so that Stop
    // does not close it a second time.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        ::close(master_);
        master_ = -1;
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // Never block on a line nobody reads.
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Keep one slave descriptor open so that the line exists between the
    // program's openings, and its number stays ours (see KeepUntilExit); it
    // is never read.
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY);
    // A serial line carries bytes as they are: no echo, no translation.
    termios tio{};
    // The line starts at 9600 baud.
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
    // Zero point of the wall-clock time used by Seconds when no step time is set.
    start_ = std::chrono::steady_clock::now();
    running_ = true;
    // running_ is set before the thread starts, or Run's loop would end at once.
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ObdSimulator::Stop()
{
    // Clearing running_ ends Run within one poll (5 ms) and makes a blocked Send give up. The join
    // comes before the close, so the thread never writes to a closed descriptor. After Vanish or a
    // second Stop both descriptors are already -1, and nothing is closed twice.
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slaveKeep_ >= 0) KeepUntilExit(slaveKeep_);
    master_ = slaveKeep_ = -1;
}

QString ObdSimulator::SlavePath() const { return slavePath_; }

void ObdSimulator::SetRpmProfile(std::function<double(double)> profile)
{
    std::lock_guard<std::mutex> lock(mutex_);
    profile_ = std::move(profile);
}

void ObdSimulator::SetRpm(double rpm)
{
    // A profile that ignores the time.
    SetRpmProfile([rpm](double) { return rpm; });
}

void ObdSimulator::SetSpeed(int kmh)
{
    std::lock_guard<std::mutex> lock(mutex_);
    speed_ = kmh;
}

void ObdSimulator::SetSpeedProfile(std::function<double(double)> profile)
{
    std::lock_guard<std::mutex> lock(mutex_);
    speedProfile_ = std::move(profile);
}

void ObdSimulator::SetPidBytes(int pid, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty bytes unpin the PID, so it goes back to its computed value.
    if (bytes.isEmpty()) pinned_.erase(pid);
    else pinned_[pid] = bytes;
}

double ObdSimulator::Seconds() const
{
    // Step time makes the profiles depend only on the traffic: with a step of 0.1, 25 commands
    // give 2.5 s, however slow the machine.
    if (step_ > 0) return static_cast<double>(commandsSeen_.load()) * step_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ObdSimulator::UseStepTime(double secondsPerCommand) { step_ = secondsPerCommand; }

void ObdSimulator::Tick() { ++commandsSeen_; }

QByteArray ObdSimulator::ModeOneBytes(int pid) const
{
    const double s = Seconds();
    {
        // The lock is released before the switch because Rpm takes mutex_ again, and std::mutex is
        // not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = pinned_.find(pid);
        if (it != pinned_.end()) return it->second;
    }
    // One byte clamped to 0..255 (300 gives 0xFF); two gives a big-endian word clamped to
    // 0..0xFFFF.
    auto one = [](double v) { return QByteArray(1, static_cast<char>(std::clamp(static_cast<int>(v), 0, 255))); };
    auto two = [](double v) {
        const int w = std::clamp(static_cast<int>(v), 0, 0xFFFF);
        return QByteArray(1, static_cast<char>(w >> 8)) + QByteArray(1, static_cast<char>(w & 0xFF));
    };
    switch (pid) {
    // For example, at s = 6 the load is 40 + fmod(240, 200) = 80.
    case 0x04: return one(40 + std::fmod(s * 40, 200));               // load sweeping
    case 0x05: return one(60 + std::min(s * 2, 70.0));                // coolant warming up
    case 0x06: return one(128 + 10 * std::sin(s));                    // trims round 0
    case 0x07: return one(130);
    case 0x08: return one(126 + 4 * std::sin(s * 0.5));
    case 0x09: return one(129);
    case 0x0A: return one(90 + std::fmod(s * 5, 40));                 // rail pressure
    case 0x0B: return one(101 + std::fmod(s * 30, 100));              // above atmospheric
    case 0x0C: {
        // Four counts per rpm: 1726 gives 6904 = 0x1AF8, sent as 1A F8.
        const int v = std::min(std::max(Rpm() * 4, 0), 0xFFFF);
        return two(v);
    }
    case 0x0D: {
        // The profile and speed_ are set from the test thread, so they are read under the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        return one(speedProfile_ ? speedProfile_(s) : speed_);
    }
    case 0x0E: return one(140 + std::fmod(s * 4, 30));                // advance
    case 0x0F: return one(65);                                        // 25 °C
    case 0x10: return two(400 + std::fmod(s * 300, 4000));            // air flow, hundredths of g/s
    case 0x11: return one(std::fmod(s * 60, 256));                    // throttle sweeping
    case 0x2C: return one(51);
    case 0x2F: return one(176);
    // An unknown PID answers "NO DATA" in ELM mode and one zero byte in mOByDic mode.
    default: return QByteArray();
    }
}

void ObdSimulator::SetFirstRequest(FirstRequest how)
{
    std::lock_guard<std::mutex> lock(mutex_);
    first_ = how;
}

void ObdSimulator::SetMobyProtocol(unsigned char b1, unsigned char b2)
{
    std::lock_guard<std::mutex> lock(mutex_);
    protoB1_ = b1;
    protoB2_ = b2;
}

void ObdSimulator::SetMobyRefuse(bool refuse)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = refuse;
}

void ObdSimulator::QueueReply(const QByteArray& raw)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(raw);
}

void ObdSimulator::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}

void ObdSimulator::SetReplyChunks(int pieces, int pauseMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_ = pieces < 1 ? 1 : pieces;
    pauseMs_ = pauseMs;
}

void ObdSimulator::Inject(const QByteArray& raw)
{
    std::lock_guard<std::mutex> lock(mutex_);
    injected_.push_back(raw);
}

void ObdSimulator::SetFlood(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    flood_ = on;
}

void ObdSimulator::ForgetHalfDoneRequest()
{
    std::lock_guard<std::mutex> lock(mutex_);
    forget_ = true;
}

void ObdSimulator::Vanish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        vanish_ = true;
    }
    // Wait until the thread has closed the line; a busy machine may keep it
    // waiting for seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyNetMs);
    // Returns when the thread has reset master_, when the simulator stops, or at the deadline,
    // without saying which.
    while (running_ && std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (master_ < 0) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QByteArray ObdSimulator::Received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

QList<QByteArray> ObdSimulator::Commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

int ObdSimulator::CommandCount(const QByteArray& line) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(commands_.count(line));
}

int ObdSimulator::LineBaudRate() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (master_ < 0) return 0;
    termios tio{};
    if (::tcgetattr(master_, &tio) != 0) return 0;
    return SpeedToInt(::cfgetospeed(&tio));
}

int ObdSimulator::Rpm() const
{
    const double seconds = Seconds();
    std::lock_guard<std::mutex> lock(mutex_);
    const double rpm = profile_ ? profile_(seconds) : 1726.0;
    return static_cast<int>(std::lround(rpm));
}

void ObdSimulator::Run()
{
    while (running_) {
        std::deque<QByteArray> inject;
        bool flood = false, vanish = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapping takes every injected string at once, so that Send runs without holding the
            // lock.
            inject.swap(injected_);
            flood = flood_;
            vanish = vanish_;
        }
        // The line is closed under the lock that Vanish polls. The thread ends here while running_
        // stays true, and Stop's join still works.
        if (vanish) {
            std::lock_guard<std::mutex> lock(mutex_);
            ::close(master_);
            if (slaveKeep_ >= 0) KeepUntilExit(slaveKeep_);
            master_ = slaveKeep_ = -1;
            return;
        }
        for (const QByteArray& b : inject) Send(b);
        if (flood) {
            // Each repetition carries an engine speed answer with no prompt; the text is built
            // once for all simulators.
            static const QByteArray text = QByteArray("41 0C 1A F8 NO PROMPT ").repeated(200);
            Send(text);
        }

        pollfd p{master_, POLLIN, 0};
        // A flood does not wait for the program's bytes between its writes.
        const int r = ::poll(&p, 1, flood ? 0 : 5);
        if (r > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.append(buf, static_cast<int>(n));
                }
                for (ssize_t i = 0; i < n; ++i) HandleByte(static_cast<unsigned char>(buf[i]));
                // A pass that read something is not counted as empty.
                continue;
            }
        }
        // WaitQuiet counts these passes with nothing to read.
        if (r == 0) ++emptyPasses_;
        // Ready without input, as on a hang-up, would otherwise spin the loop.
        if (r > 0 && !(p.revents & POLLIN)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ObdSimulator::WaitQuiet() const
{
    // The pass under way when asked may have polled before the last bytes
    // came; the one after it has read them, and the next finds nothing.
    const long long from = emptyPasses_.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Two new empty passes are needed. It gives false if the simulator stops or 30 s pass.
    while (emptyPasses_.load() < from + 2) {
        if (!running_ || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ObdSimulator::HandleByte(unsigned char b)
{
    if (mode_ == Mode::Moby) {
        HandleMobyByte(b);
        return;
    }
    // A carriage return ends a command and line feeds are dropped, so "010c\r\n" gives the single
    // line "010c".
    if (b == '\r') {
        HandleElmLine(line_);
        line_.clear();
    } else if (b != '\n') {
        line_.append(static_cast<char>(b));
    }
}

void ObdSimulator::HandleElmLine(QByteArray line)
{
    // Counted before answering, so the time used in this answer includes this command.
    Tick();
    QByteArray queued;
    bool silent = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.append(line);
        silent = silent_;
        // A queued reply takes the place of one command's answer, and it is used up even when the
        // simulator is silent.
        if (!queued_.empty()) {
            queued = queued_.front();
            queued_.pop_front();
        }
    }
    // commands_ keeps the raw line, while matching uses this form: "01 0C" becomes "010c".
    QByteArray cmd = line.toLower();
    cmd.replace(" ", "");
    QByteArray out;
    if (echo_) out = line + "\r";
    // With no earlier command the repeat is empty, and ElmAnswer gives a bare ">".
    if (cmd.isEmpty()) cmd = lastCmd_;   // a bare carriage return repeats
    else lastCmd_ = cmd;
    if (!queued.isNull()) {
        if (!silent) Send(queued);
        return;
    }
    if (silent) return;
    Send(out + ElmAnswer(cmd));
}

QByteArray ObdSimulator::ElmAnswer(const QByteArray& cmd)
{
    static const QByteArray end("\r\r>");
    if (cmd.isEmpty()) return ">";
    if (cmd == "atz") {
        // A reset turns echo back on and marks the next mode 01 request to carry the configured
        // prefix.
        echo_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            firstPending_ = true;
        }
        return "\r\r" + QByteArray(mode_ == Mode::Elm327 ? "ELM327 v1.5" : "ELM323 v2.0") + end;
    }
    if (cmd == "ate0") {
        echo_ = false;
        return "OK" + end;
    }
    if (cmd == "ate1") {
        echo_ = true;
        return "OK" + end;
    }
    if (cmd.startsWith("at")) return "OK" + end;
    // Only the four-character form is answered: "010c" gets data, while "010c1" falls through to
    // "?".
    if (cmd.size() == 4 && cmd.startsWith("01")) {
        QByteArray prefix;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (firstPending_) {
                if (first_ == FirstRequest::Searching) prefix = "SEARCHING...\r";
                if (first_ == FirstRequest::BusInit) prefix = "BUS INIT: ...OK\r";
                firstPending_ = false;
            }
        }
        const QByteArray pid = cmd.mid(2).toUpper();
        const QByteArray bytes = ModeOneBytes(pid.toInt(nullptr, 16));
        if (!bytes.isEmpty()) {
            // For example "41 0C 1A F8 \r\r>", with a space after each byte.
            QByteArray text = prefix + "41 " + pid + " ";
            for (char b : bytes) text += Hex2(static_cast<unsigned char>(b)) + " ";
            return text + end;
        }
        return prefix + "NO DATA" + end;
    }
    return "?" + end;
}

void ObdSimulator::HandleMobyByte(unsigned char b)
{
    QByteArray queued;
    bool silent = false, refuse = false;
    unsigned char b1 = 0, b2 = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A forgotten request drops any mode byte already received, so the next byte is read as
        // the start of a request.
        if (forget_) mobyStage_ = 0;
        forget_ = false;
        silent = silent_;
        refuse = refuse_;
        b1 = protoB1_;
        b2 = protoB2_;
        // Queued replies replace only the answer to a request start (0x05 or 0x02) at stage 0, and
        // Tick counts only those bytes.
        if (mobyStage_ == 0 && (b == 0x05 || b == 0x02) && !queued_.empty()) {
            queued = queued_.front();
            queued_.pop_front();
        }
    }
    if (mobyStage_ == 0 && (b == 0x05 || b == 0x02)) Tick();
    switch (mobyStage_) {
    case 0:
        if (!queued.isNull()) {
            if (!silent) Send(queued);
            return;
        }
        if (silent) return;
        // 0x05 asks which protocol is in use; the answer is 0x05 and the two set bytes. Other
        // bytes at stage 0 are ignored.
        if (b == 0x05) {
            Send(QByteArray("\x05", 1) + char(b1) + char(b2));
        } else if (b == 0x02) {
            // A refusal answers 02 00 and stays at stage 0; acceptance answers 06 and waits for
            // the mode byte.
            if (refuse) {
                Send(QByteArray("\x02\x00", 2));
            } else {
                Send(QByteArray("\x06", 1));
                mobyStage_ = 1;
            }
        }
        break;
    case 1:
        mobyMode_ = b;
        mobyStage_ = 2;
        break;
    // The PID byte completes the request. The stages advance even when silent, and only the frame
    // is held back.
    default:
        mobyStage_ = 0;
        if (!silent) Send(MobyFrame(mobyMode_, b));
        break;
    }
}

QByteArray ObdSimulator::MobyFrame(unsigned char mode, unsigned char pid)
{
    QByteArray data;
    data.append(char(0x40 + mode));
    data.append(char(pid));
    // Unknown PIDs get one zero byte, so the frame is never shorter than mode and PID plus one.
    if (pid == 0x0C) {
        const int v = std::min(std::max(Rpm() * 4, 0), 0xFFFF);
        data.append(char(v >> 8));
        data.append(char(v & 0xFF));
    } else {
        const QByteArray bytes = ModeOneBytes(pid);
        data.append(bytes.isEmpty() ? QByteArray(1, 0) : bytes);
    }
    QByteArray frame;
    frame.append(char(0x02));
    // The length counts the data plus 4. The last byte is the low byte of the sum of all before
    // it: for 41 0C 1A F8 the length is 8, the sum is 556, and the last byte is 0x2C.
    frame.append(char(data.size() + 4));
    frame.append("\x48\x6B\x10", 3);
    frame.append(data);
    int sum = 0;
    for (char c : frame) sum += static_cast<unsigned char>(c);
    frame.append(char(sum & 0xFF));
    return frame;
}

void ObdSimulator::Send(const QByteArray& bytes)
{
    int pieces = 1, pause = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pieces = pieces_;
        pause = pauseMs_;
    }
    // Nothing is sent on a closed line or for empty bytes.
    if (master_ < 0 || bytes.isEmpty()) return;
    // The size of each piece is rounded up: 10 bytes in 3 pieces go as 4, 4 and 2, and more pieces
    // than bytes become one byte each.
    if (pieces > bytes.size()) pieces = static_cast<int>(bytes.size());
    const int step = static_cast<int>((bytes.size() + pieces - 1) / pieces);
    for (int at = 0; at < bytes.size(); at += step) {
        const QByteArray part = bytes.mid(at, step);
        int done = 0, idle = 0;
        while (done < part.size()) {
            const ssize_t n = ::write(master_, part.constData() + done, static_cast<size_t>(part.size() - done));
            if (n > 0) {
                done += static_cast<int>(n);
                bytesSent_ += n;
                idle = 0;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else {
                // Nobody reads the line: drop the rest rather than hang.
                if (!running_ || ++idle > 200) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // The pause comes only between pieces, never after the last one.
        if (at + step < bytes.size() && pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}
