#include "curves/curve_store.h"

#include <algorithm>

#include "curves/curve_fit.h"
#include "platform/units.h"

RpmRange CurveRange(const TCurveStore& store, int c)
{
    const float lo = store.CurveOwnRpmMin[c], hi = store.CurveOwnRpmMax[c];
    if (vcl::Trunc(lo) > hi) return {store.CurveRpmMin, store.CurveRpmMax};
    return {lo, hi};
}

bool CurveCovers(const TCurveStore& store, int c, long long rpm)
{
    const RpmRange r = CurveRange(store, c);
    return vcl::Trunc(r.lo) <= rpm && rpm <= r.hi;
}

WholeRpmRange CurveWholeRange(const TCurveStore& store, int c)
{
    const RpmRange r = CurveRange(store, c);
    return {vcl::Trunc(r.lo), vcl::Trunc(r.hi)};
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
