#pragma once
// Road-load model: the constants derived from the vehicle's edits, the engine
// power a run sample needs, and the scale of the plot of one load term against
// road speed (the drawing itself is in roadload_plot.h).
#include <QString>

#include "platform/sysutils.h"

struct TRoadLoadConstants {
    float rho = 1.2f;          // air density, kg/m3
    float SCx = 0.63f;         // drag area, m2
    float m = 1150;            // mass as driven, kg
    float g = 9.8f;            // never written
    float f = 0.015f;          // rolling coefficient
    float K1 = 0;              // drag power = K1 * v^3, v in km/h
    float K2 = 0;              // friction power = K2 * v
    float K3 = 0;              // kinetic power = K3 * v * a, a in km/h/s
    float LossFraction = 0;    // transmission losses, 0.15 for 15 %
    float SaeFactor = 0;       // SAE J1349 correction
};

// Texts of the profile edits the constants are computed from.
struct RoadLoadInputs {
    QString altitude;   // edAltitude, ambient pressure in mbar
    QString temp;       // edTemp, degrees C
    QString scx;        // edSCX
    QString masse;      // edMasse
    QString smasse;     // edSMasse
    QString f;          // edF
    QString pt;         // edPT, %
    QString humidite;   // edHumidite, vapour pressure in mbar
};

// Each text is converted when its step runs, so a bad one stops the computation
// there with the earlier constants already stored. g is left alone.
void ComputeRoadLoadConstants(const RoadLoadInputs& in, TRoadLoadConstants& c);

// The four constant labels of the "Verif. Constantes" page.
QString RoadLoadK1Caption(const TRoadLoadConstants& c);
QString RoadLoadK2Caption(const TRoadLoadConstants& c);
QString RoadLoadK3Caption(const TRoadLoadConstants& c);
QString RoadLoadSaeCaption(const TRoadLoadConstants& c);

// Road speed (km/h) from an engine speed, or acceleration (km/h/s) from an
// engine-speed rate, in a gear of V1000 km/h at 1000 rpm.
float SpeedFromRpm(float x, float V1000);

// Texts read afresh for the inertia part of every sample.
struct InertiaInputs {
    QString inertieT;   // edInertieT, kg.m2
    QString circ;       // edCirc, m
    QString inertieR;   // edInertieR, mass of one wheel in kg
};

// Power in cv at the engine for one sample (rpm, rpm/s) in a gear of V1000.
float RoadLoadPower(float rpm, float rpmRate, float V1000, const TRoadLoadConstants& c, bool withInertia,
                    const InertiaInputs& in);

// --- the term plot ----------------------------------------------------------------

enum class RoadLoadTerm { None, Aero, Frot, Ec };

struct TermPlotScale {
    float K = 0;       // W per (km/h)^n, or J
    int n = 0;         // exponent of v
    QString unit;      // "kW" or "kJ"
    float sx = 0;      // km/h per pixel
    float sy = 0;      // pixels per W or J
};

// Raises the conversion error for a bad vmax and the floating-point error for a
// zero vmax or term constant.
TermPlotScale MakeTermScale(RoadLoadTerm term, const QString& vmaxText, int width, int height, const TRoadLoadConstants& c);
// The read-out under the mouse at column text xText (0 when not a whole number).
QString TermReadout(const TermPlotScale& s, const QString& xText, const QString& unitText);
