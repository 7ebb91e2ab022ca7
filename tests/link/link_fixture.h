#pragma once
// A main window with fresh unit state, scripted dialogs and a clock that
// stands still (so data trace lines start with "0,5").
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>
#include <string>

#include "app/main1.h"
#include "link/comport.h"
#include "platform/application.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/trace_text.h"
#include "support/wait_until.h"

// The two serial transports "Connecter" can take.
enum class Transport { ComPort1, AltPort };

inline std::string TransportName(const ::testing::TestParamInfo<Transport>& info)
{
    return info.param == Transport::ComPort1 ? "ComPort1" : "AltPort";
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        if (form->AltPort->IsOpen) form->AltPort->Close();
        form.reset();
    }

    // The link's and the unit's state as at start, the traces emptied and the
    // timers stopped, on the same window: for tables of cases.
    void FreshState()
    {
        form->LinkRecord.Reset();
        form->Memo5->Clear();
        form->meData->Clear();
        for (vcl::TTimer* t : {form->toTimer, form->tReset, form->tInitrpm}) t->SetEnabled(false);
    }

    // Short pauses before "atz" and the first request, for tests on a real
    // port: the sequence is the same.
    void ShortPauses()
    {
        form->ResetIntervalMs = 30;
        form->tInitrpm->setInterval(30);
    }

    // ELM327 chosen in the list, as "Connecter" would record it.
    void UseElm()
    {
        form->cbIf->setCurrentIndex(1);
        form->LinkRecord.InterfaceIsElm = true;
    }
    void UseMoby()
    {
        form->cbIf->setCurrentIndex(2);
        form->LinkRecord.InterfaceIsElm = false;
    }

    // A complete reply, as the framing hands it over.
    void Reply(const QByteArray& raw)
    {
        form->LinkRecord.ReplyBuffer = raw;
        form->ComPort1RxFlag(nullptr);
    }

    // Status lines after the memo's title line.
    QStringList Status() const
    {
        QStringList lines = form->Memo5->Lines();
        if (!lines.isEmpty() && lines.first() == QStringLiteral("Varlim >> suivi des états")) lines.removeFirst();
        return lines;
    }
    QStringList Data() const { return form->meData->Lines(); }
    // Commands traced by SendCommand, in order ("atz\r" shows as "atz␍").
    QStringList Sent() const
    {
        QStringList out;
        for (const QString& l : Data())
            if (l.startsWith(QStringLiteral("0,5>>"))) out << l.mid(5);
        return out;
    }
    QString Panel() const { return form->StatusBar->PanelText(1); }

    // Runs events until cond holds or the safety net's deadline passes.
    // Inside the alternate port's loop the port is read here too, as the
    // loop would.
    bool WaitUntil(const std::function<bool()>& cond, int ms = kSafetyNetMs) const
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms) return false;
            if (form->AltPort->Listening) {
                try {
                    form->AltPort->ReadNext(5);
                } catch (...) {
                    vcl::ShowEscapedException(std::current_exception());   // as the loop does
                }
            } else {
                QThread::msleep(2);
            }
            vcl::TApplication::ProcessMessages();
        }
        return true;
    }

    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    FakeClock clock{46000.5};
    std::unique_ptr<TForm1> form;
};
