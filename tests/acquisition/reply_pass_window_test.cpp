// The reply pass on the main window: the trace memos kept short, and the
// mOByDic acknowledgement on a real port.
#include <QElapsedTimer>
#include <QThread>

#include "acq_fixture.h"
#include "link/comport.h"
#include "platform/application.h"
#include "support/obd_simulator.h"
#include "support/wait_until.h"

namespace {

// --- The window's side -------------------------------------------------------

class ReplyPassWindow : public AcqWindow {};

struct MemoCase {
    bool status;  // Memo5, else meData
    int lines;
    bool emptied;
};

class TraceMemoLength : public ReplyPassWindow, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(TraceMemoLength, EmptiedWholeOnlyAboveThreeHundredLines)
{
    const MemoCase c = GetParam();
    vcl::TMemo* memo = c.status ? form->Memo5 : form->meData;
    vcl::TMemo* other = c.status ? form->meData : form->Memo5;
    memo->Clear();
    for (int i = 0; i < c.lines; ++i) memo->Add(QStringLiteral("keep %1").arg(i));
    const QString otherTitle = other->Lines().first();
    form->LinkRecord.ObdOnline = true;
    form->LinkRecord.Connecting = false;
    form->ProcessReply("nodata", ReplyToken::NoData);
    const QStringList after = memo->Lines();
    EXPECT_EQ(after.contains(QStringLiteral("keep 0")), !c.emptied);
    if (c.emptied) EXPECT_LT(after.size(), 10);
    else EXPECT_GE(after.size(), c.lines);
    // The other memo, short, keeps its title line.
    EXPECT_EQ(other->Lines().first(), otherTitle);
}

INSTANTIATE_TEST_SUITE_P(Table, TraceMemoLength,
                         ::testing::Values(MemoCase{true, 300, false}, MemoCase{true, 301, true},
                                           MemoCase{false, 300, false}, MemoCase{false, 301, true}));

// A mOByDic report without a protocol ends the pass before the memos are
// looked at; an interface that repeats it must not grow them without bound.
TEST_F(ReplyPassWindow, RepeatedReportsWithoutAProtocolKeepBothTracesBounded)
{
    form->LinkRecord.InterfaceIsElm = false;
    const QByteArray report("\x05\x00\x00", 3);
    // One report leaves a long memo as it is.
    form->Memo5->Clear();
    for (int i = 0; i < 301; ++i) form->Memo5->Add(QStringLiteral("keep %1").arg(i));
    form->Link.ReceiveBytes(report);
    EXPECT_EQ(form->Memo5->Lines().first(), QStringLiteral("keep 0"));

    const int reports = 3 * TForm1::TraceLineLimit;
    for (int i = 0; i < reports; ++i) form->Link.ReceiveBytes(report);
    for (vcl::TMemo* memo : {form->Memo5, form->meData}) {
        memo->Flush();
        EXPECT_LE(memo->LineCount(), TForm1::TraceLineLimit) << memo->objectName().toStdString();
        EXPECT_GE(memo->LineCount(), TForm1::TraceLineLimit - 1) << memo->objectName().toStdString();
    }
    // The oldest lines went, the newest stay.
    EXPECT_FALSE(form->Memo5->Lines().contains(QStringLiteral("keep 300")));
    EXPECT_EQ(form->Memo5->LastLine(), QStringLiteral("Erreur interface mOByDic, aucun protocole détecté"));
    EXPECT_TRUE(form->meData->LastLine().endsWith(QStringLiteral("<<\u2405\u2400\u2400")))
        << form->meData->LastLine().toStdString();
}

TEST_F(ReplyPassWindow, MobyAcknowledgementWritesModeAndPidEvenWithoutTransmission)
{
    ObdSimulator sim(ObdSimulator::Mode::Moby);
    ASSERT_TRUE(sim.Start());
    sim.SetSilent(true);
    form->cbIf->setCurrentIndex(2);
    form->LinkRecord.InterfaceIsElm = false;
    form->cbAltCom->setChecked(false);
    form->LinkRecord.NoTransmit = true;
    form->ComPort1->Port = sim.SlavePath();
    form->ComPort1->Open();
    auto waitFor = [&](int bytes) {
        QElapsedTimer t;
        t.start();
        while (sim.Received().size() < bytes && t.elapsed() < kSafetyNetMs) {
            vcl::TApplication::ProcessMessages();
            QThread::msleep(2);
        }
    };
    waitFor(1);  // whatever opening the port writes
    // Online from here on: the link step takes the acknowledgement quietly.
    form->LinkRecord.Connecting = false;
    form->LinkRecord.ObdOnline = true;
    const int before = sim.Received().size();
    form->SendCommand("010c\r");  // held back: only traced
    form->LinkRecord.MobyPendingCommand = "010c";
    form->LinkRecord.MobyCommandPending = true;
    form->LinkRecord.MobyAwaitingAck = true;
    const int dataLines = form->meData->LineCount();
    form->ProcessReply(QByteArray(1, '\x06'), ReplyToken::MobyAck);
    waitFor(before + 2);
    EXPECT_EQ(sim.Received().mid(before), QByteArray("\x01\x0c", 2));
    EXPECT_FALSE(form->LinkRecord.MobyAwaitingAck);
    EXPECT_FALSE(form->LinkRecord.MobyCommandPending);
    EXPECT_TRUE(form->LinkRecord.MobyAwaitingData);
    // The two bytes are not traced.
    EXPECT_EQ(form->meData->LineCount(), dataLines) << form->meData->Lines().join(QLatin1Char('|')).toStdString();
    // An acknowledgement with nothing pending writes nothing.
    form->ProcessReply(QByteArray(1, '\x06'), ReplyToken::MobyAck);
    QThread::msleep(50);
    vcl::TApplication::ProcessMessages();
    EXPECT_EQ(sim.Received().size(), before + 2);
    form->ComPort1->Close();
    sim.Stop();
}

} // namespace
