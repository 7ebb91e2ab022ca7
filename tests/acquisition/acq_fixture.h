#pragma once
// A main window with the link online and nothing written to a port, for the
// acquisition view and the engine-speed stream.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <memory>

#include "app/main1.h"
#include "link/framing.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

class AcqWindow : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->LinkRecord.NoTransmit = true;
        form->LinkRecord.InterfaceIsElm = true;
    }
    void TearDown() override { form.reset(); }

    // Online, not connecting, view requested: a streaming pass.
    void Stream()
    {
        form->LinkRecord.ObdOnline = true;
        form->LinkRecord.Connecting = false;
        form->LinkRecord.RpmViewOn = true;
        form->LinkRecord.DiagPollingOn = false;
    }
    QStringList Status() const { return form->Memo5->Lines(); }
    // Commands the data trace shows as sent, in order.
    QStringList Sent() const
    {
        QStringList out;
        static const QRegularExpression sent(QStringLiteral("^[0-9][0-9,.E-]*>>(.*)$"));
        for (const QString& l : form->meData->Lines()) {
            const auto m = sent.match(l);
            if (m.hasMatch()) out << m.captured(1);
        }
        return out;
    }
    static QString Cmd(const char* c) { return obdlink::TraceBytes(QByteArray(c)); }
    // One engine-speed step on a reply text; true when it ended the pass.
    bool Step(const char* reply, bool canError = false, bool falseRequest = false)
    {
        QByteArray data(reply);
        return form->Link.EngineSpeedStep(data, canError, falseRequest);
    }
};
