/*
 * Checks text and number conversions with the comma as the decimal separator in force:
 * FloatToStr's general format and its independence from the C library locale, strict parsing by
 * StrToFloat and StrToInt, how conversion messages quote bad text, hex formatting, floating point
 * error raising, day-count times and reading the separator from locale variables. The separator is
 * global state, so tests that set a point put the comma back at their end for the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sysutils.h"
#include "support/locale_guard.h"

using namespace vcl;

// One value and the exact text FloatToStr must give for it.
struct FloatCase {
    Extended value;
    const char* text;
};

class FloatToStrTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToStrTest, GeneralFormatWithFrenchComma)
{
    EXPECT_EQ(FloatToStr(GetParam().value), QString::fromUtf8(GetParam().text));
}

// On a French machine the application object leaves the C library writing a
// decimal comma; the digits must not depend on it, with either separator.
TEST_P(FloatToStrTest, SameDigitsWhateverTheCLibraryLocale)
{
    ScopedFrenchCNumbers french;
    // Skipped rather than failed when the machine has no French locale to give the C library.
    if (!french.Active()) GTEST_SKIP() << "no French locale for the C library";
    const QString expected = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(FloatToStr(GetParam().value), expected);
    Extended back = 0;
    // Parsing the printed text and printing again must give the same text under the French C
    // locale.
    ASSERT_TRUE(TryStrToFloat(expected, back));
    EXPECT_EQ(FloatToStr(back), expected);
    ScopedDecimalSeparator point(QLatin1Char('.'));
    // With a point in force only the separator changes; the digits stay the same.
    EXPECT_EQ(FloatToStr(GetParam().value), QString(expected).replace(QLatin1Char(','), QLatin1Char('.')));
}

// The cases show the format: at most 15 significant digits, so 1/3 gives 15 threes and 2/3 ends in
// 7; plain notation for 0,00001 and 0,000012 but 9,9E-6 below; plain up to 15 integer digits, then
// 1E15; and 99.999999999999999 rounds to 100.
INSTANTIATE_TEST_SUITE_P(Cases, FloatToStrTest, ::testing::Values(
    FloatCase{0, "0"},
    FloatCase{1, "1"},
    FloatCase{-2.5L, "-2,5"},
    FloatCase{0.63L, "0,63"},
    FloatCase{1234567.0L, "1234567"},
    FloatCase{0.1L, "0,1"},
    FloatCase{1.0L / 3.0L, "0,333333333333333"},
    FloatCase{2.0L / 3.0L, "0,666666666666667"},
    FloatCase{0.00001L, "0,00001"},
    FloatCase{0.000012L, "0,000012"},
    FloatCase{0.0000099L, "9,9E-6"},
    FloatCase{1e-7L, "1E-7"},
    FloatCase{123456789012345.0L, "123456789012345"},
    FloatCase{1e15L, "1E15"},
    FloatCase{1.5e20L, "1,5E20"},
    FloatCase{99.999999999999999L, "100"}),
    [](const ::testing::TestParamInfo<FloatCase>& info) { return "case" + std::to_string(info.index); });

TEST(FloatToStr, SinglePrecisionIsWidenedSoItsRoundingShows)
{
    // The float nearest 100 * 128 / 255 is printed with the digits of its widened value, so its
    // rounding error shows in the last places.
    const float load = 100.0f * 128.0f / 255.0f;
    EXPECT_EQ(FloatToStr(load), QStringLiteral("50,1960792541504"));
    EXPECT_EQ(FloatToStr(0.1f), QStringLiteral("0,100000001490116"));
}

TEST(FloatToStr, NonFiniteRaisesTheFloatingPointError)
{
    // Non-finite values are refused with an exception instead of being printed.
    EXPECT_THROW(FloatToStr(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(FloatToStr(std::numeric_limits<double>::infinity()), EMathError);
}

TEST(FloatToStr, UsesTheSeparatorInForce)
{
    // The comma is set back at the end so later tests keep it.
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(FloatToStr(0.63L), QStringLiteral("0.63"));
    SetDecimalSeparator(QLatin1Char(','));
}

TEST(StrToFloat, AcceptsTheSystemSeparatorOnly)
{
    // Spaces around the number are allowed, the exponent follows the same separator, and a missing
    // integer part as in ",5" reads as 0.5.
    EXPECT_DOUBLE_EQ(double(StrToFloat(QStringLiteral("0,63"))), 0.63);
    EXPECT_DOUBLE_EQ(double(StrToFloat(QStringLiteral(" -12,5 "))), -12.5);
    EXPECT_DOUBLE_EQ(double(StrToFloat(QStringLiteral("1,5E3"))), 1500.0);
    EXPECT_DOUBLE_EQ(double(StrToFloat(QStringLiteral("7"))), 7.0);
    EXPECT_DOUBLE_EQ(double(StrToFloat(QStringLiteral(",5"))), 0.5);
}

TEST(StrToFloat, BadTextRaisesConversionError)
{
    // "0.63" fails because only the separator in force is accepted; blanks, a space inside,
    // repeated or bare separators, a trailing letter, an exponent without digits and a double sign
    // fail too.
    for (const char* bad : {"0.63", "", " ", "abc", "1,2,3", "1e", "--1", "1 000", ",", "1,5x"}) {
        EXPECT_THROW(StrToFloat(QString::fromLatin1(bad)), EConvertError) << bad;
    }
    // StrToFloatDef returns the default instead of throwing.
    EXPECT_DOUBLE_EQ(double(StrToFloatDef(QStringLiteral("x"), 4.5)), 4.5);
}

TEST(StrToFloat, RoundTripsFloatToStr)
{
    for (Extended v : {0.63L, 123.456L, -0.000123L, 7.96e-3L, 1e-7L, 40.8L}) {
        // The allowed gap is relative, 1e-14 of the value, so a 15 digit text may differ from the
        // value only in its last places.
        EXPECT_NEAR(double(StrToFloat(FloatToStr(v))), double(v), std::fabs(double(v)) * 1e-14);
    }
}

TEST(StrToInt, DecimalAndHex)
{
    EXPECT_EQ(StrToInt(QStringLiteral("42")), 42);
    EXPECT_EQ(StrToInt(QStringLiteral("-7")), -7);
    EXPECT_EQ(StrToInt(QStringLiteral(" 12")), 12);
    // "$" and "0x" both start hexadecimal: $1F is 31 and 0x10 is 16.
    EXPECT_EQ(StrToInt(QStringLiteral("$1F")), 31);
    EXPECT_EQ(StrToInt(QStringLiteral("0x10")), 16);
    // The largest 32-bit int is accepted and one more is refused; a leading space passes but a
    // trailing one fails, as do a decimal part with either separator and a lone "$".
    EXPECT_EQ(StrToInt(QStringLiteral("2147483647")), 2147483647);
    for (const char* bad : {"", "12.5", "12,5", "abc", "2147483648", "1 2", "$", "12 "}) {
        EXPECT_THROW(StrToInt(QString::fromLatin1(bad)), EConvertError) << bad;
    }
    // StrToIntDef gives the default only when the text is not an integer.
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 1013), 1013);
    EXPECT_EQ(StrToIntDef(QStringLiteral("950"), 1013), 950);
}

// A conversion error quotes the bad text whole up to 40 characters, and
// only its first 40 then "…" beyond, so a huge field never reaches a box whole.
struct QuoteCase {
    const char* name;
    QString text;
    QString quoted;
};

class ConversionErrorQuote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ConversionErrorQuote, FloatAndIntegerMessagesQuoteAShortPiece)
{
    const QuoteCase& c = GetParam();
    try {
        // The same text must fail in both conversions, each with its own French message around the
        // same quoted piece.
        StrToFloat(c.text);
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(c.quoted));
    }
    try {
        StrToInt(c.text);
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(c.quoted));
    }
}

// U+2026, the single ellipsis character, marks a cut.
const QString kEllipsis = QString(QChar(0x2026));

// At the limit, 40 characters stay whole and 41 keep 40 plus the ellipsis; the megabyte line keeps
// "0;" and 38 nines, 40 in all; in the last case the two halves of the pair sit at positions 39
// and 40, across the cut, so only the 39 x remain.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionErrorQuote, ::testing::Values(
    QuoteCase{"short", QStringLiteral("abc"), QStringLiteral("abc")},
    QuoteCase{"empty", QString(), QString()},
    QuoteCase{"forty", QString(39, QLatin1Char('x')) + QLatin1Char('9'), QString(39, QLatin1Char('x')) + QLatin1Char('9')},
    QuoteCase{"fortyOne", QString(41, QLatin1Char('x')), QString(40, QLatin1Char('x')) + kEllipsis},
    // "0;" followed by a million "9", a run file's whole line.
    QuoteCase{"megabyte", QStringLiteral("0;") + QString(1000000, QLatin1Char('9')),
              QStringLiteral("0;") + QString(38, QLatin1Char('9')) + kEllipsis},
    // A character outside the basic plane across the cut is left out whole.
    QuoteCase{"surrogatePair", QString(39, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz"),
              QString(39, QLatin1Char('x')) + kEllipsis}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

TEST(ConversionErrorQuote, HugeFieldFailsFast)
{
    // The field of a million digits overflows any float: refused, not read as infinity.
    const QString field = QString(1000000, QLatin1Char('9'));
    EXPECT_THROW(StrToFloat(field), EConvertError);
    // The same field is past any int as well, and StrToFloatDef falls back to its default rather
    // than giving infinity.
    EXPECT_THROW(StrToInt(field), EConvertError);
    EXPECT_DOUBLE_EQ(double(StrToFloatDef(field, -1)), -1.0);
}

TEST(Abbreviate, KeepsShortTextsAndMarksTheCut)
{
    // Text of exactly the limit is kept, longer text is cut to the limit and gets the ellipsis, so
    // a limit of 0 leaves only the ellipsis; QuotedText of exactly QuotedTextLimit characters
    // comes back at that size.
    EXPECT_EQ(Abbreviate(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    EXPECT_EQ(Abbreviate(QStringLiteral("abcdef"), 5), QStringLiteral("abcde") + kEllipsis);
    EXPECT_EQ(Abbreviate(QStringLiteral("abcdef"), 0), kEllipsis);
    EXPECT_EQ(QuotedText(QString(QuotedTextLimit, QLatin1Char('a'))).size(), QuotedTextLimit);
}

TEST(IntToHex, PadsToMinimumWidth)
{
    // The width is a minimum: 10 is padded to 0A, 0x1234 keeps all four digits, and digits are
    // upper case.
    EXPECT_EQ(IntToHex(10, 2), QStringLiteral("0A"));
    EXPECT_EQ(IntToHex(0x1234, 2), QStringLiteral("1234"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
}

TEST(FloatingPointErrors, DivisionAndTruncation)
{
    // Dividing a nonzero value by zero gives EZeroDivide, while 0 / 0, which has no value, gives
    // EInvalidOp.
    EXPECT_THROW(FDiv(1, 0), EZeroDivide);
    EXPECT_THROW(FDiv(0, 0), EInvalidOp);
    EXPECT_DOUBLE_EQ(double(FDiv(1, 4)), 0.25);
    // Trunc goes toward zero on both sides; NaN and 1e30, too large for the integer result, raise
    // EInvalidOp.
    EXPECT_EQ(Trunc(-2.7L), -2);
    EXPECT_EQ(Trunc(2.7L), 2);
    EXPECT_THROW(Trunc(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(Trunc(1e30L), EInvalidOp);
}

TEST(FloatingPointErrors, StickyFlagsRaiseUntilCleared)
{
    // Flags are cleared first so one left by an earlier test cannot raise here.
    ClearFpuFlags();
    // volatile makes the division happen when the test runs, so it sets the divide-by-zero flag.
    volatile double zero = 0;
    volatile double r = 1.0 / zero;
    (void)r;
    EXPECT_THROW(CheckFpuFlags(), EZeroDivide);
    // The first check raises and clears the flag, so the second finds none.
    EXPECT_NO_THROW(CheckFpuFlags());
}

TEST(DateTime, DaysSince1899WithMilliseconds)
{
    // Day 0 is the first date given here; the second is two days later at noon, so 2.5.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12, 0, 0, 0), 2.5);
    const TDateTime t = EncodeDateTime(2026, 12, 14, 13, 47, 5, 321);
    unsigned short h, m, s, ms;
    // The fraction of a day splits back into hours, minutes, seconds and milliseconds, down to the
    // 321 given.
    DecodeTime(t, h, m, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(m, 47);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(ms, 321);
    // A difference of two instants splits the same way.
    DecodeTime(EncodeDateTime(2026, 1, 1, 10, 2, 3, 450) - EncodeDateTime(2026, 1, 1, 10, 0, 0, 0), h, m, s, ms);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 450);
}

TEST(DecimalSeparator, TakenFromTheLocaleVariables)
{
    struct Env { const char* lcAll; const char* lcNumeric; const char* lang; char expected; };
    // LC_ALL wins when not empty, then LC_NUMERIC, then LANG; empty values are skipped, C, C.UTF-8
    // and an all-empty chain give a point, and a French name with a modifier still gives a comma.
    const Env cases[] = {
        {"", "", "fr_FR.UTF-8", ','},
        {"", "en_US.UTF-8", "fr_FR.UTF-8", '.'},
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US", ','},
        {"", "", "C", '.'},
        {"", "", "", '.'},
        {"", "", "C.UTF-8", '.'},
        {"", "", "en_US.UTF-8", '.'},
        {"", "fr_FR.UTF-8", "C.UTF-8", ','},
        {"C.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8", '.'},
        {"", "", "fr_FR@euro", ','},
    };
    for (const Env& e : cases) {
        // Each case sets all three variables, so no value from the previous case carries over.
        qputenv("LC_ALL", e.lcAll);
        qputenv("LC_NUMERIC", e.lcNumeric);
        qputenv("LANG", e.lang);
        InitDecimalSeparatorFromEnvironment();
        EXPECT_EQ(DecimalSeparator(), QLatin1Char(e.expected)) << e.lcAll << "|" << e.lcNumeric << "|" << e.lang;
    }
    // The comma is put back for the tests that follow.
    SetDecimalSeparator(QLatin1Char(','));
}
