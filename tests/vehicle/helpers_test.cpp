// Gear table, tyre size and unit converter, as plain functions.
#include <gtest/gtest.h>

#include "platform/sysutils.h"
#include "vehicle/vehicle_helpers.h"

TEST(GearCalculation, FillsOnlyWhatIsMissing)
{
    struct Case {
        const char *ratio, *speed, *circ, *rcc, *wantRatio, *wantSpeed;
    };
    const Case cases[] = {
        {"3,5", "0", "1,8144", "4", "3,5", "7,77"},     // speed from ratio, truncated to hundredths
        {"0", "7,77", "1,8144", "4", "3,5", "7,77"},    // ratio from speed: 350.27 truncated to 350
        {"0", "0", "1,8144", "4", "0", "0"},            // nothing given
        {"3", "9", "1,8144", "4", "3", "9"},            // both given, even disagreeing
        {"0", "0", "abc", "0", "0", "0"},               // skipped gears read nothing
        {"1", "0", "1,8144", "4,1", "1", "26,55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ratio) + " / " + c.speed);
        const GearTexts out = CompleteGear({c.ratio, c.speed}, c.circ, c.rcc);
        EXPECT_EQ(out.ratio, c.wantRatio);
        EXPECT_EQ(out.speed, c.wantSpeed);
    }
}

TEST(GearCalculation, OnlyTheExactTextZeroMeansNotGiven)
{
    // "0,0" is a value: as a ratio it divides by zero.
    EXPECT_THROW(CompleteGear({"0,0", "0"}, "1,8144", "4"), vcl::EMathError);
    EXPECT_THROW(CompleteGear({"0", "00"}, "1,8144", "4"), vcl::EMathError);
    EXPECT_THROW(CompleteGear({"3,5", "0"}, "1,8144", "0"), vcl::EMathError);
    EXPECT_THROW(CompleteGear({"3.5", "0"}, "1,8144", "4"), vcl::EConvertError);
    EXPECT_THROW(CompleteGear({"", "0"}, "1,8144", "4"), vcl::EConvertError);
}

TEST(TyreCalculation, CircumferenceFromRimAspectAndWidth)
{
    struct Case {
        const char *jante, *aspect, *largeur, *want;
    };
    const Case cases[] = {
        {"14", "60", "185", "1,81458391671346"},
        {"14,5", "60", "185", "0,697433569096934"},  // a rim that is not whole counts as 0
        {"", "60", "185", "0,697433569096934"},
        {"14", "x", "185", "1,11715034761653"},      // rim alone: 14 * 2.54 cm
        {"15", "55", "195", "1,87081842521272"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(TyreCircumference(c.jante, c.aspect, c.largeur), c.want);
    }
}

TEST(UnitConverter, SinglePrecisionFactorsTruncatedToHundredths)
{
    struct Case {
        UnitConversion conv;
        const char *in, *want;
    };
    const Case cases[] = {
        {UnitConversion::CvToKw, "100", "73,54"},   // 0.7355f is just below 0.7355
        {UnitConversion::CvToKw, "-100", "-73,54"}, // toward zero for negatives too
        {UnitConversion::KwToCv, "100", "135,96"},
        {UnitConversion::LbftToNm, "100", "135,58"},
        {UnitConversion::NmToLbft, "100", "73,75"},
        {UnitConversion::MkgToNm, "100", "980"},
        {UnitConversion::NmToMkg, "100", "10,2"},
        {UnitConversion::CvToKw, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(ConvertUnits(c.in, c.conv), c.want);
    }
    EXPECT_THROW(ConvertUnits("1.5", UnitConversion::CvToKw), vcl::EConvertError);
    EXPECT_EQ(ConversionFactor(UnitConversion::KwToCv), static_cast<float>(1.0 / 0.7355f));
}
