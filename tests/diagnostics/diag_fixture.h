#pragma once
// A main window online with the graph window, nothing written to a port, a
// clock that stands still and a counting beep, for the diagnostics tab.
#include "acquisition/acq_fixture.h"
#include "diagnostics/graphealt.h"

class DiagWindow : public AcqWindow {
protected:
    CountingBeeper beeper;
    std::unique_ptr<TForm3> graph;

    void SetUp() override
    {
        AcqWindow::SetUp();
        graph = std::make_unique<TForm3>();
        form->LinkRecord.ObdOnline = true;
        form->LinkRecord.Connecting = false;
        form->SetOnline(true);
    }
    void TearDown() override
    {
        graph.reset();
        AcqWindow::TearDown();   // the window closes a log file it holds open
    }
    // One complete ELM reply through the whole receive path.
    void Elm(const QByteArray& raw)
    {
        form->LinkRecord.ReplyBuffer = raw;
        form->ComPort1RxFlag(nullptr);
    }
    void Tick(std::initializer_list<int> items)
    {
        for (int i : items) form->clbPid->SetChecked(i, true);
    }
    QString Label(int item) const { return form->PidLabelControls()[static_cast<size_t>(item)]->text(); }
    // Starts the polling with the button.
    void StartPolling()
    {
        form->btVisDiagClick(form->btVisDiag);
        ASSERT_TRUE(form->LinkRecord.DiagPollingOn);
    }
};
