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

class PowerTab : public ::testing::Test {
protected:
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    RunSample run[12000];

    void SetUp() override
    {
        InitMainUnitGlobals();
        ResetCurveState();
        RoadLoadConstants = TRoadLoadConstants();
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
