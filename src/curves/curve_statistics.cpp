/*
 * Works out the figures shown under the curves from the store's maxima and from sampling the last
 * curve every 10 rpm. done is called after each group, so a caller can set each label as its
 * figure appears. A division by zero further on leaves the earlier labels set.
 */
#include "curves/curve_statistics.h"

#include "platform/units.h"

namespace {

using vcl::Extended;
using vcl::FDiv;
using vcl::Trunc;

QString Whole(Extended v) { return vcl::IntToStr(Trunc(v)); }

}  // namespace

CurveStatistics ComputeCurveStatistics(const TCurveStore& store, const CurveReader& read,
                                       const std::function<Extended()>& displacement,
                                       const std::function<void(CurveStat, const CurveStatistics&)>& done)
{
    CurveStatistics st;
    // An empty done is skipped.
    const auto give = [&](CurveStat stat) {
        if (done) done(stat, st);
    };
    const Extended pmax = store.CurvePowerMax(), cmax = store.CurveTorqueMax();
    const Extended np = store.CurvePowerMaxRpm(), nc = store.CurveTorqueMaxRpm(), cp = store.CurveTorqueAtPowerMax();
    st.powerCv = pmax * 0.1L;
    st.powerKw = pmax / units::CvTenthsPerKw;
    st.powerRpm = np;
    give(CurveStat::Pmax);
    st.torqueNm = cmax * 0.1L;
    st.torqueRpm = nc;
    give(CurveStat::Cmax);
    // Elasticity is (np / nc) × (cp / cmax), truncated to hundredths. With 6000, 4000, 2500 and
    // 2700: 150 × 2500 / 2700 = 138.8, which gives 1.38.
    st.elasticity = Trunc(FDiv(FDiv(np * 100, nc) * cp, cmax)) * 0.01L;
    give(CurveStat::Elasticite);
    // Torque at maximum power, as a percentage of maximum torque.
    st.powerTorqueRatio = FDiv(100 * cp, cmax);
    give(CurveStat::PCratio);
    // The displacement is read afresh for each figure. With cmax 2700 and 2000 cm3: 3391.2 / 20 =
    // 169.56, which gives 169 and so 16.9 bar.
    st.meanPressureBar = Trunc(FDiv(cmax * 1.256L, displacement() * 0.01L)) * 0.1L;
    give(CurveStat::MeanPsi);
    st.cvPerLitre = FDiv(pmax * 0.1L, displacement() * 0.001L);
    st.kwPerLitre = FDiv(pmax / units::CvTenthsPerKw, displacement() * 0.001L);
    give(CurveStat::Pspe);
    st.nmPerLitre = FDiv(cmax * 0.1L, displacement() * 0.001L);
    give(CurveStat::Cspe);

    // Mean power of the last curve over its range, every 10 rpm.
    float sum = 0, top = 0;
    int samples = 0;
    // At least one curve is needed: only the last one is sampled.
    const int last = store.CurveCount() - 1;
    const RpmRange range = CurveRange(store, last);
    for (long long rpm = Trunc(range.lo); rpm <= range.hi; rpm += 10) {
        const float p = vcl::Single(read(last, static_cast<int>(rpm), true));
        if (p > top) top = p;
        // The running sum is rounded to single precision at each step.
        sum = vcl::Single(Extended(sum) + p);
        ++samples;
    }
    st.topPower10 = top;
    // The fill ratio is the mean over the top. A zero top or an empty range raises the FDiv error.
    st.fillRatio = vcl::Single(FDiv(vcl::Single(FDiv(sum, top)), samples));
    give(CurveStat::CoeffRempl);
    // With a ratio of 0.8 and a top of 1152: 921.6, which gives 921 and so 92.1 cv.
    st.effectivePowerCv = Trunc(Extended(st.fillRatio) * top) * 0.1L;
    give(CurveStat::PowEff);
    return st;
}

QString CurveStatText(CurveStat stat, const CurveStatistics& s)
{
    switch (stat) {
    case CurveStat::Pmax:
        return Whole(s.powerCv) + QStringLiteral("cv (") + Whole(s.powerKw) + QStringLiteral("kW) - ") +
               Whole(s.powerRpm) + QStringLiteral("tr/mn");
    case CurveStat::Cmax: return Whole(s.torqueNm) + QStringLiteral("Nm - ") + Whole(s.torqueRpm) + QStringLiteral("tr/mn");
    case CurveStat::Elasticite: return vcl::FloatToStr(s.elasticity);
    case CurveStat::PCratio: return Whole(s.powerTorqueRatio) + QStringLiteral("%");
    case CurveStat::MeanPsi: return vcl::FloatToStr(s.meanPressureBar) + QStringLiteral("bar");
    case CurveStat::Pspe:
        return Whole(s.cvPerLitre) + QStringLiteral("cv/L (") + Whole(s.kwPerLitre) + QStringLiteral("kW/L)");
    case CurveStat::Cspe: return Whole(s.nmPerLitre) + QStringLiteral("Nm/L");
    case CurveStat::CoeffRempl: return Whole(Extended(s.fillRatio) * 100) + QStringLiteral("%");
    case CurveStat::PowEff: return vcl::FloatToStr(s.effectivePowerCv) + QStringLiteral("cv");
    }
    return QString();
}
