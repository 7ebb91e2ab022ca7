/*
 * Turns the text of a mode 01 reply into the value of its row, and looks rows up by request code.
 * Every decoder reads its data through HexData, which takes the characters after the
 * four-character prefix as a hexadecimal number. Find scans Rows in table order, and the named
 * accessors go through Row, which asserts that their code is in the table.
 */
#include "link/mode01.h"

#include "platform/sysutils.h"

namespace mode01 {

namespace {

// Takes up to `length` characters from the fifth on, behind the "$" that StrToInt reads as
// hexadecimal: "410c1af8" with length 4 gives "$1af8", 6904.
int HexData(const QByteArray& data, int length)
{
    return vcl::StrToInt(QStringLiteral("$") + QString::fromLatin1(data.mid(4, length)));
}

// For the codes the link itself names; a code missing from Rows trips the assertion instead of
// returning null.
const Mode01Value& Row(const char* code)
{
    const Mode01Value* row = Find(code);
    Q_ASSERT(row);
    return *row;
}

} // namespace

using vcl::Extended;

int A(const QByteArray& data) { return HexData(data, 2); }
int H(const QByteArray& data) { return HexData(data, 4); }

float DecodeA(const QByteArray& data) { return static_cast<float>(A(data)); }
// The integer division comes before the cast: 6904 / 4 gives 1726 rpm, with any remainder dropped.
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
// "411001f4" reads H as 500, which gives 5 g/s.
float DecodeAirFlow(const QByteArray& data) { return static_cast<float>(H(data) * static_cast<Extended>(0.01L)); }

// The query is upper-cased first, so "010c" and "010C" find the same row.
const Mode01Value* Find(const QByteArray& code)
{
    const QByteArray upper = code.toUpper();
    for (const Mode01Value& row : Rows)
        if (upper == row.Code) return &row;
    return nullptr;
}

const Mode01Value& ManifoldPressure() { return Row("010B"); }
const Mode01Value& EngineSpeed() { return Row("010C"); }
const Mode01Value& RoadSpeed() { return Row("010D"); }

} // namespace mode01

bool Mode01Value::Answers(const QByteArray& data) const { return data.left(4) == Prefix; }

// "010C" goes out as "010c\r".
QByteArray Mode01Value::Request() const { return QByteArray(Code).toLower() + '\r'; }
