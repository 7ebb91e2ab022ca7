// The receive path and SendCommand: bytes handed to the port component as its
// wake-ups would, the component pushing them to the link manager as the
// program's does; and the window's own receive handlers where a control takes
// part.
#include "support/engine_fixture.h"
#include "link_fixture.h"

#include "link/comport.h"
#include "link/serial_link.h"
#include "vehicle/bvget.h"

namespace {

class ReceiveTest : public EngineTest {
protected:
    ReceiveTest()
    {
        // The component reads and pushes what it receives through the events
        // the manager gave the port in use; the writes stay with the fake
        // interface, which the tests look at.
        transport.Events = port->Events;
    }
    // Runs synchronously: the component's callbacks fire before Deliver returns, so each test
    // checks the link state on the very next line.
    void Deliver(const QByteArray& bytes) { comPort.DeliverReceived(bytes); }

    ScriptedDialogs dialogs;
    // Declared before `transport`, which binds to it: members are built in declaration order, so
    // swapping these two lines would hand the transport an unbuilt component.
    TComPort comPort{nullptr, "ComPort1"};
    ComPortTransport transport{comPort};
};

// 41 0C is the engine-speed reply; 0x1AF8 = 6904, and 6904 / 4 = 1726 rpm, the value other tests
// expect.
TEST_F(ReceiveTest, ElmReplyInThreePiecesCompletesOnceOnThePrompt)
{
    UseElm();
    d->Connecting = false;   // online: the reply only passes through
    d->ObdOnline = true;
    // Neither piece holds the '>' prompt, so both only accumulate in ReplyBuffer and nothing is
    // dispatched yet.
    Deliver("41 0C ");
    Deliver("1A F8 \r");
    EXPECT_TRUE(Received().isEmpty());
    EXPECT_EQ(d->ReplyBuffer, QByteArray("41 0C 1A F8 \r"));
    Deliver("\r>");
    // The trace draws each carriage return as U+240D; the status line instead strips the spaces
    // and lowercases the hex.
    EXPECT_EQ(Received(), QStringList{QStringLiteral("41 0C 1A F8 ") + QChar(0x240D) + QChar(0x240D) + QStringLiteral(">")});
    EXPECT_TRUE(d->ReplyBuffer.isEmpty());
    EXPECT_EQ(status, QStringList{QStringLiteral("410c1af8 : ANSW 0")});
}

TEST_F(ReceiveTest, ElmCompletionNeedsTheEventCharacterEvent)
{
    UseElm();
    // mOByDic event set: no event-character event, so '>' completes nothing.
    comPort.Events = AllComEvents & ~evRxFlag;
    Deliver("OK\r\r>");
    EXPECT_TRUE(Received().isEmpty());
    // The bytes still reach the buffer through the received-characters event; only completion
    // waits on the flag event.
    EXPECT_EQ(d->ReplyBuffer, QByteArray("OK\r\r>"));
}

TEST_F(ReceiveTest, ComponentDeliversCharactersBeforeTheEventCharacter)
{
    TComPort port(nullptr, "p");
    QStringList order;
    // The handler drains exactly `n` bytes itself, so the text it records is what that one event
    // carried.
    port.OnRxChar = [&](QObject*, int n) { order << QStringLiteral("char %1 %2").arg(n).arg(QString::fromLatin1(port.ReadStr(n))); };
    port.OnRxFlag = [&](QObject*) { order << QStringLiteral("flag"); };
    port.DeliverReceived("ab>");
    port.DeliverReceived("cd");
    // One char event per delivery, carrying the whole chunk's count; a chunk holding '>' adds a
    // flag event after it, and "cd" adds none.
    EXPECT_EQ(order, (QStringList{QStringLiteral("char 3 ab>"), QStringLiteral("flag"), QStringLiteral("char 2 cd")}));

    // Null bytes are kept unless discarded.
    order.clear();
    port.DeliverReceived(QByteArray("x\0y", 3));
    port.DiscardNull = true;
    port.DeliverReceived(QByteArray("\0z", 2));
    port.DeliverReceived(QByteArray("\0", 1));
    // With DiscardNull set, "\0z" arrives as one character and a lone "\0" leaves nothing, so no
    // event fires at all.
    EXPECT_EQ(order, (QStringList{QStringLiteral("char 3 x") + QChar(0) + QStringLiteral("y"), QStringLiteral("char 1 z")}));
}

TEST_F(ReceiveTest, TheComponentQueuesNoMoreThanItsInputBuffer)
{
    // Nobody reads (no received-characters event): what comes past the input
    // buffer is lost, as a driver's overrun, and the oldest bytes are kept.
    TComPort port(nullptr, "p");
    port.Events = 0;
    const QByteArray flood = QByteArray("0123456789").repeated(300);
    port.DeliverReceived(flood);
    port.DeliverReceived(flood);
    // Each flood is 3000 bytes: the first fills the 1024-byte queue and the rest of both
    // deliveries is dropped.
    EXPECT_EQ(port.InputCount(), 1024);
    EXPECT_EQ(port.ReadStr(5000), flood.left(1024));
    // A larger buffer takes more; read, it takes again.
    port.SetBufferSizes(4096, 4096);
    port.DeliverReceived(flood);
    // The queue was emptied by the read above, so 3000 fit; the next 3000 stop at 4096, dropping
    // 1904.
    EXPECT_EQ(port.InputCount(), 3000);
    port.DeliverReceived(flood);
    EXPECT_EQ(port.InputCount(), 4096);
}

TEST_F(ReceiveTest, MobyRequestCycleThroughTheFraming)
{
    UseMoby();
    d->Connecting = false;
    d->ObdOnline = true;
    // Only STX (0x02) goes out at first; the pending command keeps "010c" without its carriage
    // return, and LastCommand is left empty for this interface.
    engine.SendCommand("010c\r");
    EXPECT_EQ(d->MobyPendingCommand, QByteArray("010c"));
    EXPECT_TRUE(d->MobyCommandPending);
    EXPECT_TRUE(d->MobyAwaitingAck);
    EXPECT_EQ(Sent(), QStringList{Cr("010c\r")});
    EXPECT_TRUE(d->LastCommand.isEmpty());
    EXPECT_EQ(port->Writes, QList<QByteArray>{QByteArray(1, '\x02')});

    // The ACK, traced as U+2406, releases the mode and PID bytes taken from the pending command,
    // then the link waits for data.
    Deliver(QByteArray("\x06", 1));
    EXPECT_EQ(Received(), QStringList{QString(QChar(0x2406))});
    EXPECT_FALSE(d->MobyAwaitingAck);
    EXPECT_FALSE(d->MobyCommandPending);
    EXPECT_TRUE(d->MobyAwaitingData);
    // The mode and PID bytes, one write each, untraced.
    EXPECT_EQ(port->Writes, (QList<QByteArray>{QByteArray(1, '\x02'), QByteArray(1, '\x01'), QByteArray(1, '\x0c')}));
    EXPECT_EQ(Sent().size(), 1);

    const QByteArray frame("\x02\x08\x48\x6b\x10\x41\x0c\x1a\xf8\xc4", 10);
    // The second byte, 0x08, says eight more follow, so the first nine single-byte deliveries
    // complete nothing; the tenth completes it as "410c1af8".
    for (int i = 0; i < 9; ++i) Deliver(frame.mid(i, 1));
    EXPECT_EQ(Received().size(), 1);
    Deliver(frame.mid(9, 1));
    EXPECT_EQ(Received(), (QStringList{QString(QChar(0x2406)), QStringLiteral("410c1af8")}));
    EXPECT_FALSE(d->MobyAwaitingData);
    EXPECT_TRUE(d->ReplyBuffer.isEmpty());
    // No per-reply status line for the mOByDic.
    EXPECT_TRUE(status.isEmpty());
}

TEST_F(ReceiveTest, MobyReportInOnePieceOrInThree)
{
    for (int pieces : {1, 3}) {
        // Clears the state between the two passes, so the three-piece pass starts on an empty
        // buffer.
        FreshState();
        UseMoby();
        const QByteArray report("\x05\x00\x08", 3);
        if (pieces == 1) Deliver(report);
        else for (char c : report) Deliver(QByteArray(1, c));
        EXPECT_EQ(Received().size(), 1) << pieces;
        EXPECT_TRUE(status.contains(QStringLiteral("Interface mOByDic, protocole détecté : KWP2000 fast init"))) << pieces;
    }
}

TEST_F(ReceiveTest, MobyEmptyFrameAndRefusal)
{
    UseMoby();
    d->Connecting = false;
    d->ObdOnline = true;
    engine.SendCommand("010c\r");
    Deliver(QByteArray("\x06", 1));
    // A frame without data bytes completes as an empty text, and is dispatched.
    Deliver(QByteArray("\x02\x03\x48\x6b\x10", 5));
    EXPECT_EQ(Received(), (QStringList{QString(QChar(0x2406)), QString()}));

    engine.SendCommand("010c\r");
    // STX followed by 0x00 is taken as a refusal: a status line, and the request flags stay as
    // they were.
    Deliver(QByteArray("\x02\x00", 2));
    EXPECT_EQ(status.last(), QStringLiteral("Commande non reconnue."));
    // The refusal leaves the request flags set.
    EXPECT_TRUE(d->MobyCommandPending);
    EXPECT_TRUE(d->MobyAwaitingAck);
}

TEST_F(ReceiveTest, MobyExtraBytesKeepAReplyFromCompletingUntilTheNextCommand)
{
    UseMoby();
    engine.SendCommand("010c\r");
    // With a stray byte ahead of it, the ACK is not recognized and both bytes stay buffered until
    // the next command clears them.
    Deliver(QByteArray("\x07\x06", 2));
    EXPECT_TRUE(Received().isEmpty());
    engine.SendCommand("010c\r");   // empties the buffer
    Deliver(QByteArray("\x06", 1));
    EXPECT_EQ(Received().size(), 1);
}

TEST_F(ReceiveTest, MobyEventCharacterNeverCompletesAReply)
{
    UseMoby();
    comPort.Events = AllComEvents & ~evRxFlag;
    // Byte 0x3e is '>'; with no flag events it is just buffered, never a completion.
    Deliver(QByteArray("\x3e", 1));
    EXPECT_TRUE(Received().isEmpty());
    EXPECT_EQ(d->ReplyBuffer, QByteArray(">"));
}

TEST_F(ReceiveTest, AlternatePortEventCharacterOnlyForElm)
{
    // The callbacks take captureless lambdas, so the counters are static; they are reset here in
    // case the test runs more than once in one process.
    static int chars = 0, flags = 0;
    chars = flags = 0;
    myComPort alt;
    alt.OnRxChar = [](QObject*, int) { ++chars; };
    alt.OnRxFlag = [](QObject*) { ++flags; };
    alt.NothingRead = false;
    // The event character is off by default, so '>' raises only a received-character callback.
    alt.DispatchByte('>');
    EXPECT_EQ(chars, 1);
    EXPECT_EQ(flags, 0);
    alt.EventCharEnabled = true;
    alt.DispatchByte('a');
    // Once enabled, 'a' adds a char callback only and '>' adds both: chars 1 → 3, flags 0 → 1.
    alt.DispatchByte('>');
    EXPECT_EQ(chars, 3);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(alt.LastCharAsString(), QByteArray(">"));
    // Nothing read: no callback at all.
    alt.NothingRead = true;
    alt.DispatchByte('>');
    EXPECT_EQ(chars, 3);
    EXPECT_EQ(flags, 1);
}

TEST_F(ReceiveTest, CommandsBeginningWithCapitalLAreOnlyTraced)
{
    UseElm();
    engine.SendCommand("atz\r");
    // Starting with capital L, it is traced but not written, and LastCommand keeps the previous
    // "atz\r".
    engine.SendCommand("Lxyz");
    EXPECT_EQ(d->LastCommand, QByteArray("atz\r"));
    EXPECT_EQ(Sent(), (QStringList{Cr("atz\r"), QStringLiteral("Lxyz")}));
    EXPECT_EQ(port->Writes, QList<QByteArray>{"atz\r"});
    UseMoby();
    engine.SendCommand("L10c\r");
    // On the mOByDic too, an L command sets no pending request.
    EXPECT_FALSE(d->MobyCommandPending);
}

TEST_F(ReceiveTest, EmptyCommandIsRefusedAfterItsTraceLine)
{
    UseMoby();
    // The empty command is traced as an empty line first, then throws before any flag is set or
    // any byte is written.
    EXPECT_THROW(engine.SendCommand(QByteArray()), vcl::Exception);
    EXPECT_EQ(Sent(), QStringList{QString()});
    EXPECT_FALSE(d->MobyCommandPending);
    EXPECT_TRUE(port->Writes.isEmpty());
}

TEST_F(ReceiveTest, NoTransmitKeepsTheStateChanges)
{
    UseElm();
    d->NoTransmit = true;
    // With NoTransmit on, the ELM and mOByDic state updates below still happen; only the writes
    // are skipped.
    engine.SendCommand("010c\r");
    EXPECT_EQ(d->LastCommand, QByteArray("010c\r"));
    UseMoby();
    d->ReplyBuffer = "junk";
    engine.SendCommand("010d\r");
    EXPECT_TRUE(d->ReplyBuffer.isEmpty());
    EXPECT_EQ(d->MobyPendingCommand, QByteArray("010d"));
    EXPECT_TRUE(d->MobyAwaitingAck);
    EXPECT_TRUE(port->Writes.isEmpty());
}

// --- On the main window ------------------------------------------------------------

class ReceiveWindowTest : public LinkTest {
protected:
    QStringList Received() const
    {
        QStringList out;
        // Keeps only data lines with the "0,5<<" prefix and drops those five characters.
        for (const QString& l : Data())
            if (l.startsWith(QStringLiteral("0,5<<"))) out << l.mid(5);
        return out;
    }
};

TEST_F(ReceiveWindowTest, ComPort1EventsReachTheEngine)
{
    // The window's component hands its wake-ups to the link manager, and so
    // to the window's link record.
    UseElm();
    form->LinkRecord.Connecting = false;
    form->LinkRecord.ObdOnline = true;
    form->ComPort1->DeliverReceived("41 0C 1A F8 \r");
    EXPECT_EQ(form->LinkRecord.ReplyBuffer, QByteArray("41 0C 1A F8 \r"));
    form->ComPort1->DeliverReceived("\r>");
    EXPECT_TRUE(form->LinkRecord.ReplyBuffer.isEmpty());
    EXPECT_EQ(Status(), QStringList{QStringLiteral("410c1af8 : ANSW 0")});
}

TEST_F(ReceiveWindowTest, NamedReceiveHandlersHandTheirEventsToTheManager)
{
    UseElm();
    form->LinkRecord.Connecting = false;
    form->LinkRecord.ObdOnline = true;
    // With its events off, the component keeps what it receives until read.
    form->ComPort1->Events = 0;
    form->ComPort1->DeliverReceived("41 0C 1A F8 \r\r>");
    EXPECT_TRUE(form->ReplyBuffer.isEmpty());
    form->ComPort1RxChar(nullptr, 6);
    EXPECT_EQ(form->ReplyBuffer, QByteArray("41 0C "));
    // Asks for 100 though only 9 bytes are left ("1A F8 \r\r>"); the flag handler then completes
    // the reply.
    form->ComPort1RxChar(nullptr, 100);
    form->ComPort1RxFlag(nullptr);
    EXPECT_EQ(Status(), QStringList{QStringLiteral("410c1af8 : ANSW 0")});

    // The alternative port's named callbacks go the same way.
    form->LinkRecord.ReplyBuffer = "NO DATA\r\r>";
    // The static flag callback completes whatever ReplyBuffer holds, so "NO DATA" gives its own
    // status.
    TForm1::AltPortRxFlagCallback(nullptr);
    EXPECT_EQ(Status().last(), QStringLiteral("nodata : NODATA 0"));
    TForm1::AltPortOpenedCallback(nullptr);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::ResetWait);
    EXPECT_TRUE(form->tReset->isActive());
}

TEST_F(ReceiveWindowTest, DebugSendTakesTheEditText)
{
    UseElm();
    form->edDebugSend->setText(QStringLiteral("410C1000"));
    form->LinkRecord.ReplyBuffer = "ignored";
    // Called with the debug button as sender, the flag handler takes the edit text and ignores the
    // buffer.
    form->ComPort1RxFlag(form->btDebugSend);
    EXPECT_EQ(Received(), QStringList{QStringLiteral("410C1000")});
    EXPECT_EQ(Status().last(), QStringLiteral("410c1000 : ANSW 0"));
}

TEST_F(ReceiveWindowTest, ManualCommandOnlyWithAnOpenPort)
{
    UseElm();
    form->edManuCmd->setText(QStringLiteral("0105"));
    // No port was opened, so the click traces and sends nothing.
    form->btCmdClick(form->btCmd);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ReceiveWindowTest, SetOnlineSwitchesEveryOnlineControl)
{
    TForm2 form2;
    QPushButton* rrpm = form->btRrpm;
    QPushButton* wrpm = form->btWrpm;
    // Set beforehand to show that going offline leaves these flags untouched.
    form->LinkRecord.RpmViewOn = form->LinkRecord.Acquiring = true;
    form->LinkRecord.PressureMode = PressureUse::BoostGraph;
    form->SetOnline(true);
    for (QPushButton* b : {rrpm, wrpm, form->btVisDiag, form->btCmd, form->btActiveDiag, form2.Button3})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(vcl::TabVisible(form->PageControl1, form->tsDiag));
    EXPECT_FALSE(form->LinkRecord.Connecting);

    form->toTimer->start();
    form->LinkRecord.DiagPollingOn = true;
    form->LinkRecord.LinkState = LinkStep::Probe;
    // Going offline stops the timeout timer, ends diagnostic polling and sets Connecting again,
    // but keeps the link step.
    form->SetOnline(false);
    for (QPushButton* b : {rrpm, wrpm, form->btVisDiag, form->btCmd, form->btActiveDiag, form2.Button3})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(vcl::TabVisible(form->PageControl1, form->tsDiag));
    EXPECT_FALSE(form->toTimer->isActive());
    EXPECT_FALSE(form->LinkRecord.DiagPollingOn);
    EXPECT_TRUE(form->LinkRecord.Connecting);
    EXPECT_EQ(form->LinkRecord.LinkState, LinkStep::Probe);
    // What belongs to others is left alone.
    EXPECT_TRUE(form->LinkRecord.RpmViewOn);
    EXPECT_TRUE(form->LinkRecord.Acquiring);
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::BoostGraph);
    EXPECT_EQ(Panel(), QStringLiteral("OBD Offline"));
}

TEST_F(ReceiveWindowTest, TimeoutTimerFiresTheTimeoutHandler)
{
    UseElm();
    form->LinkRecord.Connecting = true;
    form->LinkRecord.LinkState = LinkStep::EchoOff;
    form->toTimer->setInterval(10);
    form->toTimer->SetEnabled(true);
    // Two "Timeout." lines show that the timer fires more than once.
    ASSERT_TRUE(WaitUntil([this] { return Status().count(QStringLiteral("Timeout.")) >= 2; }));
    // It keeps firing until a reply stops it.
    Reply("ATE0\rOK\r\r>");
    EXPECT_FALSE(form->toTimer->isActive());
    EXPECT_GE(Sent().count(Cr("ate0\r")), 1);
}

} // namespace
