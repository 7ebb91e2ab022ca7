#include "link/mode01.h"

#include "platform/sysutils.h"

namespace mode01 {

namespace {

int HexData(const QByteArray& data, int length)
{
    return vcl::StrToInt(QStringLiteral("$") + QString::fromLatin1(data.mid(4, length)));
}

using vcl::Extended;

float DecodeA(const QByteArray& data) { return static_cast<float>(A(data)); }
float DecodeHDiv4(const QByteArray& data) { return static_cast<float>(H(data) / 4); }
float DecodeH(const QByteArray& data) { return static_cast<float>(H(data)); }
// Percentages of a byte (load, throttle, EGR, fuel level), as real numbers.
float DecodePercent(const QByteArray& data) { return static_cast<float>(A(data) * 100 / static_cast<Extended>(255)); }
// Temperatures: A - 40 °C.
float DecodeAMinus40(const QByteArray& data) { return static_cast<float>(A(data) - 40); }
// Fuel trim, -100 to 99.21875 % in steps of 0.78125.
float DecodeTrim(const QByteArray& data) { return static_cast<float>((A(data) - 128) * 100 / static_cast<Extended>(128)); }
float DecodeRailPressure(const QByteArray& data) { return static_cast<float>(A(data) * 3); }
// Timing advance in whole degrees, truncated toward zero.
float DecodeAdvance(const QByteArray& data) { return static_cast<float>((A(data) - 128) / 2); }
float DecodeAirFlow(const QByteArray& data) { return static_cast<float>(H(data) * static_cast<Extended>(0.01L)); }

const Mode01Value& Row(const char* code)
{
    const Mode01Value* row = Find(code);
    Q_ASSERT(row);
    return *row;
}

} // namespace

int A(const QByteArray& data) { return HexData(data, 2); }
int H(const QByteArray& data) { return HexData(data, 4); }

const std::vector<Mode01Value>& Table()
{
    // New values of the dashboard take their row here, in PID order.
    static const std::vector<Mode01Value> rows = {
        {"0104", "Charge calculée (%)", "4104", DecodePercent},
        {"0105", "T° liq. refr.(°C)", "4105", DecodeAMinus40},
        {"0106", "Richesse court terme 1-3", "4106", DecodeTrim},
        {"0107", "Richesse long terme 1-3", "4107", DecodeH},
        {"0108", "Richesse court terme 2-4", "4108", DecodeH},
        {"0109", "Richesse long terme 2-4", "4109", DecodeH},
        {"010A", "Pression rampe carburant (kPa)", "410a", DecodeRailPressure},
        {"010B", "Psi collecteur adm. (kPa)", "410b", DecodeA},
        {"010C", "Régime (tr/mn)", "410c", DecodeHDiv4},
        {"010D", "Vitesse (km/h)", "410d", DecodeA},
        {"010E", "Avance à l'allumage (°)", "410e", DecodeAdvance},
        {"010F", "T° air admis (°C)", "410f", DecodeAMinus40},
        {"0110", "Débit massique air (g/s)", "4110", DecodeAirFlow},
        {"0111", "Ouverture papillon (%)", "4111", DecodePercent},
        {"012C", "Commande EGR (%)", "412c", DecodePercent},
        {"012F", "Niveau d'essence (%)", "412f", DecodePercent},
    };
    return rows;
}

const Mode01Value* Find(const QByteArray& code)
{
    const QByteArray upper = code.toUpper();
    for (const Mode01Value& row : Table())
        if (upper == row.Code) return &row;
    return nullptr;
}

const Mode01Value& ManifoldPressure() { return Row("010B"); }
const Mode01Value& EngineSpeed() { return Row("010C"); }
const Mode01Value& RoadSpeed() { return Row("010D"); }

} // namespace mode01

bool Mode01Value::Answers(const QByteArray& data) const { return data.left(4) == Prefix; }

QByteArray Mode01Value::Request() const { return QByteArray(Code).toLower() + '\r'; }
