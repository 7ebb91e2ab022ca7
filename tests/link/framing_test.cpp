// Reply filter, tokens, mOByDic frames and protocol names, trace texts.
#include <gtest/gtest.h>

#include <QSet>
#include <utility>

#include "link/framing.h"
#include "platform/sysutils.h"

using namespace obdlink;

namespace {

// Each raw reply goes through FilterElmReply first, and ElmToken classifies only the filtered
// text. In these rows, filtering lowercases letters, keeps digits and '?', and drops spaces,
// carriage returns, '>', dots, colons and the listed letters. For example, "SEARCHING..." loses
// its 'g' and dots and becomes "searchin".
TEST(ElmClassification, RawRepliesGiveTheirFilteredTextAndToken)
{
    struct Case { QByteArray raw; QByteArray filtered; const char* token; };
    const Case cases[] = {
        {"ELM327 v1.5\r\r>", "elm327v15", "ATZ"},
        {"ATZ\r\r\rELM327 v1.5\r\r>", "atzelm327v15", "ATZ"},
        {"ELM323 v2.0\r\r>", "elm323v20", "ATZ"},
        {"41 0C 1A F8 \r\r>", "410c1af8", "ANSW"},
        {"BUS INIT: ...OK\r\r>", "businitok", "BUS_OK"},
        {"BUS INIT: ...ERROR\r\r>", "businiterror", "BUS_ERR"},
        {"BUS ERROR\r\r>", "buserror", "BUS_ERR"},
        {"NO DATA\r\r>", "nodata", "NODATA"},
        {"CAN ERROR\r\r>", "canerror", "LV0_WARN"},
        {"?\r\r>", "?", "UNKN"},
        {"SEARCHING...\r\r>", "searchin", "UNDEF"},
        {"ATE0\rOK\r\r>", "ate0ok", "ATE0"},
        {"ATFI\rOK\r\r>", "atfiok", "ATFI"},
        {"\r\r>", "", "UNDEF"},
        // g j p q w x y are dropped in either case, like every other character.
        {"GJPQWXY gjpqwxy !#:.", "", "UNDEF"},
        {"OK\r\r>", "ok", "UNDEF"},
        // Rows needing characters past the end do not match.
        {"ELM3", "elm3", "UNDEF"},
        {"4", "4", "UNDEF"},
    };
    for (const Case& c : cases) {
        const QByteArray f = FilterElmReply(c.raw);
        EXPECT_EQ(f, c.filtered) << c.raw.constData();
        // The token is compared through ReplyTokenText, so a failure prints readable names rather
        // than enum values, and the raw reply is streamed in as the failure message.
        EXPECT_EQ(ReplyTokenText(ElmToken(f)), QString::fromLatin1(c.token)) << c.raw.constData();
    }
}

TEST(ElmClassification, LastMatchingRowWins)
{
    // Matches row 9 ("41") first; nothing later replaces it.
    EXPECT_EQ(ReplyTokenText(ElmToken("41")), QStringLiteral("ANSW"));
    // "businiterror" also starts with "businit" but not "businitok": BUS_ERR.
    EXPECT_EQ(ReplyTokenText(ElmToken("businiterror")), QStringLiteral("BUS_ERR"));
    // The banner behind three leading characters (row 4).
    EXPECT_EQ(ReplyTokenText(ElmToken("xyzelm327")), QStringLiteral("ATZ"));
    // With two leading characters the banner sits at neither offset checked here (the start, or
    // behind three characters), so no row matches.
    EXPECT_EQ(ReplyTokenText(ElmToken("xyelm327")), QStringLiteral("UNDEF"));
}

TEST(ReplyTokens, EachTokenHasItsOwnTraceText)
{
    using T = ReplyToken;
    const std::pair<ReplyToken, const char*> tokens[] = {
        {T::Undef, "UNDEF"},   {T::Atz, "ATZ"},         {T::Lv0Warn, "LV0_WARN"},        {T::Ate0, "ATE0"},
        {T::Atfi, "ATFI"},     {T::Unkn, "UNKN"},       {T::NoData, "NODATA"},           {T::Answ, "ANSW"},
        {T::BusOk, "BUS_OK"},  {T::BusErr, "BUS_ERR"},  {T::MobyAck, "MOBYACK"},         {T::MobyData, "MOBYDATA"},
        {T::MobyFalseReq, "MOBYFALSEREQ"},              {T::MobyProto, "MOBYPROTO"},     {T::MobyNoProto, "MOBYNOPROTO"},
    };
    // Collecting the texts in a set catches two tokens mapped to one trace text. The set size
    // would then fall below the 15 rows of the table.
    QSet<QString> seen;
    for (const auto& [token, text] : tokens) {
        EXPECT_EQ(ReplyTokenText(token), QString::fromLatin1(text));
        seen.insert(ReplyTokenText(token));
    }
    EXPECT_EQ(seen.size(), 15);
}

// A reply in ASCII text and an empty reply both fall through to UNDEF; only the leading bytes of
// these binary replies are classified.
TEST(MobyClassification, TokensFromTheFirstBytes)
{
    struct Case { QByteArray reply; const char* token; };
    const Case cases[] = {
        {QByteArray("\x06", 1), "MOBYACK"},
        {QByteArray("\x29\x01", 2), "MOBYDATA"},
        {QByteArray("\x02\x00", 2), "MOBYFALSEREQ"},
        {QByteArray("\x02\x01", 2), "UNDEF"},
        {QByteArray("\x05\x00\x08", 3), "MOBYPROTO"},
        {"410c1af8", "UNDEF"},
        {QByteArray(), "UNDEF"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplyTokenText(MobyToken(c.reply)), QString::fromLatin1(c.token)) << c.reply.toHex().constData();
}

TEST(MobyClassification, ProtocolNames)
{
    struct Case { unsigned char b1, b2; const char* name; };
    const Case cases[] = {
        {0, 1, "ISO9141-2 08 08"},     {0, 2, "ISO9141-2 94 94"},     {0, 4, "KWP2000 slow init"},
        {0, 8, "KWP2000 fast init"},   {0, 10, "J1850 PWM"},          {0, 20, "J1850 VPWM"},
        {0, 40, "CAN 11 ident 250 KB"}, {0, 80, "CAN 11 ident 500 KB"}, {1, 0, "CAN 29 ident 250 KB"},
        {2, 0, "CAN 29 ident 500 KB"},
        // Decimal codes: the bytes 0x10, 0x20, 0x40, 0x80 are reserved.
        {0, 0x10, "réservé"},          {0, 0x20, "réservé"},          {0, 0x80, "réservé"},
        {1, 1, "réservé"},             {3, 0, "réservé"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MobyProtocolName(c.b1, c.b2), QString::fromUtf8(c.name)) << int(c.b1) << " " << int(c.b2);
}

// In these cases, a refusal is two bytes 02 00, with anything after them ignored. A report is
// exactly three bytes starting 05 00.
TEST(MobyFrames, CompletionTests)
{
    EXPECT_TRUE(MobyIsRefusalOrReport(QByteArray("\x02\x00", 2)));
    EXPECT_TRUE(MobyIsRefusalOrReport(QByteArray("\x02\x00\x33", 3)));   // only the first two bytes count
    EXPECT_TRUE(MobyIsRefusalOrReport(QByteArray("\x05\x00\x08", 3)));
    EXPECT_FALSE(MobyIsRefusalOrReport(QByteArray("\x05\x00", 2)));
    EXPECT_FALSE(MobyIsRefusalOrReport(QByteArray("\x05\x00\x08\x01", 4)));
    EXPECT_FALSE(MobyIsRefusalOrReport(QByteArray("\x02", 1)));

    EXPECT_TRUE(MobyIsAck(QByteArray("\x06", 1)));
    // An acknowledgement must be the single byte; a repeated one is not accepted.
    EXPECT_FALSE(MobyIsAck(QByteArray("\x06\x06", 2)));

    // In these cases a complete frame starts with 02, and its second byte counts the bytes after
    // it. The text is the bytes after three header bytes, minus the final byte, shown as lowercase
    // hex. For example, 02 08 plus eight bytes gives ten in all, and 41 0c 1a f8 become
    // "410c1af8".
    struct Case { QByteArray frame; bool complete; QByteArray text; };
    const Case cases[] = {
        {QByteArray("\x02\x08\x48\x6b\x10\x41\x0c\x1a\xf8\xc4", 10), true, "410c1af8"},
        {QByteArray("\x02\x07\x48\x6b\x10\x41\x0b\xff\x00", 9), true, "410bff"},
        {QByteArray("\x02\x05\x48\x6b\x10\x80\x00", 7), true, "80"},
        {QByteArray("\x02\x03\x48\x6b\x10", 5), true, ""},
        {QByteArray("\x02\x01\x48", 3), true, ""},
        // Missing or extra bytes: not complete.
        {QByteArray("\x02\x08\x48\x6b\x10\x41\x0c\x1a\xf8", 9), false, ""},
        {QByteArray("\x02\x08\x48\x6b\x10\x41\x0c\x1a\xf8\xc4\x00", 11), false, ""},
        // A length byte of 0x80 or more never completes.
        {QByteArray("\x02\x80", 2) + QByteArray(128, '\x01'), false, ""},
        {QByteArray("\x02\xff\x01", 3), false, ""},
        {QByteArray("\x02\x00", 2), false, ""},
        {QByteArray("\x03\x01\x00", 3), false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MobyIsCompleteFrame(c.frame), c.complete) << c.frame.toHex().constData();
        // The frame text is checked only for frames the test calls complete.
        if (c.complete) {
            EXPECT_EQ(MobyFrameText(c.frame), c.text) << c.frame.toHex().constData();
        }
    }
}

// In these cases a reply passes in four forms: "410c" at the start, "410c" behind exactly nine
// characters (as behind "businitok"), text starting with '6', or three bytes starting 05 00. A
// lone 06 byte and "410d" answers fail.
TEST(OnlineTest, TheFourForms)
{
    struct Case { QByteArray data; bool pass; };
    const Case cases[] = {
        {"410c1af8", true},
        {"410c", true},
        {"businitok410c1af8", true},
        {"xxxxxxxxx410c", true},
        {"xxxxxxxx410c", false},
        {"6", true},
        {"6abc", true},
        {QByteArray("\x06", 1), false},
        {QByteArray("\x05\x00\x00", 3), true},
        {"410d20", false},
        {"41", false},
        {"", false},
        {"?", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PassesOnlineTest(c.data), c.pass) << c.data.toHex().constData();
}

TEST(TraceTexts, TimeStampIsTheFractionOfTheDay)
{
    // The separator is set first so the expected strings hold a comma. Only the fraction of the
    // day is printed: 46000.25 gives "0,25", and a whole day gives "0".
    vcl::SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(TraceTimeStamp(46000.5), QStringLiteral("0,5"));
    EXPECT_EQ(TraceTimeStamp(46000.25), QStringLiteral("0,25"));
    EXPECT_EQ(TraceTimeStamp(46000.0), QStringLiteral("0"));
}

TEST(TraceTexts, ControlBytesStayOnOneLine)
{
    // Control bytes map to the control-picture block at U+2400 plus the byte, so 0x0D becomes
    // U+240D and 0x06 becomes U+2406. This keeps a reply on one trace line.
    EXPECT_EQ(TraceBytes(QByteArray("41 0C\r\r>", 8)), QStringLiteral("41 0C") + QChar(0x240D) + QChar(0x240D) + QStringLiteral(">"));
    EXPECT_EQ(TraceBytes(QByteArray("\x00\x06\x0a", 3)), QString(QChar(0x2400)) + QChar(0x2406) + QChar(0x240A));
    // Bytes above 0x7F are shown in the ANSI code page.
    EXPECT_EQ(TraceBytes(QByteArray("\xe9", 1)), QStringLiteral("é"));
}

} // namespace
