// The reply buffer's bound, in process: an interface that sends on without
// ever ending its reply costs a bounded buffer, one trace line and one count,
// and the link goes on once the reply ends or the program speaks again.
#include "support/engine_fixture.h"

#include <functional>

namespace {

const QString kRunaway =
    QStringLiteral("Réponse trop longue ignorée : plus de %1 octets reçus sans fin de réponse.").arg(ReplyByteLimit);

class ReplyBound : public EngineTest {
protected:
    // An ELM link online, streaming the engine speed.
    void ElmStreaming()
    {
        ElmOnline();
        Stream();
        FreshStateKeepingTheLink();
    }
    // A mOByDic link online, with a request started.
    void MobyRequestStarted()
    {
        Plug(FakeMoby(), false);
        Connect();
        port->PumpAll();
        ASSERT_TRUE(d->ObdOnline);
        FreshStateKeepingTheLink();
        engine.SendCommand("010c\r");
    }
    void FreshStateKeepingTheLink()
    {
        status.clear();
        trace.clear();
        calls.clear();
        port->Writes.clear();
        port->Drops = 0;
    }
    // `total` bytes of text that never ends a reply, in wake-ups of `chunk`
    // bytes; the buffer is looked at after each.
    qsizetype Flood(qsizetype total, int chunk, const QByteArray& pattern = "41 0C 1A F8 NO PROMPT ")
    {
        const QByteArray piece = pattern.repeated(chunk / pattern.size() + 1).left(chunk);
        qsizetype largest = 0;
        for (qsizetype sent = 0; sent < total; sent += chunk) {
            port->Receive(piece);
            largest = std::max(largest, d->ReplyBuffer.size());
        }
        return largest;
    }
    int RunawayLines() const { return static_cast<int>(status.count(kRunaway)); }
};

// A flood of text without a prompt, in wake-ups of every size the two ports
// give (one byte for the alternative port, whole chunks for ComPort1).
class ElmFlood : public ReplyBound, public ::testing::WithParamInterface<int> {};

TEST_P(ElmFlood, IsDroppedOnceWithABoundedBufferAndTheLinkGoesOn)
{
    ElmStreaming();
    const int chunk = GetParam();
    const qsizetype largest = Flood(chunk == 1 ? 20000 : 1 << 20, chunk);
    EXPECT_LE(largest, ReplyByteLimit);
    EXPECT_LE(d->ReplyBuffer.capacity(), 2 * ReplyByteLimit);
    EXPECT_EQ(d->Drop, ReplyDrop::Dropping);
    // One line and one count for the whole runaway reply; no reply handled.
    EXPECT_EQ(status, QStringList{kRunaway});
    EXPECT_EQ(d->UnexpectedReplyCount, 1);
    EXPECT_TRUE(Received().isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    // Each wake-up of the dropped reply let the port throw its waiting bytes away.
    EXPECT_GE(port->Drops, 1);
    EXPECT_TRUE(port->Writes.isEmpty());

    // Its end is the prompt: nothing to handle, the time-out still waits.
    timers[LinkTimer::Timeout] = true;
    port->Receive("\r>");
    EXPECT_EQ(d->Drop, ReplyDrop::None);
    EXPECT_TRUE(d->ReplyBuffer.isEmpty());
    EXPECT_TRUE(Received().isEmpty());
    EXPECT_TRUE(timers[LinkTimer::Timeout]);
    EXPECT_EQ(status, QStringList{kRunaway});

    // The next reply is read alone and streamed.
    port->Receive("41 0C 1A F8 \r\r>");
    EXPECT_EQ(calls, QStringList{QStringLiteral("show 1726")});
    EXPECT_EQ(Received(), (QStringList{QStringLiteral("41 0C 1A F8 ") + QChar(0x240D) + QChar(0x240D) + QLatin1Char('>'),
                                       QStringLiteral("1726")}));
    // No trace line holds more than a reply may.
    for (const QString& l : status + trace) EXPECT_LE(l.size(), ReplyByteLimit + 40);
}

INSTANTIATE_TEST_SUITE_P(WakeUps, ElmFlood, ::testing::Values(1, 7, 1024, 4096, 5000));

// The end of a runaway reply and the reply after it, in the wake-ups a port
// may give them: the next reply is handled whole, once.
class AfterARunaway : public ReplyBound, public ::testing::WithParamInterface<QList<QByteArray>> {};

TEST_P(AfterARunaway, TheNextReplyIsHandledWhole)
{
    ElmStreaming();
    Flood(ReplyByteLimit + 1, 100);
    ASSERT_EQ(d->Drop, ReplyDrop::Dropping);
    for (const QByteArray& wakeUp : GetParam()) port->Receive(wakeUp);
    EXPECT_EQ(calls, QStringList{QStringLiteral("show 1726")});
    EXPECT_EQ(Received(), (QStringList{QStringLiteral("41 0C 1A F8 ") + QChar(0x240D) + QChar(0x240D) + QLatin1Char('>'),
                                       QStringLiteral("1726")}));
    EXPECT_EQ(d->Drop, ReplyDrop::None);
    EXPECT_EQ(status, (QStringList{kRunaway, QStringLiteral("410c1af8 : ANSW 3")}));
}

INSTANTIATE_TEST_SUITE_P(
    WakeUps, AfterARunaway,
    ::testing::Values(QList<QByteArray>{"NO PROMPT\r>", "41 0C 1A F8 \r\r>"},
                      QList<QByteArray>{"NO PROMPT\r>41 0C 1A F8 \r\r>"},
                      QList<QByteArray>{"NO PROMPT\r>41 0C", " 1A F8 \r\r>"},
                      QList<QByteArray>{"NO PROMPT\r", ">", "4", "1 0C 1A F8 \r\r", ">"}));

TEST_F(ReplyBound, AReplyOfExactlyTheBoundIsHandledOneByteMoreIsDropped)
{
    for (const int extra : {0, 1}) {
        ElmStreaming();
        d->UnexpectedReplyCount = 0;
        const QByteArray tail = "41 0C 1A F8 \r\r>";
        const QByteArray reply = QByteArray(ReplyByteLimit + extra - tail.size(), ' ') + tail;
        // In two wake-ups, the prompt in the second.
        port->Receive(reply.left(ReplyByteLimit - 100));
        port->Receive(reply.mid(ReplyByteLimit - 100));
        if (extra == 0) {
            EXPECT_EQ(calls, QStringList{QStringLiteral("show 1726")});
            EXPECT_EQ(Received().first().size(), ReplyByteLimit);
            EXPECT_EQ(RunawayLines(), 0);
        } else {
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_TRUE(Received().isEmpty());
            EXPECT_EQ(RunawayLines(), 1);
            EXPECT_EQ(d->UnexpectedReplyCount, 1);
        }
        EXPECT_TRUE(d->ReplyBuffer.isEmpty());
        EXPECT_EQ(d->Drop, ReplyDrop::None);
    }
}

TEST_F(ReplyBound, AMobyLineThatNeverCompletesIsDroppedUntilTheNextCommand)
{
    MobyRequestStarted();
    ASSERT_TRUE(port->Pump());   // the acknowledgement: mode and PID go out
    ASSERT_TRUE(d->MobyAwaitingData);
    FreshStateKeepingTheLink();
    // A length byte the framing never completes, then garbage.
    port->Receive(QByteArray("\x02\x85\x48\x6b\x10", 5));
    const qsizetype largest = Flood(100000, 333, QByteArray("\x02\x33\x41\x0c\x99\xff", 6));
    EXPECT_LE(largest, ReplyByteLimit);
    EXPECT_EQ(status, QStringList{kRunaway});
    EXPECT_EQ(d->UnexpectedReplyCount, 1);
    EXPECT_TRUE(Received().isEmpty());

    // A new command ends the dropping: its acknowledgement completes.
    engine.SendCommand("010c\r");
    EXPECT_EQ(d->Drop, ReplyDrop::None);
    port->Receive(QByteArray(1, '\x06'));
    EXPECT_EQ(Received(), QStringList{QString(QChar(0x2406))});
    EXPECT_EQ(port->Writes.mid(1),
              (QList<QByteArray>{QByteArray(1, '\x01'), QByteArray(1, '\x0c')}));
}

// Whatever ends a runaway reply besides its prompt: the program speaking again.
struct Ending {
    const char* name;
    std::function<void(LinkEngine&)> end;
};

class RunawayEnds : public ReplyBound, public ::testing::WithParamInterface<Ending> {};

TEST_P(RunawayEnds, AndTheNextReplyIsReadAlone)
{
    ElmStreaming();
    Flood(ReplyByteLimit + 1, 64);
    ASSERT_EQ(d->Drop, ReplyDrop::Dropping);
    GetParam().end(engine);
    EXPECT_EQ(d->Drop, ReplyDrop::None);
    EXPECT_TRUE(d->ReplyBuffer.isEmpty());
    port->Receive("41 0D 32 \r");
    EXPECT_EQ(d->ReplyBuffer, QByteArray("41 0D 32 \r"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunawayEnds,
    ::testing::Values(Ending{"ACommand", [](LinkEngine& e) { e.SendCommand("010d\r"); }},
                      Ending{"AReset", [](LinkEngine& e) { e.InterfaceReset(); }},
                      Ending{"Connecter", [](LinkEngine& e) { e.SelectInterface(true); }},
                      Ending{"ADebugReply",
                             [](LinkEngine& e) {
                                 const QByteArray injected = "410C1000";
                                 e.CompleteReply(&injected);
                             }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(ReplyBound, RunawayRepliesCountWithUnexpectedOnesAndTheFifteenthResets)
{
    ElmStreaming();
    d->Connecting = false;
    // Thirteen unexpected replies counted before: a runaway reply is the
    // fourteenth, the next one (after a new command) the fifteenth.
    d->UnexpectedReplyCount = 13;
    const QString resetLine = QStringLiteral("Trop de réponses hors contexte, réinitialisation");
    Flood(ReplyByteLimit + 1, 512);
    EXPECT_EQ(d->UnexpectedReplyCount, 14);
    EXPECT_EQ(status.count(resetLine), 0);
    engine.SendCommand("010c\r");
    Flood(ReplyByteLimit + 1, 512);
    EXPECT_EQ(status.count(resetLine), 1);
    EXPECT_EQ(d->UnexpectedReplyCount, 0);
    EXPECT_EQ(d->LinkState, LinkStep::ResetWait);
    EXPECT_FALSE(d->ObdOnline);
    EXPECT_TRUE(timers[LinkTimer::Reset]);
    EXPECT_EQ(RunawayLines(), 2);
}

} // namespace
