// The acceleration diagram's computation, value-file lines and overtaking time.
#include <gtest/gtest.h>

#include <memory>

#include "diagram/diagram_calc.h"
#include "platform/sysutils.h"

namespace {

// --- value-file lines ----------------------------------------------------------

struct LineCase {
    const char* line;
    const char* reg;
    const char* value;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class ValueFileLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ValueFileLine, SplitsIntoEngineSpeedAndValue)
{
    const LineCase& c = GetParam();
    const DiagramLineFields f = SplitDiagramLine(QString::fromUtf8(c.line));
    EXPECT_EQ(f.reg, QString::fromUtf8(c.reg)) << c.line;
    EXPECT_EQ(f.value, QString::fromUtf8(c.value)) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Lines, ValueFileLine,
                         ::testing::Values(LineCase{"3000;88,4", "3000", "88,4"},
                                           LineCase{"3000;88.4", "3000", "88,4"},       // decimal point read as comma
                                           LineCase{"3000 88.4", "3000", "88,4"},       // a blank separates too
                                           LineCase{"3000;88,4;210,5", "3000", "88,4"}, // curve export: torque ignored
                                           LineCase{"2500.5;70", "2500,5", "70"},
                                           LineCase{"3000 ; 88,4", "3000", ""},        // second separator right after the first
                                           LineCase{"3000;;88", "3000", ""},
                                           LineCase{"3000", "3000", ""},               // no separator: empty value
                                           LineCase{"", "", ""},
                                           LineCase{";88", "", "88"},
                                           LineCase{"3000\t88", "3000\t88", ""},       // a tab is no separator
                                           LineCase{"3000;88;9.5", "3000", "88"}));

TEST(ValueFileText, LinesAsAMemoHoldsThem)
{
    EXPECT_EQ(SplitFileLines(""), QStringList());
    EXPECT_EQ(SplitFileLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitFileLines("a\nb"), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitFileLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitFileLines("\r\n"), (QStringList{""}));
    EXPECT_EQ(SplitFileLines("a\rb"), (QStringList{"a", "b"}));
}

// --- the computation -----------------------------------------------------------

TRoadLoadConstants Constants()
{
    TRoadLoadConstants c;
    c.rho = 1.2f;
    c.SCx = 0.6f;
    c.m = 1000;
    c.f = 0.015f;
    c.LossFraction = 0.1f;
    return c;
}

// Engine speeds 1000 ... 6000 rpm by 500, power in kW falling off hard above 5000 rpm.
DiagramInput WorkedExample()
{
    DiagramInput in;
    const int kw[] = {10, 15, 20, 27, 34, 40, 45, 48, 50, 30, 15};
    for (int i = 0; i < 11; ++i) {
        in.reg << QString::number(1000 + 500 * i);
        in.pow << QString::number(kw[i]);
    }
    in.gearTexts = QStringList{"8", "14", "40,3", "0", "0", "0"};
    in.unit = DiagramPowerUnit::KW;
    in.c = Constants();
    in.optiMinText = "30";
    return in;
}

class DiagramTest : public ::testing::Test {
protected:
    // Each test's own record, as the main window owns one.
    std::unique_ptr<DiagramData> record = std::make_unique<DiagramData>();
    DiagramData& diagram = *record;
    DiagramView view;
};

// By hand: gear 1 at 3500 rpm runs 8 x 3.5 = 28 km/h = 7.7778 m/s with 40 kW,
// 36000 W at the wheels: a = 36000/1000/7.7778 - 1.2*0.6*7.7778^2*0.5/1000
// - 0.015*9.8 = 4.6286 - 0.0218 - 0.147 = 4.4598 m/s².
TEST_F(DiagramTest, WorkedExampleAccelerationShiftSpeedsAndVmax)
{
    ComputeDiagram(WorkedExample(), view, diagram);
    EXPECT_NEAR(diagram.DiagramSpeedTable[5][0], 28 / 3.6, 1e-5);
    EXPECT_NEAR(diagram.DiagramAccelTable[5][0], 4.4598, 1e-4);
    ASSERT_EQ(view.series[0].size(), 11u);
    EXPECT_NEAR(view.series[0][5].x(), 28.0, 1e-4);
    EXPECT_NEAR(view.series[0][5].y(), 4.4598, 1e-4);
    EXPECT_FLOAT_EQ(diagram.DiagramGearSpeeds[2], 40.3f);

    // Gear 1 at 5500 rpm (44 km/h, 30 kW): 2.0083 m/s². Gear 2's first row at or
    // above 44 km/h is 49 km/h; the row after it (56 km/h, 45 kW) gives 2.3695:
    // gear 2 pulls harder from 44 km/h to the end, so gear 1 shifts at 44 km/h.
    // Gear 2 out-pulls gear 3 up to its last row: it shifts at 84 km/h, 6000 rpm.
    // Gear 3 at 4000 rpm (161.2 km/h = 44.778 m/s, 45 kW): 40500/1000/44.778
    // - 1.2*0.6*44.778^2*0.5/1000 - 0.147 = 0.9045 - 0.7218 - 0.147 = 0.0356 > 0;
    // at 4500 rpm (181.35 km/h = 50.375 m/s, 48 kW): 0.8576 - 0.9136 - 0.147
    // = -0.203 < 0, and every row after is negative too: Vmax = 181.35 km/h.
    EXPECT_EQ(view.pas, (QStringList{"1->2 : 44km/h (5500rpm)", "2->3 : 84km/h (6000rpm)", "Vmax : 181km/h (4500rpm)"}));
    EXPECT_TRUE(view.vmaxWritten);
    EXPECT_NEAR(view.vmax, 181.35, 1e-3);
    // Largest acceleration of each gear, truncated to hundredths.
    EXPECT_EQ(view.res, (QStringList{QString::fromUtf8("1°: 4,45m/s²"), QString::fromUtf8("2°: 2,43m/s²"),
                                     QString::fromUtf8("3°: 0,61m/s²")}));
    for (int g = 0; g < 3; ++g) EXPECT_TRUE(view.active[g]);
    EXPECT_TRUE(view.series[7].empty());   // "Max" not ticked
    EXPECT_FALSE(view.enableButtons);
}

// The tables are those of the record passed in: a second record computed on
// other data, and the test's own, keep theirs; the overtaking time reads its own.
TEST_F(DiagramTest, EachRecordKeepsItsOwnTables)
{
    auto own = std::make_unique<DiagramData>();
    auto other = std::make_unique<DiagramData>();
    ComputeDiagram(WorkedExample(), view, *own);
    DiagramInput faster = WorkedExample();
    faster.gearTexts = QStringList{"10", "0", "0", "0", "0", "0"};
    DiagramView otherView;
    ComputeDiagram(faster, otherView, *other);

    EXPECT_NEAR(own->DiagramSpeedTable[5][0], 28 / 3.6, 1e-5);
    EXPECT_NEAR(other->DiagramSpeedTable[5][0], 35 / 3.6, 1e-5);
    EXPECT_FLOAT_EQ(own->DiagramGearSpeeds[2], 40.3f);
    EXPECT_FLOAT_EQ(other->DiagramGearSpeeds[2], 0.0f);
    EXPECT_EQ(diagram.DiagramSpeedTable[5][0], 0.0f);   // the test's own record is untouched

    // Row 5 is the one FindSpeedRow returns for a speed just above row 4's.
    const float between = (own->DiagramSpeedTable[3][0] + own->DiagramSpeedTable[4][0]) / 2;
    EXPECT_EQ(FindSpeedRow(*own, between, 0), 5);
    EXPECT_EQ(FindSpeedRow(diagram, between, 0), DiagramRows);   // all zero: no row reaches it
    EXPECT_EQ(SpeedRowFinder(*own, 0).Find(between), 5);

    OvertakingSetup setup;
    const DiagramInput in = WorkedExample();
    ASSERT_EQ(CheckOvertaking("10", "40", "1", in.gearTexts, in.reg, setup), OvertakingCheck::Ok);
    EXPECT_LT(OvertakingTime(*own, setup, in.reg, in.gearTexts), 60.0);
    // No acceleration in the test's empty tables: the time runs out.
    EXPECT_GE(OvertakingTime(diagram, setup, in.reg, in.gearTexts), 60.0);

    // A new record starts from the program's start: no race, empty tables.
    own->AnimationRunning = true;
    own = std::make_unique<DiagramData>();
    EXPECT_FALSE(own->AnimationRunning);
    EXPECT_EQ(own->DiagramSpeedTable[5][0], 0.0f);
    EXPECT_EQ(own->DiagramGearSpeeds[2], 0.0f);
}

TEST_F(DiagramTest, MaxCurveRunsGearAfterGearUpToEachShiftSpeed)
{
    DiagramInput in = WorkedExample();
    in.max = true;
    ComputeDiagram(in, view, diagram);
    EXPECT_TRUE(view.enableButtons);
    for (int g = 0; g < 3; ++g) EXPECT_FALSE(view.active[g]);
    const DiagramPoints& m = view.series[7];
    // Gear 1 from 8 to 40 km/h (9 rows), gear 2 from 49 to 77 km/h (5 rows),
    // gear 3 from 100.75 up to 161.2 km/h (4 rows), just below Vmax.
    ASSERT_EQ(m.size(), 18u);
    EXPECT_NEAR(m[0].x(), 8.0, 1e-4);
    EXPECT_NEAR(m[8].x(), 40.0, 1e-4);
    EXPECT_NEAR(m[9].x(), 49.0, 1e-4);
    EXPECT_NEAR(m[9].y(), 2.4312, 1e-4);
    EXPECT_NEAR(m[13].x(), 77.0, 1e-4);
    EXPECT_NEAR(m[14].x(), 100.75, 1e-3);
    EXPECT_NEAR(m[17].x(), 161.2, 1e-3);
    for (size_t i = 1; i < m.size(); ++i) EXPECT_GT(m[i].x(), m[i - 1].x());
}

TEST_F(DiagramTest, KmhPerSecondScalesCurvesButNotLeadingRows)
{
    DiagramInput in = WorkedExample();
    // The first row of gear 3 cannot pull: 2 kW at 40.3 km/h.
    in.pow[0] = "2";
    in.max = true;
    DiagramView ms;
    ComputeDiagram(in, ms, diagram);
    in.kmhPerSecond = true;
    diagram = DiagramData();
    ComputeDiagram(in, view, diagram);
    for (int g = 0; g < 3; ++g) {
        ASSERT_EQ(view.series[g].size(), ms.series[g].size());
        for (size_t i = 0; i < ms.series[g].size(); ++i)
            EXPECT_NEAR(view.series[g][i].y(), ms.series[g][i].y() * 3.6, 1e-4);
    }
    for (size_t i = 0; i < ms.series[6].size(); ++i) EXPECT_NEAR(view.series[6][i].y(), ms.series[6][i].y() * 3.6, 1e-4);
    // Gear 3's curve begins at its first positive row; that row and the next keep m/s² in the table.
    ASSERT_EQ(view.series[2].size(), 10u);
    EXPECT_LT(diagram.DiagramAccelTable[0][2], 0.0f);
    EXPECT_NEAR(diagram.DiagramAccelTable[1][2], ms.series[2][0].y() * 3.6, 1e-4);
    EXPECT_EQ(view.res[0].right(7), " km/h/s");
}

TEST_F(DiagramTest, LeadingRowsOfTheFirstGearStayInTheMaxCurveInMetresPerSecond)
{
    DiagramInput in = WorkedExample();
    in.pow[0] = "0";   // no power at 1000 rpm: gear 1 cannot pull there
    in.max = true;
    in.kmhPerSecond = true;
    ComputeDiagram(in, view, diagram);
    EXPECT_EQ(view.series[0].size(), 10u);
    ASSERT_FALSE(view.series[7].empty());
    EXPECT_NEAR(view.series[7][0].x(), 8.0, 1e-4);
    EXPECT_NEAR(view.series[7][0].y(), -0.147 - 1.2 * 0.6 * (8 / 3.6) * (8 / 3.6) * 0.5 / 1000, 1e-5);
}

TEST_F(DiagramTest, GearCountStopsAtTheFirstZero)
{
    EXPECT_EQ(DiagramGearCount({"9,6", "16,4", "0", "34", "40", "50"}), 2);
    EXPECT_EQ(DiagramGearCount({"9,6", "16,4", "25", "34", "40", "50"}), 6);
    EXPECT_EQ(DiagramGearCount({"0", "16,4", "25", "34", "40", "50"}), 0);
    EXPECT_EQ(DiagramGearCount({"9,6", "0,0", "0", "34", "40", "50"}), 2);   // only "0" itself ends the gears
}

TEST_F(DiagramTest, SecondComputationGivesTheSameResult)
{
    DiagramInput in = WorkedExample();
    in.max = true;
    ComputeDiagram(in, view, diagram);
    DiagramView again = view;
    ComputeDiagram(in, again, diagram);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(again.series[s], view.series[s]) << s;
    EXPECT_EQ(again.res, view.res);
    EXPECT_EQ(again.pas, view.pas);
}

TEST_F(DiagramTest, PowerUnitsGiveTheSameCurves)
{
    DiagramInput kw = WorkedExample();
    DiagramInput cv = kw;
    DiagramInput nm = kw;
    cv.unit = DiagramPowerUnit::Cv;
    nm.unit = DiagramPowerUnit::Nm;
    for (int i = 0; i < kw.pow.size(); ++i) {
        const double p = kw.pow[i].toDouble();
        cv.pow[i] = vcl::FloatToStr(p * 1.36);
        nm.pow[i] = vcl::FloatToStr(p * 1.36 * 7021 / kw.reg[i].toDouble());   // torque in Nm
    }
    DiagramView a, b, c;
    ComputeDiagram(kw, a, diagram);
    ComputeDiagram(cv, b, diagram);
    ComputeDiagram(nm, c, diagram);
    for (size_t i = 0; i < a.series[0].size(); ++i) {
        EXPECT_NEAR(b.series[0][i].y(), a.series[0][i].y(), 1e-4);
        EXPECT_NEAR(c.series[0][i].y(), a.series[0][i].y(), 1e-4);
    }
}

TEST_F(DiagramTest, NoRollingResistanceWhenTheBoxIsUnticked)
{
    DiagramInput in = WorkedExample();
    in.rolling = false;
    ComputeDiagram(in, view, diagram);
    EXPECT_NEAR(diagram.DiagramAccelTable[5][0], 4.4598 + 0.147, 1e-4);
}

TEST_F(DiagramTest, TopGearStillAcceleratingAtTheLastRowGivesVmaxThere)
{
    DiagramInput in = WorkedExample();
    in.gearTexts = QStringList{"8", "0", "0", "0", "0", "0"};
    ComputeDiagram(in, view, diagram);
    EXPECT_EQ(view.pas, QStringList{"Vmax : 48km/h (6000rpm)"});
}

// "Opti" with a Vmax of 200 km/h and a lowest speed of 31 km/h: points from 32 to 198 km/h by 2.
TEST_F(DiagramTest, OptiCurveBetweenItsLowestSpeedAndVmax)
{
    DiagramInput in;
    in.reg = QStringList{"1000", "5000"};
    in.pow = QStringList{"1", "1"};
    in.gearTexts = QStringList{"40", "0", "0", "0", "0", "0"};   // 40 and 200 km/h, still accelerating
    in.unit = DiagramPowerUnit::KW;
    in.c = Constants();
    in.optiMinText = "31";
    ComputeDiagram(in, view, diagram);
    ASSERT_NEAR(view.vmax, 200.0, 1e-3);
    const DiagramPoints& o = view.series[6];
    ASSERT_EQ(o.size(), 84u);
    EXPECT_NEAR(o.front().x(), 32.0, 1e-3);
    EXPECT_NEAR(o.back().x(), 198.0, 1e-3);
    // Highest wheel power 900 W at every speed.
    const double v = 100 / 3.6;
    EXPECT_NEAR(o[34].x(), 100.0, 1e-3);
    EXPECT_NEAR(o[34].y(), 900.0 / 1000 / v - 1.2 * 0.6 * v * v * 0.5 / 1000 - 0.147, 1e-4);

    in.optiMinText = "abc";   // not an integer: 36 km/h
    ComputeDiagram(in, view, diagram);
    EXPECT_NEAR(view.series[6].front().x(), 36.0, 1e-3);
    in.optiMinText = "0";     // speed 0 gives no point
    ComputeDiagram(in, view, diagram);
    EXPECT_EQ(view.series[6].size(), 99u);
    in.opti = false;
    ComputeDiagram(in, view, diagram);
    EXPECT_TRUE(view.series[6].empty());
}

// An error met on a line of the data names the line, counted from 1 as the
// memos and the value file number it; an engine speed of zero or below is
// refused there like a bad number. Gear 3, computed first, keeps the rows
// before the line.
struct LineErrorCase {
    const char* name;
    int row;
    const char* reg;   // the row's engine speed, or nullptr to keep it
    const char* pow;   // the row's value, or nullptr to keep it
    const char* message;
    enum { Refusal, Conversion, Arithmetic } kind;
};

class DiagramLineError : public DiagramTest, public ::testing::WithParamInterface<LineErrorCase> {};

TEST_P(DiagramLineError, NamesTheLine)
{
    const LineErrorCase& c = GetParam();
    DiagramInput in = WorkedExample();
    if (c.reg) in.reg[c.row] = QString::fromUtf8(c.reg);
    if (c.pow) in.pow[c.row] = QString::fromUtf8(c.pow);
    vcl::ClearFpuFlags();
    try {
        ComputeDiagram(in, view, diagram);
        FAIL() << "line " << c.row + 1 << " was taken";
    } catch (const vcl::Exception& e) {
        const QString expected = QString::fromUtf8(c.message);
        if (c.kind == LineErrorCase::Arithmetic) {
            EXPECT_TRUE(e.Message().startsWith(expected)) << e.what();
            EXPECT_NE(dynamic_cast<const vcl::EMathError*>(&e), nullptr) << e.what();
        } else {
            EXPECT_EQ(e.Message(), expected);
            EXPECT_EQ(dynamic_cast<const vcl::EConvertError*>(&e) != nullptr, c.kind == LineErrorCase::Conversion) << e.what();
        }
    }
    EXPECT_EQ(view.series[2].size(), static_cast<size_t>(c.row));
    EXPECT_TRUE(view.pas.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DiagramLineError, ::testing::Values(
    LineErrorCase{"zeroSpeed", 0, "0", nullptr, "ligne 1 : régime nul ou négatif", LineErrorCase::Refusal},
    LineErrorCase{"negativeSpeed", 4, "-3000", nullptr, "ligne 5 : régime nul ou négatif", LineErrorCase::Refusal},
    LineErrorCase{"smallNegativeSpeed", 10, "-0,5", nullptr, "ligne 11 : régime nul ou négatif", LineErrorCase::Refusal},
    LineErrorCase{"negativeZero", 2, "-0", nullptr, "ligne 3 : régime nul ou négatif", LineErrorCase::Refusal},
    LineErrorCase{"badValue", 3, nullptr, "abc", "ligne 4 : 'abc' n'est pas une valeur en virgule flottante correcte",
                  LineErrorCase::Conversion},
    LineErrorCase{"emptyValue", 6, nullptr, "", "ligne 7 : '' n'est pas une valeur en virgule flottante correcte",
                  LineErrorCase::Conversion},
    LineErrorCase{"decimalPoint", 2, "2000.5", nullptr, "ligne 3 : '2000.5' n'est pas une valeur en virgule flottante correcte",
                  LineErrorCase::Conversion},
    LineErrorCase{"hugeSpeed", 1, "1E4000", nullptr, "ligne 2 : ", LineErrorCase::Arithmetic},
    LineErrorCase{"hugeValue", 5, nullptr, "1E4000", "ligne 6 : ", LineErrorCase::Arithmetic}),
    [](const ::testing::TestParamInfo<LineErrorCase>& info) { return std::string(info.param.name); });

TEST_F(DiagramTest, NegativeEngineSpeedsGiveNoResult)
{
    // Speeds read with their sign gave shift speeds and a top speed below zero.
    DiagramInput in = WorkedExample();
    for (QString& r : in.reg) r.prepend(QLatin1Char('-'));
    try {
        ComputeDiagram(in, view, diagram);
        FAIL() << "negative speeds were taken";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("ligne 1 : régime nul ou négatif"));
    }
    EXPECT_TRUE(view.pas.isEmpty());
    EXPECT_TRUE(view.res.isEmpty());
    EXPECT_FALSE(view.vmaxWritten);
}

TEST_F(DiagramTest, NoGearOrNoDataEmptiesEverythingAndWritesNoVmax)
{
    DiagramInput in = WorkedExample();
    in.max = true;
    ComputeDiagram(in, view, diagram);
    ASSERT_FALSE(view.series[6].empty());
    const float speed = diagram.DiagramSpeedTable[3][0];

    for (int variant = 0; variant < 2; ++variant) {
        DiagramView v = view;
        v.vmaxWritten = false;
        DiagramInput none = in;
        if (variant == 0) none.gearTexts[0] = "0";
        else none.reg.clear(), none.pow.clear();
        ComputeDiagram(none, v, diagram);
        for (const DiagramPoints& s : v.series) EXPECT_TRUE(s.empty()) << variant;
        EXPECT_TRUE(v.res.isEmpty());
        EXPECT_TRUE(v.pas.isEmpty());
        EXPECT_FALSE(v.vmaxWritten);
        EXPECT_EQ(diagram.DiagramSpeedTable[3][0], speed);
    }
}

TEST_F(DiagramTest, MoreRowsThanTheTablesHoldAreRefused)
{
    DiagramInput in = WorkedExample();
    ComputeDiagram(in, view, diagram);
    const DiagramView before = view;
    for (int i = in.reg.size(); i <= DiagramRows; ++i) {
        in.reg << "6000";
        in.pow << "10";
    }
    ASSERT_EQ(in.reg.size(), DiagramRows + 1);
    EXPECT_THROW(ComputeDiagram(in, view, diagram), vcl::Exception);
    EXPECT_EQ(view.pas, before.pas);
    EXPECT_EQ(view.series[0], before.series[0]);

    in.reg.removeLast();   // exactly as many rows as the tables hold
    in.pow.removeLast();
    EXPECT_NO_THROW(ComputeDiagram(in, view, diagram));
}

TEST_F(DiagramTest, BadNumberStopsWithWhatWasComputedKept)
{
    DiagramInput in = WorkedExample();
    ComputeDiagram(in, view, diagram);
    const DiagramPoints gear1 = view.series[0];
    in.pow[4] = "abc";
    in.gearTexts = QStringList{"9", "15", "41", "0", "0", "0"};
    EXPECT_THROW(ComputeDiagram(in, view, diagram), vcl::EConvertError);
    // Gear 3, computed first, holds its first four rows; gear 1 was never reached.
    EXPECT_EQ(view.series[2].size(), 4u);
    EXPECT_EQ(view.series[0], gear1);
    EXPECT_EQ(view.pas.size(), 3);

    in = WorkedExample();
    in.pow.removeLast();   // a missing value reads as an empty text
    EXPECT_THROW(ComputeDiagram(in, view, diagram), vcl::EConvertError);
    in = WorkedExample();
    in.gearTexts[1] = "x";
    EXPECT_THROW(ComputeDiagram(in, view, diagram), vcl::EConvertError);
}

TEST_F(DiagramTest, ZeroMassRaisesTheFloatingPointError)
{
    DiagramInput in = WorkedExample();
    in.c.m = 0;
    EXPECT_THROW(ComputeDiagram(in, view, diagram), vcl::EMathError);
    // The vehicle's fault, not a line's: the message names no line.
    try {
        ComputeDiagram(in, view, diagram);
    } catch (const vcl::Exception& e) {
        EXPECT_FALSE(e.Message().startsWith(QStringLiteral("ligne"))) << e.what();
    }
    // Nor does a bad gear speed.
    in = WorkedExample();
    in.gearTexts[1] = "x";
    try {
        ComputeDiagram(in, view, diagram);
        FAIL() << "a bad gear speed was taken";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x' n'est pas une valeur en virgule flottante correcte"));
    }
}

TEST_F(DiagramTest, FindSpeedRowReturnsTheRowAfter)
{
    for (int i = 0; i < 10; ++i) diagram.DiagramSpeedTable[i][1] = static_cast<float>(i + 1);
    EXPECT_EQ(FindSpeedRow(diagram, 0.5f, 1), -1);
    EXPECT_EQ(FindSpeedRow(diagram, 1.0f, 1), -1);
    EXPECT_EQ(FindSpeedRow(diagram, 1.5f, 1), 2);
    EXPECT_EQ(FindSpeedRow(diagram, 3.0f, 1), 3);
    EXPECT_EQ(FindSpeedRow(diagram, 10.0f, 1), 10);
    EXPECT_EQ(FindSpeedRow(diagram, 11.0f, 1), DiagramRows);
}

TEST_F(DiagramTest, SpeedRowFinderAgreesWithTheScan)
{
    // Columns in any order, stale rows included.
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 5000) / 100.0f;
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < DiagramRows; ++i) diagram.DiagramSpeedTable[i][2] = round == 0 ? i * 0.05f : next();
        const SpeedRowFinder finder(diagram, 2);
        for (float v : {-1.0f, 0.0f, 0.03f, 7.5f, 25.0f, 49.99f, 51.15f, 60.0f})
            EXPECT_EQ(finder.Find(v), FindSpeedRow(diagram, v, 2)) << round << " " << v;
        for (int k = 0; k < 200; ++k) {
            const float v = next();
            EXPECT_EQ(finder.Find(v), FindSpeedRow(diagram, v, 2)) << round << " " << v;
        }
    }
}

// --- overtaking time ----------------------------------------------------------

// Constant torque, no drag, no rolling, no losses: 10 kW per 1000 rpm in a gear
// of 30 km/h at 1000 rpm gives 10000 W / 1000 kg / (rpm * 30/3.6/1000 m/s)
// = 1.2 m/s² at every speed. From 80 to 120 km/h: 40 km/h at 1.2 x 3.6 = 4.32
// km/h/s, 9.26 s; the 926th step of 0.01 s crosses 120 km/h: "9,2s".
DiagramInput ConstantAcceleration()
{
    DiagramInput in;
    for (int r = 1000; r <= 6000; r += 100) {
        in.reg << QString::number(r);
        in.pow << vcl::FloatToStr(r * 0.01);
    }
    in.gearTexts = QStringList{"10", "20", "30", "0", "0", "0"};
    in.unit = DiagramPowerUnit::KW;
    in.c = Constants();
    in.c.rho = 0;
    in.c.LossFraction = 0;
    in.rolling = false;
    return in;
}

TEST_F(DiagramTest, OvertakingTimeOnAConstantAcceleration)
{
    const DiagramInput in = ConstantAcceleration();
    OvertakingSetup setup;
    ASSERT_EQ(CheckOvertaking("80", "120", "3", in.gearTexts, in.reg, setup), OvertakingCheck::Ok);
    ComputeDiagram(in, view, diagram);
    EXPECT_NEAR(diagram.DiagramAccelTable[10][2], 1.2, 1e-5);
    const double t = OvertakingTime(diagram, setup, in.reg, in.gearTexts);
    EXPECT_NEAR(t, 9.26, 1e-9);
    EXPECT_EQ(OvertakingCaption(t), "9,2s");
}

TEST_F(DiagramTest, OvertakingFollowsTheEngineSpeedRow)
{
    // Acceleration falling as the engine speed rises takes longer than the first row's throughout.
    DiagramInput in = ConstantAcceleration();
    for (int i = 0; i < in.pow.size(); ++i) in.pow[i] = vcl::FloatToStr((1000 + 100 * i) * 0.01 * (1.0 - i * 0.01));
    OvertakingSetup setup;
    ASSERT_EQ(CheckOvertaking("40", "120", "3", in.gearTexts, in.reg, setup), OvertakingCheck::Ok);
    ComputeDiagram(in, view, diagram);
    const double t = OvertakingTime(diagram, setup, in.reg, in.gearTexts);
    const double firstRowOnly = 80 / 3.6 / diagram.DiagramAccelTable[3][2];   // 40 km/h is row 3 (1333 rpm)
    EXPECT_GT(t, firstRowOnly + 0.5);
}

TEST_F(DiagramTest, OvertakingNotReachedStopsAtSixtySeconds)
{
    DiagramInput in = ConstantAcceleration();
    for (int i = 40; i < in.pow.size(); ++i) in.pow[i] = "0";   // no power above 5000 rpm (150 km/h)
    OvertakingSetup setup;
    ASSERT_EQ(CheckOvertaking("80", "170", "3", in.gearTexts, in.reg, setup), OvertakingCheck::Ok);
    ComputeDiagram(in, view, diagram);
    EXPECT_EQ(OvertakingCaption(OvertakingTime(diagram, setup, in.reg, in.gearTexts)), "60s");
}

struct CheckCase {
    const char* start;
    const char* target;
    const char* gear;
    OvertakingCheck expected;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.start << " to " << c.target << " in " << c.gear; }

class OvertakingChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(OvertakingChecks, RefusesBadGearsAndSpeeds)
{
    const CheckCase& c = GetParam();
    const DiagramInput in = ConstantAcceleration();   // gear 3 covers 30 to 180 km/h
    OvertakingSetup setup;
    EXPECT_EQ(CheckOvertaking(c.start, c.target, c.gear, in.gearTexts, in.reg, setup), c.expected)
        << c.start << " " << c.target << " " << c.gear;
}

INSTANTIATE_TEST_SUITE_P(Cases, OvertakingChecks,
                         ::testing::Values(CheckCase{"80", "120", "3", OvertakingCheck::Ok},
                                           CheckCase{"31", "179", "3", OvertakingCheck::Ok},
                                           CheckCase{"80", "120", "0", OvertakingCheck::BadGear},
                                           CheckCase{"80", "120", "4", OvertakingCheck::BadGear},   // gear 4 is "0"
                                           CheckCase{"80", "120", "x", OvertakingCheck::BadGear},
                                           CheckCase{"80", "80", "3", OvertakingCheck::BadSpeeds},
                                           CheckCase{"120", "80", "3", OvertakingCheck::BadSpeeds},
                                           CheckCase{"29", "120", "3", OvertakingCheck::BadSpeeds},
                                           CheckCase{"80", "181", "3", OvertakingCheck::BadSpeeds},
                                           CheckCase{"80", "abc", "3", OvertakingCheck::BadSpeeds},  // reads 1000
                                           CheckCase{"abc", "120", "3", OvertakingCheck::BadSpeeds}  // reads 0
                                           ));

TEST(Overtaking, DecimalEngineSpeedAtTheEndsIsAConversionError)
{
    OvertakingSetup setup;
    const QStringList gears{"10", "20", "30", "0", "0", "0"};
    EXPECT_THROW(CheckOvertaking("80", "120", "3", gears, {"1000,5", "6000"}, setup), vcl::EConvertError);
    EXPECT_THROW(CheckOvertaking("80", "120", "3", gears, {}, setup), vcl::EConvertError);
    // The message names the line; with no line at all there is none to name.
    const struct {
        QStringList reg;
        const char* message;
    } cases[] = {
        {{"1000,5", "2000", "6000"}, "ligne 1 : '1000,5' n'est pas une valeur entière correcte"},
        {{"1000", "2000", "6000,5"}, "ligne 3 : '6000,5' n'est pas une valeur entière correcte"},
        {{}, "'' n'est pas une valeur entière correcte"},
    };
    for (const auto& c : cases) {
        try {
            CheckOvertaking("80", "120", "3", gears, c.reg, setup);
            ADD_FAILURE() << c.message;
        } catch (const vcl::EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

} // namespace
