// The run loader, and what a run lacks for a fit.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "curves/curve_add.h"
#include "curves/run_loader.h"
#include "curves/curve_data.h"

namespace {

struct SampleProblemCase {
    int samples, wanted;
    const char* message;   // empty: accepted
};

TEST(FitSampleProblem, TellsWhatTheRunLacks)
{
    const SampleProblemCase cases[] = {
        {19, 20, "Pas assez de points dans l'acquisition : 19 pour un lissage de 20. "
                 "Veuillez réduire le lissage ou choisir une acquisition plus longue."},
        {1, 2, "Pas assez de points dans l'acquisition : 1 pour un lissage de 2. "
               "Veuillez réduire le lissage ou choisir une acquisition plus longue."},
        // Without a sample no lissage is small enough.
        {0, 0, "Pas assez de points dans l'acquisition : 0 pour un lissage de 0. Une courbe demande au moins un "
               "point, soit une acquisition d'au moins 3 lignes : veuillez choisir une acquisition plus longue."},
        {0, 12, "Pas assez de points dans l'acquisition : 0 pour un lissage de 12. Une courbe demande au moins un "
                "point, soit une acquisition d'au moins 3 lignes : veuillez choisir une acquisition plus longue."},
        {1, 0, ""},
        {1, 1, ""},
        {512, 20, ""},
    };
    for (const SampleProblemCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " / " + std::to_string(c.wanted));
        EXPECT_EQ(FitSampleProblem(c.samples, c.wanted), QString::fromUtf8(c.message));
    }
}

// --- the run loader ------------------------------------------------------------

struct LoadCase {
    const char* name;
    QStringList lines;
    std::vector<RunRecord> expected;   // Time, Rpm, RpmRate of the first records
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class RunLoader : public ::testing::TestWithParam<LoadCase> {
protected:
    RunTableArray table{};
};

TEST_P(RunLoader, LoadsTimesSpeedsAndRates)
{
    const LoadCase& c = GetParam();
    for (int i = 0; i < 8; ++i) table[i] = RunRecord{9.f, 999.f, 7.f, 1.f, 1.f};
    LoadRunRecords(c.lines, table);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(table[i].Time, c.expected[i].Time);
        EXPECT_FLOAT_EQ(table[i].Rpm, c.expected[i].Rpm);
        EXPECT_FLOAT_EQ(table[i].RpmRate, c.expected[i].RpmRate);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLoader,
    ::testing::Values(
        LoadCase{"OneLine", {"0;1000"}, {{0, 1000, 0, 0, 0}, {9, 999, 7, 0, 0}}},
        LoadCase{"TwoLines", {"0;1000", "0,5;1500"}, {{0, 1000, 0, 0, 0}, {0.5f, 1500, 0, 0, 0}}},
        LoadCase{"ThreeLines", {"0;1000", "0,5;1500", "1;2000"}, {{0, 1000, 0, 0, 0}, {0.5f, 1500, 1000, 0, 0}, {1, 2000, 0, 0, 0}}},
        // Empty lines at the end carry no sample: the records after the run stay.
        LoadCase{"EmptyLinesAtTheEnd",
                 {"0;1000", "0,5;1500", "1;2000", "", ""},
                 {{0, 1000, 0, 0, 0}, {0.5f, 1500, 1000, 0, 0}, {1, 2000, 0, 0, 0}, {9, 999, 7, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunLoaderRecords, AShorterRunLeavesTheLaterRecords)
{
    RunTableArray table{};
    QStringList eight, five;
    for (int i = 0; i < 8; ++i) eight << QStringLiteral("%1;%2").arg(i).arg(2000 + 100 * i);
    for (int i = 0; i < 5; ++i) five << QStringLiteral("%1;%2").arg(i).arg(3000 + 100 * i);
    LoadRunRecords(eight, table);
    LoadRunRecords(five, table);
    EXPECT_EQ(table[4].Rpm, 3400);
    EXPECT_EQ(table[4].RpmRate, 0);
    EXPECT_EQ(table[5].Rpm, 2500);
    EXPECT_EQ(table[6].RpmRate, 100);
    EXPECT_EQ(table[7].Rpm, 2700);
}

// The message an error of the class library carries.
template <class F>
QString MessageOf(F f)
{
    try {
        f();
    } catch (const vcl::Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(RunLoaderRecords, FailuresStopAtTheirLine)
{
    RunTableArray table{};
    EXPECT_THROW(LoadRunRecords({"0;1000", "0,1;1100", "0,2;12;5", "0,3;1300"}, table), vcl::EConvertError);
    EXPECT_EQ(table[1].Rpm, 1100);
    EXPECT_FLOAT_EQ(table[2].Time, 0.2f);  // the time was read before the speed failed
    EXPECT_EQ(table[3].Rpm, 0);
    EXPECT_THROW(LoadRunRecords({";1000"}, table), vcl::EConvertError);
    // Two samples around one at the same time.
    EXPECT_THROW(LoadRunRecords({"0,1;1000", "0,1;1100", "0,1;1200"}, table), vcl::EZeroDivide);
    EXPECT_THROW(LoadRunRecords({"0,1;1000", "0,1;1100", "0,1;1000"}, table), vcl::EMathError);
}

struct BadRunCase {
    const char* name;
    QStringList lines;
    QString message;
};

void PrintTo(const BadRunCase& c, std::ostream* os) { *os << c.name; }

class BadRunText : public ::testing::TestWithParam<BadRunCase> {
protected:
    RunTableArray table{};
};

// Each refusal names the line, counted from 1 in the text as given, before the
// message of the error met there.
TEST_P(BadRunText, IsRefusedNamingItsLine)
{
    const BadRunCase& c = GetParam();
    EXPECT_EQ(MessageOf([&] { LoadRunRecords(c.lines, table); }), c.message);
}

// Lines of a 100 Hz run of the given length, 1000 rpm and rising.
QStringList Run100Hz(int count)
{
    QStringList lines;
    // Written out with the comma here: the cases are built before the test
    // main sets the decimal separator.
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1,%2;%3").arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0')).arg(1000 + 3 * i);
    return lines;
}

QStringList WithLine(QStringList lines, int number, const QString& line)
{
    lines[number - 1] = line;
    return lines;
}

// 1030 lines keep every third from the first. Lines 28 to 34 at the time of
// line 28: kept lines 28, 31 and 34 share a time, and the rate of line 31's
// sample divides by zero.
QStringList StalledClock()
{
    QStringList lines = Run100Hz(1030);
    for (int i = 28; i <= 33; ++i) lines[i] = "0,27;" + vcl::IntToStr(1000 + 3 * i);
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRunText,
    ::testing::Values(
        BadRunCase{"Tabs", {"0\t1000", "0,1\t1100"}, QString::fromUtf8("ligne 1 : pas de « ; » entre le temps et le régime")},
        BadRunCase{"EmptyLineInside", {"0;1000", "", "0,2;1200", ""},
                   QString::fromUtf8("ligne 2 : pas de « ; » entre le temps et le régime")},
        BadRunCase{"NegativeSpeed", {"0;1000", "0,1;1100", "0,2;-5890"}, QString::fromUtf8("ligne 3 : régime nul ou négatif (-5890)")},
        BadRunCase{"ZeroSpeed", {"0;0"}, QString::fromUtf8("ligne 1 : régime nul ou négatif (0)")},
        BadRunCase{"Header", {"Temps;Regime", "0;1000"},
                   "ligne 1 : " + MessageOf([] { vcl::StrToFloat("Temps"); })},
        BadRunCase{"SecondSeparator", {"0;1000", "0,1;1100", "0,2;12;5"},
                   "ligne 3 : " + MessageOf([] { vcl::StrToFloat("12;5"); })},
        BadRunCase{"HugeTime", {"0;1000", "1e60;1100"}, "ligne 2 : " + MessageOf([] { vcl::Single(1e60L); })},
        BadRunCase{"SameTimeAround", {"0,1;1000", "0,1;1100", "0,1;1200"},
                   "ligne 2 : " + MessageOf([] { vcl::FDiv(200, 0); })},
        // A thinned text is read whole: a bad line that is not kept is found too,
        BadRunCase{"DroppedLine", WithLine(Run100Hz(1100), 777, "7,76 3328"),
                   QString::fromUtf8("ligne 777 : pas de « ; » entre le temps et le régime")},
        // and a rate names the line of its sample in the text as given.
        BadRunCase{"RateOfAKeptLine", StalledClock(), "ligne 31 : " + MessageOf([] { vcl::FDiv(18, 0); })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunLoaderRecords, LongTextsKeepEveryKthLineFromTheFirst)
{
    struct Case {
        int lines, step, kept;
    };
    // The step is the smallest that fits: one less keeps more than 514 lines.
    const Case cases[] = {{0, 1, 0},     {3, 1, 3},       {514, 1, 514},   {515, 2, 258},     {1028, 2, 514},
                          {1029, 3, 343}, {2491, 5, 499}, {5140, 10, 514}, {100000, 195, 513}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        RunTableArray table{};
        table[1000].Rpm = 1234;
        const QStringList lines = Run100Hz(c.lines);
        const RunTextLoad load = LoadRunRecords(lines, table);
        EXPECT_EQ(RunThinningStep(c.lines), c.step);
        EXPECT_EQ(load.step, c.step);
        EXPECT_EQ(load.lineCount, c.lines);
        ASSERT_EQ(load.kept.size(), c.kept);
        EXPECT_LE(load.kept.size(), RunTextMaxLines);
        if (c.step > 1) {
            EXPECT_GT((c.lines + c.step - 2) / (c.step - 1), RunTextMaxLines);
        }
        for (int i = 0; i < c.kept; i += 37) {
            EXPECT_EQ(load.kept[i], lines[i * c.step]);
            EXPECT_EQ(table[i].Rpm, 1000 + 3 * i * c.step);
        }
        if (c.kept > 0) {
            EXPECT_EQ(table[c.kept - 1].Rpm, 1000 + 3 * (c.kept - 1) * c.step);
        }
        EXPECT_EQ(table[c.kept].Rpm, 0);
        EXPECT_EQ(table[1000].Rpm, 1234);
        // Rates over the lines kept: 3 rpm every 10 ms.
        if (c.kept >= 3) {
            EXPECT_NEAR(table[1].RpmRate, 300, 1e-3);
        }
    }
    EXPECT_EQ(RunThinningTrace(499, 2491), QString::fromUtf8("Acquisition réduite : 499 lignes gardées sur 2491 (une sur 5)"));
}

TEST(RunLoaderRecords, FileLinesAsTheMemoTakesThem)
{
    EXPECT_EQ(RunTextLines("0;1000\r\n0,1;1100\r\n"), QStringList({"0;1000", "0,1;1100"}));
    EXPECT_EQ(RunTextLines("0;1000\n0,1;1100"), QStringList({"0;1000", "0,1;1100"}));
    EXPECT_EQ(RunTextLines("0;1000\r\n\r\n"), QStringList({"0;1000", ""}));
    EXPECT_EQ(RunTextLines(""), QStringList());
}

} // namespace
