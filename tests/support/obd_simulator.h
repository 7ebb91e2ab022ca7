#pragma once
// An OBD-II interface on a pseudo-terminal, for tests: it answers like an
// ELM327, an ELM323 or a mOByDic, in a thread of its own, so that the program
// under test talks to it through its real serial transports.
//
//   ObdSimulator sim(ObdSimulator::Mode::Elm327);
//   ASSERT_TRUE(sim.Start());
//   form.ComComboBox1->setEditText(sim.SlavePath());
//   sim.SetRpmProfile([](double s) { return 1000 + 500 * s; });  // rising engine speed
//
// ELM327 / ELM323: commands end with a carriage return; echo is on until
// "ate0" (and again after "atz"); "atz" answers the banner ("ELM327 v1.5" or
// "ELM323 v2.0"), other AT commands "OK", unknown commands "?"; "010c" and
// "010d" answer "41 0C A B" / "41 0D A" with spaces between bytes and a blank
// line before the ">" prompt; the dashboard's other mode 01 PIDs answer their
// values the same way (see SetPidBytes), other PIDs "NO DATA"; a bare
// carriage return repeats the last command.
// mOByDic: 0x05 answers the protocol report 05 b1 b2; 0x02 answers the
// acknowledgement 06 (or the refusal 02 00), then after the mode and PID bytes
// a data frame 02 n h h h <41 pid data> c. A request left half-way (its mode
// and PID bytes never sent) is forgotten when the test says so
// (ForgetHalfDoneRequest), as a real interface gives up waiting after a while.
//
// Time: by default the seconds since Start. In step time (UseStepTime) the
// simulator's time stands still and moves on by a fixed step at every command
// it receives, so that engine and road speed profiles, and the program's clock
// read through SimulatorClock, depend on the exchanges alone and never on how
// busy the machine is.
//
// Faults: QueueReply replaces the answer to the next command (for "NO DATA",
// "CAN ERROR", "BUS INIT: ...ERROR", a reply with no prompt, raw garbage, ...);
// SetSilent stops all answers; SetReplyChunks splits every answer into several
// writes; Inject writes raw bytes at once; SetFlood sends endless text without
// a prompt, as fast as the line takes it; Vanish closes the device as a pulled
// USB cable would. BytesSent counts what reached the line.
//
// All methods may be called from the test's thread while the simulator runs.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/services.h"

class ObdSimulator {
public:
    enum class Mode { Elm327, Elm323, Moby };

    explicit ObdSimulator(Mode mode);
    ~ObdSimulator();
    ObdSimulator(const ObdSimulator&) = delete;
    ObdSimulator& operator=(const ObdSimulator&) = delete;

    // Opens the pseudo-terminal and starts answering; false when no
    // pseudo-terminal can be had.
    bool Start();
    // Stops answering and closes the pseudo-terminal.
    void Stop();
    // The device path the program opens ("/dev/pts/N").
    QString SlavePath() const;

    // The simulator's time in seconds: since Start, or in step time the count
    // of commands received times the step.
    double Seconds() const;
    // Step time: every command (ELM: each line; mOByDic: each protocol query
    // and each request start) moves the time on by this many seconds before
    // it is answered. Call before Start.
    void UseStepTime(double secondsPerCommand);

    // Engine speed in rpm as a function of the simulator's seconds; the
    // default is a constant 1726 rpm (answer 41 0C 1A F8).
    void SetRpmProfile(std::function<double(double seconds)> profile);
    void SetRpm(double rpm);
    // Road speed in km/h for "010d".
    void SetSpeed(int kmh);
    // Road speed as a function of the simulator's seconds (overrides SetSpeed).
    void SetSpeedProfile(std::function<double(double seconds)> profile);

    // The other mode 01 values of the dashboard (PIDs 04 to 11, 2C, 2F) answer
    // values that change with time: load and throttle sweeping, the coolant
    // warming up, trims swinging round 0, manifold pressure above atmospheric
    // (101 to 200 kPa), air flow rising. PidBytes pins one PID to these data
    // bytes (empty: back to its own values); ModeOneBytes gives what a PID
    // answers now (empty for an unsupported PID, which answers "NO DATA").
    void SetPidBytes(int pid, const QByteArray& bytes);
    QByteArray ModeOneBytes(int pid) const;

    // ELM: the first mode 01 request after "atz" is answered behind
    // "SEARCHING..." or "BUS INIT: ...OK" on a line of its own.
    enum class FirstRequest { Plain, Searching, BusInit };
    void SetFirstRequest(FirstRequest how);
    // mOByDic: protocol report bytes and whether requests are refused.
    void SetMobyProtocol(unsigned char b1, unsigned char b2);
    void SetMobyRefuse(bool refuse);

    // The next command gets these exact bytes as its whole answer (ELM:
    // nothing else is added, no echo, no prompt; mOByDic: sent in place of the
    // acknowledgement or report).
    void QueueReply(const QByteArray& raw);
    // No answer at all while set (input is still read and recorded).
    void SetSilent(bool silent);
    // Every answer in this many writes, with a pause between them.
    void SetReplyChunks(int pieces, int pauseMs = 15);
    // Writes raw bytes to the program now.
    void Inject(const QByteArray& raw);
    // Sends text without a prompt, over and over and as fast as the line
    // takes it, while set.
    void SetFlood(bool on);
    // Bytes written to the line so far (answers, injections and flood).
    long long BytesSent() const { return bytesSent_.load(); }
    // The device disappears: the pseudo-terminal is closed under the program.
    void Vanish();
    // mOByDic: the request started by the last 0x02 is given up; the next
    // byte is read as a new command.
    void ForgetHalfDoneRequest();

    // What the program sent: every byte, and for ELM the command lines
    // (without their carriage return; "" for a bare carriage return).
    QByteArray Received() const;
    QList<QByteArray> Commands() const;
    int CommandCount(const QByteArray& line) const;
    // Baud rate the program set on the line (0 when unknown).
    int LineBaudRate() const;
    // Waits until every byte the program wrote before the call has been read
    // and answered: a whole pass of the simulator then finds nothing to read.
    // False when that does not happen within the wait (a program still writing).
    bool WaitQuiet() const;

private:
    void Run();
    void HandleByte(unsigned char b);
    void HandleElmLine(QByteArray line);
    QByteArray ElmAnswer(const QByteArray& cmd);
    void HandleMobyByte(unsigned char b);
    QByteArray MobyFrame(unsigned char mode, unsigned char pid);
    void Send(const QByteArray& bytes);
    int Rpm() const;
    void Tick();

    const Mode mode_;
    int master_ = -1;
    int slaveKeep_ = -1;
    QString slavePath_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::chrono::steady_clock::time_point start_;
    double step_ = 0;                    // seconds per command in step time, 0 for real time
    std::atomic<long long> commandsSeen_{0};
    std::atomic<long long> bytesSent_{0};
    std::atomic<long long> emptyPasses_{0};   // passes that found nothing to read

    mutable std::mutex mutex_;
    std::function<double(double)> profile_;
    int speed_ = 0;
    std::function<double(double)> speedProfile_;
    std::map<int, QByteArray> pinned_;
    FirstRequest first_ = FirstRequest::Plain;
    bool firstPending_ = true;
    unsigned char protoB1_ = 0, protoB2_ = 8;
    bool refuse_ = false;
    std::deque<QByteArray> queued_;
    bool silent_ = false;
    int pieces_ = 1;
    int pauseMs_ = 15;
    std::deque<QByteArray> injected_;
    bool flood_ = false;
    bool vanish_ = false;
    bool forget_ = false;
    QByteArray received_;
    QList<QByteArray> commands_;

    // Thread-only state.
    QByteArray line_;
    bool echo_ = true;
    QByteArray lastCmd_;
    int mobyStage_ = 0;   // 0 idle, 1 awaiting mode, 2 awaiting PID
    unsigned char mobyMode_ = 0;
};

// The program's clock while a simulator runs in step time: a fixed date plus
// the simulator's seconds, so every reply is read at a known instant.
class SimulatorClock : public vcl::ClockService {
public:
    explicit SimulatorClock(const ObdSimulator& sim, double start = 46000.5) : sim_(sim), start_(start)
    {
        vcl::SetClock(this);
    }
    ~SimulatorClock() override { vcl::SetClock(nullptr); }
    double Now() override { return start_ + sim_.Seconds() / 86400.0; }

private:
    const ObdSimulator& sim_;
    double start_;
};
