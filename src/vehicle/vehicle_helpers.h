#pragma once
// Gear table, tyre size and unit conversions of the vehicle editor, on texts.
#include <QString>

// New ratio and speed texts of one gear from the texts shown. A gear is "not
// given" only when its text is exactly "0"; only the missing one is filled.
struct GearTexts {
    QString ratio;
    QString speed;
};
GearTexts CompleteGear(const GearTexts& gear, const QString& circText, const QString& rccText);

// Tyre circumference in metres, as text, from rim (inches), aspect (%) and width
// (mm); a size that is not a whole number counts as 0.
QString TyreCircumference(const QString& jante, const QString& aspect, const QString& largeur);

enum class UnitConversion { CvToKw, KwToCv, LbftToNm, NmToLbft, MkgToNm, NmToMkg };
// The single-precision factor of a conversion.
float ConversionFactor(UnitConversion conversion);
// The converted value truncated toward zero to hundredths.
QString ConvertUnits(const QString& value, UnitConversion conversion);
