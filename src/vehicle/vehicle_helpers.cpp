/*
 * Fills in a gear's missing ratio or speed, gives a tyre circumference and converts power and
 * torque units, all on display texts. Texts are read with the platform's string-to-float helpers,
 * and results are cut to hundredths.
 */
#include "vehicle/vehicle_helpers.h"

#include "platform/sysutils.h"
#include "platform/units.h"

using vcl::Extended;

GearTexts CompleteGear(const GearTexts& gear, const QString& circText, const QString& rccText)
{
    const QString zero = QStringLiteral("0");
    GearTexts out = gear;
    // When both texts are "0" there is nothing to derive from, so the gear comes back unchanged.
    if (gear.ratio == zero && gear.speed == zero) return out;
    if (out.speed == zero) {
        const Extended circ = vcl::StrToFloat(circText);
        const Extended r = vcl::StrToFloat(out.ratio);
        const Extended rcc = vcl::StrToFloat(rccText);
        out.speed = vcl::FloatToStr(vcl::Trunc(vcl::FDiv(circ * 100 * 60, r * rcc)) * 0.01L);
    }
    // This runs only when speed was given, because both being "0" returned earlier.
    if (out.ratio == zero) {
        const Extended v = vcl::StrToFloat(out.speed);
        const Extended circ = vcl::StrToFloat(circText);
        const Extended rcc = vcl::StrToFloat(rccText);
        out.ratio = vcl::FloatToStr(vcl::Trunc(vcl::FDiv(vcl::FDiv(100, v) * circ, rcc) * 60) * 0.01L);
    }
    return out;
}

QString TyreCircumference(const QString& jante, const QString& aspect, const QString& largeur)
{
    // Example: 15, 65 and 195 give a = 25350, then (38.1 + 25.35) × π × 0.01 ≈ 1.99 m.
    const long long a = static_cast<long long>(vcl::StrToIntDef(aspect, 0)) * 2 * vcl::StrToIntDef(largeur, 0);
    const long long j = vcl::StrToIntDef(jante, 0);
    const Extended pi = 3.14159265358979323846L;
    return vcl::FloatToStr((j * 2.54L + a * 0.001L) * pi * 0.01L);
}

float ConversionFactor(UnitConversion conversion)
{
    const float cv = units::KwPerCvSingle, lbft = 1.3558f, mkg = 9.8f;
    switch (conversion) {
    case UnitConversion::CvToKw: return cv;
    case UnitConversion::KwToCv: return static_cast<float>(1.0L / cv);
    case UnitConversion::LbftToNm: return lbft;
    case UnitConversion::NmToLbft: return static_cast<float>(1.0L / lbft);
    case UnitConversion::MkgToNm: return mkg;
    case UnitConversion::NmToMkg: return static_cast<float>(1.0L / mkg);
    }
    return 1;
}

QString ConvertUnits(const QString& value, UnitConversion conversion)
{
    const Extended v = vcl::StrToFloat(value);
    // Example: 10 with LbftToNm gives 13.558, which is truncated to 13.55.
    return vcl::FloatToStr(vcl::Trunc(v * ConversionFactor(conversion) * 100) * 0.01L);
}
