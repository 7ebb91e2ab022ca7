#pragma once
// The form's default road-load inputs, as the edits hold them at start.
#include "curves/roadload.h"

inline RoadLoadInputs Defaults()
{
    RoadLoadInputs in;
    in.altitude = "990";
    in.temp = "20";
    in.scx = "0,63";
    in.masse = "1000";
    in.smasse = "0";
    in.f = "0,015";
    in.pt = "15";
    in.humidite = "50";
    return in;
}

inline InertiaInputs DefaultInertia() { return {"0,16", "1,8144", "15"}; }

inline TRoadLoadConstants DefaultConstants()
{
    TRoadLoadConstants c;
    ComputeRoadLoadConstants(Defaults(), c);
    return c;
}
