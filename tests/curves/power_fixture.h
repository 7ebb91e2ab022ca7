#pragma once
// A main window with a vehicle in its edits, and full-throttle runs to turn
// into curves.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <memory>
#include <random>

#include "acquisition/run_view.h"
#include "app/main1.h"
#include "curves/curve_store.h"
#include "curves/roadload.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Samples of a full-throttle run in one gear: the engine speed climbs at a
// rate that follows the torque hump, read to the whole rpm with some noise.
inline int MakeRun(RunSample* out, int capacity, double from, double to, double dt, unsigned seed, double rateScale = 1)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0, 6);
    double rpm = from, t = 0;
    int n = 0;
    while (rpm <= to && n < capacity) {
        const double u = (rpm - 4200) / 2300;
        const double torque = 160 - 35 * u * u + 8 * u * u * u;
        out[n].Time = static_cast<float>(t);
        out[n].Rpm = static_cast<float>(std::round(rpm + noise(gen)));
        ++n;
        rpm += torque * 2.6 * rateScale * dt;
        t += dt;
    }
    return n;
}

// The vehicle of the form's defaults, as plain figures.
struct HandVehicle {
    double pressure = 990;     // mbar
    double temp = 20;          // degrees C
    double scx = 0.63;         // m2
    double mass = 1000;        // kg
    double f = 0.015;          // rolling coefficient
    double losses = 0.15;      // transmission
    double circ = 1.8144;      // m
    double wheelMass = 15;     // kg, one wheel
    double inertia = 0.16;     // kg.m2, engine and transmission
};

// Engine power in cv of a sample (rpm, rpm/s) in a gear of v1000 km/h at 1000
// rpm, written out here from the road-load model: drag, rolling and kinetic
// power over the transmission's efficiency, plus the spinning up of four
// wheels (rings of the tyre's radius) and of the engine, times the losses.
inline double RoadLoadCvByHand(const HandVehicle& car, double rpm, double rate, double v1000)
{
    const double rho = car.pressure * 2.9 / 8.314 / (car.temp + 273);   // kg/m3
    const double k = 1 / 3.6;                                          // m/s per km/h
    const double K1 = 0.5 * rho * car.scx * k * k * k;
    const double K2 = car.mass * 9.8 * car.f * k;
    const double K3 = car.mass * k * k;
    const double v = v1000 * rpm / 1000, a = v1000 * rate / 1000;      // km/h, km/h/s
    const double road = (K1 * v * v * v + K2 * v + K3 * v * a) / (1 - car.losses);
    const double radius = car.circ / (2 * M_PI);
    const double wheels = 4 * car.wheelMass * radius * radius * a * v / (car.circ * car.circ);
    const double engine = car.inertia * (rate * 2 * M_PI / 60) * (rpm * 2 * M_PI / 60);
    return (road + (wheels + engine) * car.losses) / 735.5;
}

class PowerTab : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    RunSample run[12000];

    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->edRv1->setText("8");
        form->edRv2->setText("15");
        form->edRv3->setText("22,5");
        form->edRv4->setText("30");
        form->edCyl->setText("1600");
        form->StatusBar->SetPanelText(0, QString::fromUtf8("Véhicule sélectionné : Clio RS"));
        form->ComputeRoadLoadConstants();
    }
    void TearDown() override { form.reset(); }

    // Writes a run file of the samples and names it in Edit28.
    QString WriteRun(const QString& name, int count, float start = 0, float end = 1e9f)
    {
        folder.Write(name, RunFileText(run, count, start, end));
        form->Edit28->setText(folder.Path(name));
        return folder.Path(name);
    }
    int StandardRun(unsigned seed = 1, double dt = 0.05, double from = 2200, double to = 6500)
    {
        return MakeRun(run, 12000, from, to, dt, seed);
    }
    QStringList Messages() const { return dialogs.MessageTexts(); }
};
