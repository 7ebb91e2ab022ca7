#pragma once
// Stores holding given curves, put there as a completed add puts them, and a
// whole store as a list of named fields, to compare two stores and see which
// field differs.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "curves/curve_store.h"

// A curve of these coefficients, highest power first, made over own (by
// default none: the common range stands for it).
inline TorqueCurve MakeCurve(const std::vector<double>& coefficients, RpmRange own = {0, -1})
{
    TorqueCurve t;
    t.coeffCount = static_cast<int>(coefficients.size());
    for (size_t i = 0; i < coefficients.size() && i < CurveCoeffRows; ++i) t.coefficients[i] = coefficients[i];
    t.ownRpmMin = own.lo;
    t.ownRpmMax = own.hi;
    return t;
}

// A stored curve of these coefficients, highest power first, kept over
// "r0" .. "rfin".
inline StoredCurve MakeStored(const std::vector<double>& coefficients, int r0, int rfin)
{
    StoredCurve c;
    c.coeffCount = static_cast<int>(coefficients.size());
    for (size_t i = 0; i < coefficients.size() && i < CurveCoeffRows; ++i) c.coefficients[i] = coefficients[i];
    c.rpmFrom = r0;
    c.rpmTo = rfin;
    return c;
}

// Adds curve to store, counted and shown, its count the store's CoeffCount;
// the common range and the maxima become the ones given, when given.
inline void AddCurve(TCurveStore& store, const TorqueCurve& curve, std::optional<RpmRange> common = std::nullopt,
                     std::optional<CurveMaxima> maxima = std::nullopt)
{
    CurveAdd add;
    add.shown = true;
    add.coeffCount = curve.coeffCount;
    add.curve = curve;
    add.counted = true;
    add.range = common;
    add.maxima = maxima;
    store.Take(add);
}

// Every field of the store by name, its value as text (floats to the bit), so
// that a comparison names the fields that differ.
using StoreFields = std::map<std::string, std::string>;
inline StoreFields FieldsOf(const TCurveStore& s)
{
    const auto f = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    StoreFields out;
    out["CurveCount"] = std::to_string(s.CurveCount());
    out["CoeffCount"] = std::to_string(s.CoeffCount());
    for (int c = 0; c < CurveColumns; ++c) {
        const std::string col = "[" + std::to_string(c) + "]";
        out["CurveCoeffCounts" + col] = std::to_string(s.CurveCoeffCounts(c));
        out["CurveOwnRpmMin" + col] = f(s.CurveOwnRpmMin(c));
        out["CurveOwnRpmMax" + col] = f(s.CurveOwnRpmMax(c));
        for (int i = 0; i < CurveCoeffRows; ++i)
            out["CurveCoefficients[" + std::to_string(i) + "]" + col] = f(s.CurveCoefficients(i, c));
    }
    out["SelectedCurve"] = std::to_string(s.SelectedCurve());
    out["CurveRpmMin"] = f(s.CurveRpmMin());
    out["CurveRpmMax"] = f(s.CurveRpmMax());
    out["CurvePowerMax"] = f(s.CurvePowerMax());
    out["CurvePowerMaxRpm"] = std::to_string(s.CurvePowerMaxRpm());
    out["CurveTorqueAtPowerMax"] = f(s.CurveTorqueAtPowerMax());
    out["CurveTorqueMax"] = f(s.CurveTorqueMax());
    out["CurveTorqueMaxRpm"] = std::to_string(s.CurveTorqueMaxRpm());
    out["CurveScaleRpm"] = f(s.CurveScaleRpm());
    out["CurveScalePower"] = f(s.CurveScalePower());
    out["CurveScaleTorque"] = f(s.CurveScaleTorque());
    out["CurveDrawn"] = s.CurveDrawn() ? "true" : "false";
    out["CurveAvailable"] = s.CurveAvailable() ? "true" : "false";
    return out;
}

// The fields where two stores differ, "name: a -> b" each; empty when none.
inline QStringList StoreDifferences(const TCurveStore& a, const TCurveStore& b)
{
    const StoreFields fa = FieldsOf(a), fb = FieldsOf(b);
    QStringList out;
    for (const auto& [name, value] : fa)
        if (fb.at(name) != value)
            out << QString::fromStdString(name + ": " + value + " -> " + fb.at(name));
    return out;
}
