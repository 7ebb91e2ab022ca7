/*
 * Turns adapter replies into tokens and display text. Text replies are reduced by FilterElmReply
 * to lowercase digits, '?' and a fixed set of letters, and ElmToken then matches the result
 * against a table of prefixes at given positions. Binary replies are classified by their first
 * byte and checked for completeness against their length byte; a complete frame's data bytes then
 * become lowercase hex. PassesOnlineTest accepts markers of either form, and the trace helpers
 * render timestamps and raw bytes for display.
 */
#include "link/framing.h"

#include <cmath>

#include "platform/encoding.h"
#include "platform/sysutils.h"

QString ReplyTokenText(ReplyToken token)
{
    switch (token) {
    case ReplyToken::Undef: return QStringLiteral("UNDEF");
    case ReplyToken::Atz: return QStringLiteral("ATZ");
    case ReplyToken::Lv0Warn: return QStringLiteral("LV0_WARN");
    case ReplyToken::Ate0: return QStringLiteral("ATE0");
    case ReplyToken::Atfi: return QStringLiteral("ATFI");
    case ReplyToken::Unkn: return QStringLiteral("UNKN");
    case ReplyToken::NoData: return QStringLiteral("NODATA");
    case ReplyToken::Answ: return QStringLiteral("ANSW");
    case ReplyToken::BusOk: return QStringLiteral("BUS_OK");
    case ReplyToken::BusErr: return QStringLiteral("BUS_ERR");
    case ReplyToken::MobyAck: return QStringLiteral("MOBYACK");
    case ReplyToken::MobyData: return QStringLiteral("MOBYDATA");
    case ReplyToken::MobyFalseReq: return QStringLiteral("MOBYFALSEREQ");
    case ReplyToken::MobyProto: return QStringLiteral("MOBYPROTO");
    case ReplyToken::MobyNoProto: return QStringLiteral("MOBYNOPROTO");
    }
    return QStringLiteral("UNDEF");
}

namespace obdlink {

namespace {
// The character is case-folded first, so the test ignores case. Spaces, CR, ':', '.' and '>' are
// dropped, as are letters missing from the list, such as g or p.
bool Kept(char c)
{
    const char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (l >= '0' && l <= '9') return true;
    if (l == '?') return true;
    static const char letters[] = "abcdefhiklmnorstuvz";
    for (const char* p = letters; *p; ++p)
        if (*p == l) return true;
    return false;
}

// Characters from a 1-based position; a row running past the end compares
// fewer characters and so does not match.
bool RowMatches(const QByteArray& text, int pos, const char* expected)
{
    const QByteArray want(expected);
    return text.mid(pos - 1, want.size()) == want;
}
} // namespace

// For example, "BUS INIT: ...OK\r>" becomes "businitok".
QByteArray FilterElmReply(const QByteArray& reply)
{
    QByteArray out;
    out.reserve(reply.size());
    for (char c : reply) {
        if (!Kept(c)) continue;
        out.append((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
    }
    return out;
}

// Every row is tried and the last match wins, so row order matters. "ATZ\r\rELM327" filters to
// "atzelm327", which matches both the row at position 1 and "elm32" at position 4. No match leaves
// Undef.
ReplyToken ElmToken(const QByteArray& filtered)
{
    using T = ReplyToken;
    struct Row { int pos; const char* text; ReplyToken token; };
    static const Row rows[] = {
        {1, "atzelm32", T::Atz},     {1, "canerror", T::Lv0Warn},    {1, "elm32", T::Atz},
        {4, "elm32", T::Atz},        {1, "ate0ok", T::Ate0},         {1, "atfiok", T::Atfi},
        {1, "?", T::Unkn},           {1, "nodata", T::NoData},       {1, "41", T::Answ},
        {1, "businitok", T::BusOk},  {1, "businiterror", T::BusErr}, {1, "buserror", T::BusErr},
    };
    ReplyToken token = T::Undef;
    for (const Row& r : rows)
        if (RowMatches(filtered, r.pos, r.text)) token = r.token;
    return token;
}

// Only the first byte decides, except that 0x02 also needs a zero second byte. An empty reply, or
// any other first byte, gives Undef.
ReplyToken MobyToken(const QByteArray& reply)
{
    ReplyToken token = ReplyToken::Undef;
    if (reply.isEmpty()) return token;
    const unsigned char b0 = static_cast<unsigned char>(reply[0]);
    if (b0 == 0x06) token = ReplyToken::MobyAck;
    if (b0 == 0x29) token = ReplyToken::MobyData;
    if (b0 == 0x02 && reply.size() >= 2 && reply[1] == 0) token = ReplyToken::MobyFalseReq;
    if (b0 == 0x05) token = ReplyToken::MobyProto;
    return token;
}

// A protocol is named only when exactly one of the two bytes is zero; both zero, or both nonzero,
// give "réservé".
QString MobyProtocolName(unsigned char b1, unsigned char b2)
{
    if (b1 == 0) {
        // The codes are decimal values of the byte.
        switch (b2) {
        case 1: return QStringLiteral("ISO9141-2 08 08");
        case 2: return QStringLiteral("ISO9141-2 94 94");
        case 4: return QStringLiteral("KWP2000 slow init");
        case 8: return QStringLiteral("KWP2000 fast init");
        case 10: return QStringLiteral("J1850 PWM");
        case 20: return QStringLiteral("J1850 VPWM");
        case 40: return QStringLiteral("CAN 11 ident 250 KB");
        case 80: return QStringLiteral("CAN 11 ident 500 KB");
        default: break;
        }
    }
    if (b2 == 0) {
        if (b1 == 1) return QStringLiteral("CAN 29 ident 250 KB");
        if (b1 == 2) return QStringLiteral("CAN 29 ident 500 KB");
    }
    return QStringLiteral("réservé");
}

// 0x02 0x00 counts at any length of two or more, but 0x05 counts only at exactly three bytes.
bool MobyIsRefusalOrReport(const QByteArray& buffer)
{
    if (buffer.size() < 2) return false;
    if (buffer[0] == 0x02 && buffer[1] == 0x00) return true;
    return buffer[0] == 0x05 && buffer.size() == 3;
}

bool MobyIsAck(const QByteArray& buffer) { return buffer.size() == 1 && buffer[0] == 0x06; }

// A frame is 0x02, a length n and then n more bytes, so n = 7 needs exactly 9 bytes.
bool MobyIsCompleteFrame(const QByteArray& buffer)
{
    if (buffer.size() < 2 || buffer[0] != 0x02) return false;
    // The length byte is signed: 0x80 and above never complete a frame.
    const int n = static_cast<signed char>(buffer[1]);
    return n != 0 && buffer.size() == n + 2;
}

// For n = 7 in a 9-byte frame, offsets 5, 6 and 7 give six hex characters. A negative length
// yields empty text.
QByteArray MobyFrameText(const QByteArray& frame)
{
    if (frame.size() < 2) return QByteArray();
    const int n = static_cast<signed char>(frame[1]);
    QByteArray out;
    // Data bytes at offsets 5 to n; header and final byte are skipped.
    for (int i = 5; i <= n && i < frame.size(); ++i) out += frame.mid(i, 1).toHex();
    return out.toLower();
}

// Accepts a 410c answer at the start or at offset 9, a reply whose first character is '6', or a
// binary reply whose first byte is 0x05.
bool PassesOnlineTest(const QByteArray& data)
{
    if (data.mid(0, 4) == "410c") return true;
    if (data.mid(9, 4) == "410c") return true;
    if (!data.isEmpty() && data[0] == '6') return true;
    if (!data.isEmpty() && data[0] == 0x05) return true;
    return false;
}

QString TraceTimeStamp(double now)
{
    return vcl::FloatToStr(static_cast<vcl::Extended>(now - std::trunc(now)));
}

// Control characters become their Unicode Control Pictures, so CR (0x0D) shows as U+240D, and DEL
// becomes U+2421. This keeps a trace on one line.
QString TraceBytes(const QByteArray& bytes)
{
    QString text = vcl::FromAnsi(bytes);
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if (u < 0x20) c = QChar(ushort(0x2400 + u));
        else if (u == 0x7F) c = QChar(ushort(0x2421));
    }
    return text;
}

} // namespace obdlink
