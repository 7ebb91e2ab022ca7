// The term plot: scale, labels and read-out of each road-load term.
#include <gtest/gtest.h>

#include "curves/roadload.h"
#include "curves/roadload_plot.h"
#include "platform/sysutils.h"
#include "roadload_inputs.h"

TEST(TermPlot, DragScaleAndReadoutFollowTheWorkedExample)
{
    const TRoadLoadConstants c = DefaultConstants();
    const TermPlotScale s = MakeTermScale(RoadLoadTerm::Aero, "100", 513, 177, c);
    EXPECT_EQ(s.n, 3);
    EXPECT_EQ(s.unit, "kW");
    EXPECT_EQ(TermReadout(s, "256", "kW"), "Vitesse : 49km/h ; P/En : 0kW");
    EXPECT_EQ(TermReadout(s, "512", "kW"), "Vitesse : 99km/h ; P/En : 7kW");
    EXPECT_EQ(TermReadout(s, "abc", "kW"), "Vitesse : 0km/h ; P/En : 0kW");

    QImage plot(513, 177, QImage::Format_RGB32), strip(57, 177, QImage::Format_RGB32);
    plot.fill(Qt::red);
    strip.fill(Qt::red);
    vcl::TCanvas pc(&plot), sc(&strip);
    DrawTermPlot(s, pc, 513, 177, sc, 57, 177);
    // Cleared to white, curve from the bottom-left corner up to the top edge.
    EXPECT_EQ(plot.pixelColor(300, 5), QColor(Qt::white));
    EXPECT_EQ(plot.pixelColor(1, 176), QColor(Qt::black));
    EXPECT_EQ(plot.pixelColor(1, 170), QColor(Qt::white));
    // The last segment ends at (512, 3), its end point left out as the canvas does.
    bool topReached = false;
    for (int y = 0; y < 8; ++y) topReached |= plot.pixelColor(511, y) == QColor(Qt::black);
    EXPECT_TRUE(topReached);
    // Scale strip: its right edge line and ticks.
    EXPECT_EQ(strip.pixelColor(56, 100), QColor(Qt::black));
    EXPECT_EQ(strip.pixelColor(53, 30), QColor(Qt::black));
}

TEST(TermPlot, ScaleLabelsAreTheTermInTenthsOfKw)
{
    const TRoadLoadConstants c = DefaultConstants();
    const TermPlotScale s = MakeTermScale(RoadLoadTerm::Aero, "100", 513, 177, c);
    QImage plot(513, 177, QImage::Format_RGB32), strip(57, 177, QImage::Format_RGB32);
    vcl::TCanvas pc(&plot), sc(&strip);
    DrawTermPlot(s, pc, 513, 177, sc, 57, 177);

    // The same strip drawn by hand with the labels the drag power gives at
    // 100 km/h (about 7957 W) and at each tick below it.
    QImage ref(57, 177, QImage::Format_RGB32);
    ref.fill(Qt::white);
    vcl::TCanvas rc(&ref);
    rc.MoveTo(56, 0);
    rc.LineTo(56, 177);
    const char* labels[] = {"7,9", "6,6", "5,2", "3,9", "2,5", "1,2"};
    for (int i = 0; i < 6; ++i) {
        rc.MoveTo(53, i * 30);
        rc.LineTo(57, i * 30);
        rc.TextOutInside(20, i * 30 - 6, labels[i]);   // the first moved down into the strip
    }
    EXPECT_EQ(strip, ref);
}

TEST(TermPlot, CurveShapeDoesNotDependOnTheVehicle)
{
    TRoadLoadConstants a = DefaultConstants();
    RoadLoadInputs in = Defaults();
    in.scx = "1,2";
    in.masse = "1800";
    TRoadLoadConstants b;
    ComputeRoadLoadConstants(in, b);
    for (RoadLoadTerm t : {RoadLoadTerm::Aero, RoadLoadTerm::Frot, RoadLoadTerm::Ec}) {
        QImage pa(513, 177, QImage::Format_RGB32), pb(513, 177, QImage::Format_RGB32), sa(57, 177, QImage::Format_RGB32),
            sb(57, 177, QImage::Format_RGB32);
        vcl::TCanvas ca(&pa), cb(&pb), csa(&sa), csb(&sb);
        const TermPlotScale scA = MakeTermScale(t, "100", 513, 177, a);
        const TermPlotScale scB = MakeTermScale(t, "100", 513, 177, b);
        DrawTermPlot(scA, ca, 513, 177, csa, 57, 177);
        DrawTermPlot(scB, cb, 513, 177, csb, 57, 177);
        EXPECT_EQ(pa, pb);
        EXPECT_NE(scA.sy, scB.sy);
    }
}

TEST(TermPlot, KineticTermUsesHalfK3AndKiloJoules)
{
    const TRoadLoadConstants c = DefaultConstants();
    const TermPlotScale s = MakeTermScale(RoadLoadTerm::Ec, "100", 513, 177, c);
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(s.unit, "kJ");
    EXPECT_FLOAT_EQ(s.K, c.K3 * 0.5f);
    // 1/2 m v^2 at 99.8 km/h for 1000 kg is about 384 kJ
    EXPECT_EQ(TermReadout(s, "512", "kJ"), "Vitesse : 99km/h ; P/En : 384kJ");
}

TEST(TermPlot, ZeroConstantOrZeroVmaxRaises)
{
    TRoadLoadConstants c = DefaultConstants();
    EXPECT_THROW(MakeTermScale(RoadLoadTerm::Aero, "0", 513, 177, c), vcl::EMathError);
    EXPECT_THROW(MakeTermScale(RoadLoadTerm::Aero, "cent", 513, 177, c), vcl::EConvertError);
    c.K2 = 0;  // rolling coefficient 0
    EXPECT_THROW(MakeTermScale(RoadLoadTerm::Frot, "100", 513, 177, c), vcl::EMathError);
}
