// The gear calibration without widgets: a row's speed at 1000 rpm, and the
// capture's decoding and pairing of replies.
#include <gtest/gtest.h>

#include "platform/sysutils.h"
#include "vehicle/gear_calibration.h"

using gearcal::CaptureReading;

namespace {

// --- without widgets ----------------------------------------------------------

TEST(GearRow, SpeedAtThousandRpmInFullPrecision)
{
    struct Case { const char* speed; const char* rpm; const char* expected; };
    const Case cases[] = {
        {"100", "2500", "40"},
        {"50", "3000", "16,6666666666667"},
        {"37,5", "1500", "25"},
        {"0,0", "2000", "0"},       // only the text "0" skips a row
        {"120", "4500,5", "26,6637040328852"},
    };
    for (const Case& c : cases) {
        const auto text = gearcal::SpeedPer1000Text(QString::fromUtf8(c.speed), QString::fromUtf8(c.rpm));
        ASSERT_TRUE(text.has_value()) << c.speed << " / " << c.rpm;
        EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.speed << " / " << c.rpm;
    }
}

TEST(GearRow, ZeroTextSkipsAndBadTextsRaise)
{
    EXPECT_FALSE(gearcal::SpeedPer1000Text(QStringLiteral("0"), QStringLiteral("3000")));
    EXPECT_FALSE(gearcal::SpeedPer1000Text(QStringLiteral("50"), QStringLiteral("0")));
    EXPECT_FALSE(gearcal::SpeedPer1000Text(QStringLiteral("abc"), QStringLiteral("0")));
    EXPECT_THROW(gearcal::SpeedPer1000Text(QStringLiteral("50"), QStringLiteral("0,0")), vcl::EZeroDivide);
    EXPECT_THROW(gearcal::SpeedPer1000Text(QStringLiteral("5O"), QStringLiteral("3000")), vcl::EConvertError);
    EXPECT_THROW(gearcal::SpeedPer1000Text(QStringLiteral("50"), QString()), vcl::EConvertError);
    EXPECT_THROW(gearcal::SpeedPer1000Text(QStringLiteral("50.5"), QStringLiteral("3000")), vcl::EConvertError);
}

TEST(GearCapture, DecodesSpeedAndEngineSpeedReplies)
{
    using K = CaptureReading::Kind;
    struct Case { QByteArray reply; K kind; int value; };
    const Case cases[] = {
        {"410d32", K::Speed, 50},
        {"410dff", K::Speed, 255},
        {"410d00", K::Speed, 0},
        {"410c1af8", K::EngineSpeed, 1726},
        {"410c0000", K::EngineSpeed, 0},
        {"410c1af8410c1af8", K::EngineSpeed, 1726},
        {QByteArray(1, '\x06'), K::Acknowledgement, 0},
        {"410d", K::Other, 0},          // no data byte
        {"410d3", K::Other, 0},
        {"410c1af", K::Other, 0},
        {"410dzz", K::Other, 0},
        {"410D32", K::Other, 0},        // the interface text is lower case
        {"410b64", K::Other, 0},
        {"nodata", K::Other, 0},
        {"", K::Other, 0},
    };
    for (const Case& c : cases) {
        const CaptureReading r = gearcal::DecodeCaptureReply(c.reply);
        EXPECT_EQ(r.kind, c.kind) << c.reply.toHex().constData();
        EXPECT_EQ(r.value, c.value) << c.reply.toHex().constData();
    }
}

TEST(GearCapture, PairsComeFromConsecutiveReplies)
{
    gearcal::CapturePairing p;
    EXPECT_FALSE(p.Feed("410d32"));
    auto pair = p.Feed("410c1af8");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->kmh, 50);
    EXPECT_EQ(pair->rpm, 1726);
    // The next speed pairs with the engine speed just before it.
    pair = p.Feed("410d33");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->kmh, 51);
    EXPECT_EQ(pair->rpm, 1726);
    // Two speeds in a row: the later one waits for an engine speed.
    EXPECT_FALSE(p.Feed("410d34"));
    pair = p.Feed("410c2000");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->kmh, 52);
    EXPECT_EQ(pair->rpm, 2048);
    // A reply of anything else breaks the pair.
    EXPECT_FALSE(p.Feed("nodata"));
    EXPECT_FALSE(p.Feed("410d40"));
    EXPECT_FALSE(p.Feed("410b64"));
    EXPECT_FALSE(p.Feed("410c2000"));
    // An acknowledgement is only the first half of a mOByDic request.
    EXPECT_FALSE(p.Feed(QByteArray(1, '\x06')));
    pair = p.Feed("410d40");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->kmh, 64);
    p.Reset();
    EXPECT_FALSE(p.Feed("410c2000"));
}

} // namespace
