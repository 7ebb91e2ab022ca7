#include "curves/curve_store.h"

#include <algorithm>
#include <cmath>

#include "curves/curve_fit.h"
#include "platform/units.h"

bool CurveCovers(const TCurveStore& store, int c, long long rpm)
{
    const float lo = store.CurveOwnRpmMin[c], hi = store.CurveOwnRpmMax[c];
    return lo > hi || (lo <= rpm && rpm <= hi);
}

WholeRpmRange CurveWholeRange(const TCurveStore& store, int c)
{
    const float lo = store.CurveOwnRpmMin[c], hi = store.CurveOwnRpmMax[c];
    if (lo > hi) return {vcl::Trunc(store.CurveRpmMin), vcl::Trunc(store.CurveRpmMax)};
    return {vcl::Trunc(std::ceil(lo)), vcl::Trunc(std::floor(hi))};
}

int CurveCoeffCountOf(const TCurveStore& store, int c)
{
    if (c < 0) throw vcl::Exception(QStringLiteral("Aucune courbe en mémoire"));
    if (c >= CurveColumns)
        throw vcl::Exception(QStringLiteral("Pas de courbe n° %1 : la mémoire tient %2 courbes au plus")
                                 .arg(c + 1)
                                 .arg(CurveColumns));
    const int own = store.CurveCoeffCounts[c];
    return own >= 0 ? own : store.CoeffCount;
}

vcl::Extended CurveValue(const TCurveStore& store, int c, int rpm, bool wantPower, bool sae, float saeFactor)
{
    const int count = std::min(CurveCoeffCountOf(store, c), CurveCoeffRows);
    vcl::Extended s = RawTorque(&store.CurveCoefficients[0][c], CurveColumns, count, rpm);
    if (wantPower) s = rpm * s * (1.0L / units::TorqueRpmPerCv);
    if (sae) s = s * saeFactor;
    return vcl::CheckFloat(s * 10);
}
