// The dashboard without widgets: decoding of every item, request rotation,
// power estimates, captions, trace and log texts, log file numbering.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics/dashboard.h"
#include "support/temp_folder.h"

namespace {

struct DecodeCase {
    const char* reply;
    int item;            // -1: nothing decoded
    const char* text;    // value text of the decoded single-precision value
};

class DashboardDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DashboardDecoding, ReplyGivesItemAndValue)
{
    const DecodeCase& c = GetParam();
    const QByteArray reply(c.reply);
    const int item = DashboardItemOf(reply);
    ASSERT_EQ(item, c.item);
    if (item < 0) return;
    const float v = DashboardRow(item).Decode(reply);
    EXPECT_EQ(vcl::FloatToStr(v), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    EveryItem, DashboardDecoding,
    ::testing::Values(
        // Load: real division, single-precision digits shown.
        DecodeCase{"410480", 0, "50,1960792541504"}, DecodeCase{"4104ff", 0, "100"}, DecodeCase{"410400", 0, "0"},
        // Coolant: A - 40; 39 gives -1.
        DecodeCase{"410527", 1, "-1"}, DecodeCase{"4105c8", 1, "160"},
        // Short-term trim: steps of 0.78125 from -100.
        DecodeCase{"410600", 2, "-100"}, DecodeCase{"410680", 2, "0"}, DecodeCase{"4106c0", 2, "50"},
        DecodeCase{"41067e", 2, "-1,5625"}, DecodeCase{"4106ff", 2, "99,21875"},
        // Long-term trims and the other bank: H unscaled, one or two bytes.
        DecodeCase{"41078a", 3, "138"}, DecodeCase{"41078a80", 3, "35456"}, DecodeCase{"410801", 4, "1"},
        DecodeCase{"4109ffff", 5, "65535"},
        // Rail pressure A x 3, manifold pressure A.
        DecodeCase{"410a10", 6, "48"}, DecodeCase{"410b65", 7, "101"},
        // Engine speed H div 4, two bytes or one.
        DecodeCase{"410c1af8", 8, "1726"}, DecodeCase{"410c1af9", 8, "1726"}, DecodeCase{"410c1a", 8, "6"},
        DecodeCase{"410d32", 9, "50"},
        // Advance (A - 128) div 2, truncated toward zero.
        DecodeCase{"410e7d", 10, "-1"}, DecodeCase{"410e7e", 10, "-1"}, DecodeCase{"410e00", 10, "-64"},
        DecodeCase{"410eff", 10, "63"},
        DecodeCase{"410f50", 11, "40"},
        // Air flow H x 0.01 in single precision.
        DecodeCase{"411004d2", 12, "12,3400001525879"}, DecodeCase{"411064", 12, "1"},
        DecodeCase{"411180", 13, "50,1960792541504"}, DecodeCase{"412cff", 14, "100"}, DecodeCase{"412f00", 15, "0"},
        // Nothing to decode.
        DecodeCase{"nodata", -1, ""}, DecodeCase{"?", -1, ""}, DecodeCase{"410300", -1, ""},
        DecodeCase{"", -1, ""}, DecodeCase{"4212", -1, ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
        std::string name = "r" + std::to_string(info.index) + "_";
        for (const char* c = info.param.reply; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(DashboardDecoding, MissingOrBadDataRaisesTheConversionError)
{
    for (const char* reply : {"410c", "410czz", "4104", "4110g1"}) {
        const int item = DashboardItemOf(reply);
        ASSERT_GE(item, 0) << reply;
        EXPECT_THROW(DashboardRow(item).Decode(reply), vcl::EConvertError) << reply;
    }
}

TEST(DashboardTable, CodesPrefixesAndLabelsMatch)
{
    for (int i = 0; i < DashboardItemCount; ++i) {
        const QString code = QString::fromLatin1(DashboardRow(i).Code);
        EXPECT_EQ(QByteArray(DashboardRow(i).Prefix), ("41" + code.mid(2)).toLower().toLatin1()) << i;
        // The link's own steps read the same rows.
        EXPECT_EQ(&DashboardRow(i), mode01::Find(DashboardRow(i).Code)) << i;
    }
    EXPECT_EQ(&DashboardRow(ItemManifold), &mode01::ManifoldPressure());
    EXPECT_EQ(&DashboardRow(ItemRpm), &mode01::EngineSpeed());
    EXPECT_EQ(&DashboardRow(ItemSpeed), &mode01::RoadSpeed());
    EXPECT_EQ(DashboardRow(8).LabelText(), QStringLiteral("Régime (tr/mn)"));
    EXPECT_EQ(DashboardRow(10).LabelText(), QStringLiteral("Avance à l'allumage (°)"));
}

TEST(DashboardTable, OneRowPerItemWithTheEstimatesNamed)
{
    ASSERT_EQ(DashboardItemCount, 16);
    // The items with a role of their own sit at the rows of their codes.
    EXPECT_STREQ(DashboardRow(ItemLoad).Code, "0104");
    EXPECT_STREQ(DashboardRow(ItemShortTrim).Code, "0106");
    EXPECT_STREQ(DashboardRow(ItemManifold).Code, "010B");
    EXPECT_STREQ(DashboardRow(ItemRpm).Code, "010C");
    EXPECT_STREQ(DashboardRow(ItemSpeed).Code, "010D");
    EXPECT_STREQ(DashboardRow(ItemIntakeTemp).Code, "010F");
    EXPECT_STREQ(DashboardRow(ItemAirFlow).Code, "0110");
    EXPECT_STREQ(DashboardRow(ItemThrottle).Code, "0111");
    // Items 14 and 15 show the estimates; every other item is polled.
    EXPECT_EQ(ItemPowerEstimate, 14);
    EXPECT_EQ(ItemTorqueEstimate, 15);
    for (int i = 0; i < DashboardItemCount; ++i) EXPECT_EQ(DashboardPolled(i), i < 14) << i;
    EXPECT_THROW(DashboardRow(DashboardItemCount), std::out_of_range);
    EXPECT_THROW(DashboardRow(-1), std::out_of_range);
}

TEST(DashboardRecord, StartStateComesFromTheTable)
{
    DashboardData d;
    d.PidValues.fill(7);
    d.LastRequestedPid = 5;
    d.DiagLogHandle = 3;
    d.Reset();
    const char* const codes[] = {"0104", "0105", "0106", "0107", "0108", "0109", "010A", "010B",
                                 "010C", "010D", "010E", "010F", "0110", "0111", "012C", "012F"};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(d.PidCodes[i], QString::fromLatin1(codes[i])) << i;
        EXPECT_EQ(d.PidLabels[i], DashboardRow(static_cast<int>(i)).LabelText()) << i;
        EXPECT_EQ(d.PidValues[i], 0.0f) << i;
    }
    EXPECT_EQ(d.PidLabels[14], QStringLiteral("Commande EGR (%)"));
    EXPECT_EQ(d.PidLabels[15], QStringLiteral("Niveau d'essence (%)"));
    EXPECT_EQ(d.LastRequestedPid, -1);
    EXPECT_EQ(d.DiagLogHandle, -1);
    d.Clear();
    EXPECT_TRUE(d.PidCodes[0].isEmpty());
    EXPECT_TRUE(d.PidLabels[15].isEmpty());
}

TEST(DashboardRecord, RepliesDecodeIntoTheirSlotOnly)
{
    DashboardData d;
    d.Reset();
    EXPECT_EQ(DecodeDashboardReply(d, "410c1af8"), ItemRpm);
    EXPECT_EQ(d.PidValues[ItemRpm], 1726.0f);
    // An estimate's own code is still decoded into its slot.
    EXPECT_EQ(DecodeDashboardReply(d, "412cff"), ItemPowerEstimate);
    EXPECT_EQ(d.PidValues[ItemPowerEstimate], 100.0f);
    // Nothing decoded, or bad data: every slot keeps its value.
    const auto before = d.PidValues;
    EXPECT_EQ(DecodeDashboardReply(d, "nodata"), -1);
    EXPECT_THROW(DecodeDashboardReply(d, "410czz"), vcl::EConvertError);
    EXPECT_EQ(d.PidValues, before);
}

TEST(DashboardRecord, NextRequestIsTheCodeAsWrittenAndBecomesTheLastRequested)
{
    DashboardData d;
    d.Reset();
    DashboardTicks ticked{};
    ticked[3] = ticked[8] = true;
    EXPECT_EQ(TakeNextDashboardRequest(d, ticked), QByteArray("0107\r"));
    EXPECT_EQ(d.LastRequestedPid, 3);
    EXPECT_EQ(TakeNextDashboardRequest(d, ticked), QByteArray("010C\r"));
    EXPECT_EQ(d.LastRequestedPid, 8);
    EXPECT_EQ(TakeNextDashboardRequest(d, ticked), QByteArray("0107\r"));
    // Only estimates ticked: nothing to send, the last request stays.
    DashboardTicks estimates{};
    estimates[ItemPowerEstimate] = estimates[ItemTorqueEstimate] = true;
    EXPECT_TRUE(TakeNextDashboardRequest(d, estimates).isEmpty());
    EXPECT_EQ(d.LastRequestedPid, 3);
}

TEST(DashboardRecord, EstimatesReadTheEngineSpeedAndLoadSlots)
{
    DashboardData d;
    d.Reset();
    std::array<RunRecord, RunTableSize> table{};
    table[0] = RunRecord{0, 2900, 0, 0, 0};
    table[1] = RunRecord{0, 3000, 0, 800, 0};
    table[2] = RunRecord{0, 3100, 0, 0, 0};
    d.PidValues[ItemRpm] = 3000;
    d.PidValues[ItemLoad] = 50;
    // 80 cv at 3000 rpm, half load, R 5000.
    const DashboardEstimates e = ComputeEstimates(d, table, 5000);
    ASSERT_TRUE(e.powerValid);
    EXPECT_NEAR(static_cast<double>(e.power), 80 * 0.5 * 5000 / 3000.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(e.torque), 80 * 0.5 * 7000 / 3000.0 * 5000 / 3000.0, 1e-12);
}

std::array<bool, DashboardItemCount> Ticked(std::initializer_list<int> items)
{
    std::array<bool, DashboardItemCount> t{};
    for (int i : items) t[static_cast<size_t>(i)] = true;
    return t;
}

TEST(DashboardRotation, NextTickedItemWrappingRound)
{
    // Items 3 and 8 alternate.
    const auto t = Ticked({3, 8});
    EXPECT_EQ(NextDashboardRequest(8, t), 3);
    EXPECT_EQ(NextDashboardRequest(3, t), 8);
    EXPECT_EQ(NextDashboardRequest(-1, t), 3);
    EXPECT_EQ(NextDashboardRequest(13, t), 3);
    // A single item is asked again and again.
    EXPECT_EQ(NextDashboardRequest(9, Ticked({9})), 9);
    EXPECT_EQ(NextDashboardRequest(-1, Ticked({9})), 9);
    // Estimates are never requested; nothing ticked asks nothing.
    EXPECT_EQ(NextDashboardRequest(-1, Ticked({14, 15})), -1);
    EXPECT_EQ(NextDashboardRequest(5, Ticked({})), -1);
    // From the last requested item onward, then from the start.
    EXPECT_EQ(NextDashboardRequest(5, Ticked({0, 5, 13})), 13);
    EXPECT_EQ(NextDashboardRequest(13, Ticked({0, 5, 13})), 0);
}

TEST(DashboardEstimates, PowerOfTheRunTableAndBothEstimates)
{
    std::array<RunRecord, RunTableSize> table{};
    // Records 0..3 of a short run; the rest keep an older, longer run.
    const float rpm[] = {2000, 2500, 3000, 3500};
    for (size_t i = 0; i < 4; ++i) table[i] = RunRecord{0, rpm[i], 0, 500.0f + 100 * i, 0};
    for (size_t i = 4; i < RunTableSize; ++i) table[i] = RunRecord{0, 0, 0, 0, 0};
    EXPECT_EQ(RunPowerAtRpm(2500, table), 600 * 0.1L);   // record 1: 2000 <= x <= 3000
    EXPECT_EQ(RunPowerAtRpm(3000, table), 600 * 0.1L);   // record 1 is the first bracket
    EXPECT_EQ(RunPowerAtRpm(3200, table), 700 * 0.1L);
    EXPECT_EQ(RunPowerAtRpm(1000, table), 0);            // no bracket
    table[600] = RunRecord{0, 4000, 0, 0, 0};
    table[601] = RunRecord{0, 0, 0, 1234, 0};
    table[602] = RunRecord{0, 6000, 0, 0, 0};
    EXPECT_EQ(RunPowerAtRpm(5000, table), 1234 * 0.1L);  // beyond the short run

    // n 3000, load 50 %, P 80 cv, R 5000: m = n.
    DashboardEstimates e = ComputeEstimates(3000, 50, 80, 5000);
    ASSERT_TRUE(e.powerValid);
    ASSERT_TRUE(e.torqueValid);
    EXPECT_NEAR(static_cast<double>(e.power), 80 * 0.5 * 5000 / 3000.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(e.torque), 80 * 0.5 * 7000 / 3000.0 * 5000 / 3000.0, 1e-12);
    // R below n: m = R, so R / m is 1.
    e = ComputeEstimates(6000, 50, 80, 5000);
    EXPECT_NEAR(static_cast<double>(e.power), 40, 1e-12);
    // Engine stopped, or R of 0: no value, no error.
    e = ComputeEstimates(0, 50, 0, 5000);
    EXPECT_FALSE(e.powerValid);
    EXPECT_FALSE(e.torqueValid);
    e = ComputeEstimates(3000, 50, 80, 0);
    EXPECT_FALSE(e.powerValid);
    EXPECT_FALSE(e.torqueValid);
}

TEST(DashboardTexts, CaptionsTraceAndLogLines)
{
    EXPECT_EQ(DashboardCaption(QStringLiteral("Régime (tr/mn)"), 1726), QStringLiteral("Régime (tr/mn) : 1726"));
    EXPECT_EQ(DashboardCaption(QStringLiteral("T° liq. refr.(°C)"), -1), QStringLiteral("T° liq. refr.(°C) : N/A"));
    EXPECT_EQ(EstimateCaption(QStringLiteral("Commande EGR (%)"), false, 0), QStringLiteral("Commande EGR (%) : N/A"));
    EXPECT_EQ(EstimateCaption(QStringLiteral("Commande EGR (%)"), true, 12.5L), QStringLiteral("Commande EGR (%) : 12,5"));
    EXPECT_EQ(DiagTraceLine(QStringLiteral("010C"), 46000.5, 1726), QStringLiteral("010C>46000,5<1726"));
    EXPECT_EQ(DiagLogLine(46000.5, QStringLiteral("010C"), QStringLiteral("1726")), QByteArray("46000,5<010C>1726\r\n"));
}

TEST(DiagLogFile, NumberingTakesTheFirstFreeName)
{
    TempProgramFolder folder;
    const QString dir = folder.Path(QString());
    EXPECT_EQ(NextDiagLogName(dir), dir + QStringLiteral("logdiag1.log"));
    folder.Write(QStringLiteral("logdiag2.log"), "x");
    EXPECT_EQ(NextDiagLogName(dir), dir + QStringLiteral("logdiag1.log"));
    folder.Write(QStringLiteral("logdiag1.log"), "x");
    EXPECT_EQ(NextDiagLogName(dir), dir + QStringLiteral("logdiag3.log"));
}

// A name held by anything but a file is not free either: a FIFO would block
// the opening, a link to nowhere would lead elsewhere.
TEST(DiagLogFile, NumberingSkipsWhateverHoldsAName)
{
    TempProgramFolder folder;
    const QString dir = folder.Path(QString());
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.Path(QStringLiteral("logdiag1.log"))).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(folder.Path(QStringLiteral("logdiag2.log"))));
    ASSERT_EQ(::symlink("ailleurs/absent.log", QFile::encodeName(folder.Path(QStringLiteral("logdiag3.log"))).constData()), 0);
    const QString path = NextDiagLogName(dir);
    EXPECT_EQ(path, dir + QStringLiteral("logdiag4.log"));
    const int h = OpenDiagLog(path);
    EXPECT_GE(h, 0);
    CloseDiagLog(h);
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("ailleurs/absent.log"))));
}

TEST(DiagLogFile, LinesReachTheFileAtOnceAndAnExistingFileIsNeverReused)
{
    TempProgramFolder folder;
    const QString path = folder.Path(QStringLiteral("logdiag1.log"));
    const int h = OpenDiagLog(path);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(WriteDiagLog(h, "a\r\n"));
    // Already on disk, before any close.
    EXPECT_EQ(folder.Read(QStringLiteral("logdiag1.log")), QByteArray("a\r\n"));
    CloseDiagLog(h);
    EXPECT_EQ(OpenDiagLog(path), -1);
    EXPECT_FALSE(WriteDiagLog(-1, "b\r\n"));
}

TEST(DiagLogFile, AFullDiskIsReportedAsAFailedWrite)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    const int h = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(WriteDiagLog(h, "46000,5<010C>1726\r\n"));
    CloseDiagLog(h);
}

} // namespace
