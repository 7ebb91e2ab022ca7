#include "link/mode01.h"

#include "platform/sysutils.h"

namespace mode01 {

namespace {

int HexData(const QByteArray& data, int length)
{
    return vcl::StrToInt(QStringLiteral("$") + QString::fromLatin1(data.mid(4, length)));
}

float DecodeA(const QByteArray& data) { return static_cast<float>(A(data)); }
float DecodeHDiv4(const QByteArray& data) { return static_cast<float>(H(data) / 4); }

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
        {"010B", "Psi collecteur adm. (kPa)", "410b", DecodeA},
        {"010C", "Régime (tr/mn)", "410c", DecodeHDiv4},
        {"010D", "Vitesse (km/h)", "410d", DecodeA},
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
