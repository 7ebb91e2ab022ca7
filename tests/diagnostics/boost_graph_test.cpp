// The boost graph window and its controls: points from the dashboard's
// replies, clearing, the atmospheric pressure reading and the boost alarm.
#include <QChart>
#include <QCoreApplication>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "diag_fixture.h"
#include "support/graduation_probe.h"

namespace {

// The two series are named by role. Series1 is engine speed on the left axis and Series2 is boost
// on the right axis, as WindowAsBuilt checks.
class BoostGraph : public DiagWindow {
protected:
    vcl::TChartSeries* Rpm() const { return graph->Series1; }
    vcl::TChartSeries* Boost() const { return graph->Series2; }
};

// Times are in days, and the graph keeps seconds without the hours. For example, 75 min 2.25 s is
// 4502.25 s, which less 3600 gives 902.25. Boost is ten times the kPa less the atmospheric
// pressure: 100 kPa gives 1000 − 1070 = −70 mbar, and 150 kPa gives 430.
TEST(BoostGraphMath, TimeWithoutHoursAndBoostInMillibar)
{
    const double start = 46000.5;
    EXPECT_DOUBLE_EQ(BoostGraphX(start + 61.5 / 86400, start), 61.5);
    EXPECT_DOUBLE_EQ(BoostGraphX(start + (75 * 60 + 2.25) / 86400, start), 902.25);
    EXPECT_EQ(BoostMbar(100, 1070), -70.0);
    EXPECT_EQ(BoostMbar(150, 1070), 430.0);
}

TEST_F(BoostGraph, WindowAsBuilt)
{
    EXPECT_EQ(graph->windowTitle(), QStringLiteral("Graphe alternatif"));
    EXPECT_EQ(graph->size(), QSize(630, 380));
    EXPECT_EQ(graph->Chart1->LeftAxis().Title(), QStringLiteral("RPM"));
    EXPECT_FALSE(graph->Chart1->LeftAxis().Grid());
    EXPECT_EQ(graph->Chart1->RightAxis().Title(), QStringLiteral("mBar"));
    EXPECT_EQ(Rpm()->Title(), QStringLiteral("RPM"));
    EXPECT_EQ(Rpm()->Color(), QColor(Qt::red));
    EXPECT_EQ(Rpm()->VerticalAxis(), vcl::TAxisSide::Left);
    EXPECT_EQ(Boost()->Title(), QStringLiteral("mBar"));
    EXPECT_EQ(Boost()->Color(), QColor(Qt::green));
    EXPECT_EQ(Boost()->VerticalAxis(), vcl::TAxisSide::Right);
    EXPECT_FALSE(graph->Button1->isVisibleTo(graph.get()));
    // Form3 tracks the graph's lifetime: it points at the window while it exists and is null once
    // the window is destroyed.
    EXPECT_EQ(Form3, graph.get());
    graph.reset();
    EXPECT_EQ(Form3, nullptr);
}

TEST_F(BoostGraph, ShowStartsPollingOfPressureAndEngineSpeed)
{
    // The clock is moved off its start first, so the check of GraphStartTime against the current
    // time shows that the show step set it.
    clock.AdvanceMs(5000);
    // "Afficher" ticks items 7 and 8, turns polling on in boost-graph pressure mode, records the
    // start time and sends the first pressure request.
    form->Button31->click();
    EXPECT_TRUE(graph->isVisible());
    EXPECT_TRUE(form->clbPid->Checked(7));
    EXPECT_TRUE(form->clbPid->Checked(8));
    EXPECT_TRUE(form->LinkRecord.DiagPollingOn);
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::BoostGraph);
    EXPECT_EQ(graph->GraphStartTime, clock.now);
    EXPECT_EQ(Sent(), QStringList{Cmd("010B\r")});

    clock.AdvanceMs(1500);
    // Each reply is plotted at its time since the start and triggers the next request, alternating
    // 010B and 010C. 0x64 gives 100 kPa at 1.5 s. 0x2EE0 = 12000, divided by 4, gives 3000 rpm at
    // 2.0 s.
    Elm("41 0B 64 \r\r>");   // 100 kPa
    clock.AdvanceMs(500);
    Elm("41 0C 2E E0 \r\r>");   // 3000 rpm
    clock.AdvanceMs(500);
    Elm("41 0B 96 \r\r>");   // 150 kPa
    ASSERT_EQ(Boost()->Count(), 2);
    EXPECT_DOUBLE_EQ(Boost()->XValue(0), 1.5);
    EXPECT_EQ(Boost()->YValue(0), -70.0);
    EXPECT_DOUBLE_EQ(Boost()->XValue(1), 2.5);
    EXPECT_EQ(Boost()->YValue(1), 430.0);
    ASSERT_EQ(Rpm()->Count(), 1);
    EXPECT_DOUBLE_EQ(Rpm()->XValue(0), 2.0);
    EXPECT_EQ(Rpm()->YValue(0), 3000.0);
    EXPECT_EQ(Sent(), (QStringList{Cmd("010B\r"), Cmd("010C\r"), Cmd("010B\r"), Cmd("010C\r")}));

    // The pressure is read at every point.
    form->edGPatm->setText(QStringLiteral("1000"));
    // edGPatm is read again for this reply, so 100 kPa now gives 1000 − 1000 = 0 mbar.
    Elm("41 0B 64 \r\r>");
    EXPECT_EQ(Boost()->YValue(2), 0.0);
}

TEST_F(BoostGraph, HoursAreNotCounted)
{
    form->Button31->click();
    // At 75 min 3 s the hour is dropped and the point lands at 903 s.
    clock.AdvanceMs((75 * 60 + 3) * 1000.0);
    Elm("41 0C 2E E0 \r\r>");
    ASSERT_EQ(Rpm()->Count(), 1);
    EXPECT_DOUBLE_EQ(Rpm()->XValue(0), 903.0);
}

TEST_F(BoostGraph, ShowAgainKeepsOldPointsAndSortsNewOnesAmongThem)
{
    form->Button31->click();
    for (int i = 0; i < 4; ++i) {
        clock.AdvanceMs(1000);
        Elm("41 0C 2E E0 \r\r>");
    }
    // Showing again resets the start time but keeps the four points at 1 to 4 s. The new point,
    // 2.5 s after the new start, is inserted between 2 and 3.
    form->Button31->click();
    EXPECT_TRUE(form->LinkRecord.DiagPollingOn);
    clock.AdvanceMs(2500);
    // 0x0FA0 = 4000, divided by 4, is 1000 rpm.
    Elm("41 0C 0F A0 \r\r>");   // 1000 rpm at 2.5 s
    ASSERT_EQ(Rpm()->Count(), 5);
    const double xs[] = {1, 2, 2.5, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(Rpm()->XValue(i), xs[i]) << i;
    EXPECT_EQ(Rpm()->YValue(2), 1000.0);
}

TEST_F(BoostGraph, ClearEmptiesBothSeriesAndRestartsTime)
{
    form->Button31->click();
    clock.AdvanceMs(3000);
    Elm("41 0B 64 \r\r>");
    Elm("41 0C 2E E0 \r\r>");
    // "RAZ" empties both series and restarts the time while keeping the boost-graph mode, so a
    // reply 250 ms later plots at 0.25 s.
    form->Button32->click();
    EXPECT_EQ(Rpm()->Count(), 0);
    EXPECT_EQ(Boost()->Count(), 0);
    EXPECT_EQ(graph->GraphStartTime, clock.now);
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::BoostGraph);
    clock.AdvanceMs(250);
    Elm("41 0C 2E E0 \r\r>");
    EXPECT_DOUBLE_EQ(Rpm()->XValue(0), 0.25);
}

TEST_F(BoostGraph, StoppingThePollingEndsTheGraphButKeepsTheWindow)
{
    form->Button31->click();
    Elm("41 0B 64 \r\r>");
    // Stopping the polling leaves the mode at Nothing. Polling started again by the same button
    // does not restore the graph mode, so the next pressure reply adds no point.
    form->btVisDiag->click();
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Nothing);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_EQ(Boost()->Count(), 1);
    form->btVisDiag->click();
    Elm("41 0B 64 \r\r>");
    EXPECT_EQ(Boost()->Count(), 1);
}

TEST_F(BoostGraph, AutoReadsTheAtmosphericPressureAndStopsTheGraph)
{
    form->Button31->click();
    // The automatic reading warns first, switches to atmospheric mode and sends its request in
    // lower case. The 0x65 reply (101 kPa) is written as 1010 mbar, and the mode returns to
    // Nothing.
    form->Button33->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Attention : pour la détermination automatique")));
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Atmospheric);
    EXPECT_EQ(Sent().last(), Cmd("010b\r"));
    Elm("41 0B 65 \r\r>");
    EXPECT_EQ(form->edGPatm->text(), QStringLiteral("1010"));
    EXPECT_EQ(form->LinkRecord.PressureMode, PressureUse::Nothing);
    EXPECT_EQ(Boost()->Count(), 0);
    // The dashboard goes on; the graph waits for "Afficher".
    Elm("41 0B 64 \r\r>");
    EXPECT_EQ(Boost()->Count(), 0);
    EXPECT_TRUE(form->LinkRecord.DiagPollingOn);
}

TEST_F(BoostGraph, AlarmBeepsAboveTheBoostLimitInMillibar)
{
    form->cbBarAlert->setChecked(true);
    form->Button31->click();
    // With the alert on, 0xFF (255 kPa) gives 1480 mbar and beeps, while 0xD1 (209 kPa) gives 1020
    // mbar and does not. The default limit therefore lies between these values. Setting the limit
    // to 1000 makes 1020 beep, and unchecking the alert stops all beeps.
    Elm("41 0B FF \r\r>");   // 2550 - 1070 = 1480 mbar
    EXPECT_EQ(beeper.count, 1);
    Elm("41 0B D1 \r\r>");   // 2090 - 1070 = 1020 mbar
    EXPECT_EQ(beeper.count, 1);
    form->Edit6->setText(QStringLiteral("1000"));
    Elm("41 0B D1 \r\r>");
    EXPECT_EQ(beeper.count, 2);
    form->cbBarAlert->setChecked(false);
    Elm("41 0B FF \r\r>");
    EXPECT_EQ(beeper.count, 2);
}

TEST_F(BoostGraph, NonIntegerPressureOrLimitStopsThePass)
{
    form->Button31->click();
    form->edGPatm->setText(QStringLiteral("1013,5"));
    const int sent = Sent().size();
    // A pressure reply reads edGPatm as an integer. "1013,5" raises EConvertError before the next
    // request goes out, and an empty limit with the alert on does the same.
    EXPECT_THROW(form->HandleDashboardReply("410b64", ReplyToken::Answ), vcl::EConvertError);
    EXPECT_EQ(Sent().size(), sent);
    form->edGPatm->setText(QStringLiteral("1070"));
    form->cbBarAlert->setChecked(true);
    form->Edit6->setText(QString());
    EXPECT_THROW(form->HandleDashboardReply("410b64", ReplyToken::Answ), vcl::EConvertError);
    // An engine-speed reply does not read them.
    form->edGPatm->setText(QStringLiteral("x"));
    // An engine-speed reply reads neither edit, so "x" in the pressure field does not stop it, and
    // one more request is sent.
    form->HandleDashboardReply("410c2ee0", ReplyToken::Answ);
    EXPECT_EQ(Sent().size(), sent + 1);
}

TEST_F(BoostGraph, LongFeedReachesTheViewDecimated)
{
    form->Button31->click();
    // Twenty minutes of replies at 240 a second, half of each kind.
    for (int i = 0; i < 20 * 60 * 240; ++i) {
        clock.AdvanceMs(1000.0 / 240);
        if (i % 2) graph->AddBoostGraphPoint(static_cast<float>(100 + (i / 240) % 60), false);
        else graph->AddBoostGraphPoint(static_cast<float>(1000 + (i / 24) % 5000), true);
    }
    graph->resize(630, 380);
    graph->Chart1->Refresh();
    EXPECT_EQ(Rpm()->Count(), 20 * 60 * 120);
    // About one point per pixel column of the plot reaches the view, the
    // extremes included.
    const int columns = static_cast<int>(graph->Chart1->Chart()->plotArea().width());
    // The view holds roughly one point per plot column, with a few extra allowed. The 5999 peak
    // still reaches it, so extremes survive the decimation.
    EXPECT_LE(Rpm()->ViewPointCount(), columns + 4);
    EXPECT_GT(Rpm()->ViewPointCount(), columns / 2);
    double top = 0;
    for (const QPointF& p : Rpm()->View()->points()) top = std::max(top, p.y());
    EXPECT_EQ(top, 5999.0);
    // The axes round outward: 1200 s, 6000 rpm above the 5999 peak, and −100 mbar below the lowest
    // boost of 1000 − 1070 = −70, with ticks every 200.
    EXPECT_EQ(graph->Chart1->BottomAxis().VisibleMaximum(), 1200.0);
    EXPECT_EQ(graph->Chart1->LeftAxis().VisibleMaximum(), 6000.0);
    EXPECT_EQ(graph->Chart1->RightAxis().VisibleMinimum(), -100.0);
    EXPECT_EQ(graph->Chart1->RightAxis().Axis()->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(graph->Chart1->RightAxis().Axis()->tickInterval(), 200.0);
    graph->show();
    QCoreApplication::processEvents();
    // A screenshot is saved only when VARLIM_GRAB names a path.
    if (!qEnvironmentVariableIsEmpty("VARLIM_GRAB")) graph->grab().save(qEnvironmentVariable("VARLIM_GRAB"));
}

// An engine-speed reply of the ELM interface.
QByteArray RpmReply(int rpm)
{
    // The speed is multiplied by 4 and split into two hex bytes. For example, 3000 gives 12000 =
    // 0x2EE0, written "2E E0".
    char text[32];
    std::snprintf(text, sizeof text, "41 0C %02X %02X \r\r>", (rpm * 4) >> 8, (rpm * 4) & 0xFF);
    return QByteArray(text);
}

TEST_F(BoostGraph, StepsAndStrayPointsLayOutAFewDozenGraduations)
{
    std::vector<int> ramp;
    // The ramp runs from 1200 to 6000 in steps of 40, which is 121 values. With the leading stray
    // 6599, that sequence has 122 speeds.
    for (int r = 1200; r <= 6000; r += 40) ramp.push_back(r);
    struct Sequence {
        const char* name;
        int idle;
        std::vector<int> then;
    };
    std::vector<int> stray{6599};
    stray.insert(stray.end(), ramp.begin(), ramp.end());
    const Sequence sequences[] = {
        {"800 then 5000 rpm", 800, {5000, 5000, 5000, 5000}},
        {"800 then 3000 rpm", 800, {3000, 3000, 3000}},
        {"a stray 6599 then 1200 rpm and a ramp", 1200, stray},
    };
    form->Button31->click();
    graph->Chart1->Refresh();
    QCoreApplication::processEvents();
    // The probe watches the chart's graduation counts across repaints. Most() is the largest count
    // seen since the last Reset().
    GraduationProbe probe(graph->Chart1);
    // Four engine speeds and four pressures a second, the graph repainted after each.
    auto feed = [&](int rpm) {
        clock.AdvanceMs(125);
        Elm(RpmReply(rpm));
        clock.AdvanceMs(125);
        Elm("41 0B 64 \r\r>");
        graph->Chart1->Refresh();
        QCoreApplication::processEvents();
    };
    for (const Sequence& seq : sequences) {
        // "RAZ" before each sequence clears both series and restarts the time, so each sequence is
        // probed alone.
        form->Button32->click();   // "RAZ"
        probe.Reset();
        for (int i = 0; i < 40; ++i) feed(seq.idle);
        for (int rpm : seq.then) feed(rpm);
        EXPECT_LE(probe.Most(), 50) << seq.name << ": " << probe.Worst();
        EXPECT_GE(GraduationsOf(graph->Chart1->LeftAxis().Axis()), 2) << seq.name;
    }
    // "Afficher" again without "RAZ": the new points land among the old ones.
    probe.Reset();
    form->Button31->click();
    for (int i = 0; i < 20; ++i) feed(i % 2 ? 800 : 6599);
    EXPECT_LE(probe.Most(), 50) << probe.Worst();
    // The first point is still the one 125 ms after the last "RAZ". The count is that sequence's
    // 40 + 122 speeds plus the 20 new ones merged among them.
    EXPECT_EQ(Rpm()->XValue(0), 0.125);
    EXPECT_EQ(Rpm()->Count(), 40 + static_cast<int>(stray.size()) + 20);
}

} // namespace
