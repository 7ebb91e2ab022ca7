/*
 * Turns the texts of a calibration row into a speed at 1000 rpm, decodes capture replies by their
 * four-character prefix, and pairs readings. CapturePairing keeps only the last reading that is
 * not an acknowledgement, and Feed compares each new reply against it.
 */
#include "vehicle/gear_calibration.h"

#include "platform/sysutils.h"

namespace gearcal {

std::optional<QString> SpeedPer1000Text(const QString& speedText, const QString& rpmText)
{
    // Only the exact text "0" is skipped; "0.0" still goes on to the division.
    if (rpmText == QLatin1String("0") || speedText == QLatin1String("0")) return std::nullopt;
    const vcl::Extended speed = vcl::StrToFloat(speedText);
    const vcl::Extended rpm = vcl::StrToFloat(rpmText);
    // For example, 40 and 2000 give 40 × 1000 / 2000 = 20.
    return vcl::FloatToStr(vcl::FDiv(speed * 1000, rpm));
}

namespace {

// Characters from..from+length of the reply as a hexadecimal number; -1 when
// they are missing or not all hexadecimal digits.
int HexDigits(const QByteArray& reply, int from, int length)
{
    if (reply.size() < from + length) return -1;
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        const char c = reply[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

CaptureReading DecodeCaptureReply(const QByteArray& reply)
{
    using Kind = CaptureReading::Kind;
    if (reply.size() == 1 && reply[0] == '\x06') return {Kind::Acknowledgement, 0};
    const QByteArray head = reply.left(4);
    if (head == "410d") {
        const int kmh = HexDigits(reply, 4, 2);
        if (kmh >= 0) return {Kind::Speed, kmh};
    } else if (head == "410c") {
        const int ab = HexDigits(reply, 4, 4);
        // "410c1AF8" gives 0x1AF8 = 6904, then 6904 / 4 = 1726 rpm; the integer division drops the
        // remainder.
        if (ab >= 0) return {Kind::EngineSpeed, ab / 4};
    }
    return {};
}

std::optional<CapturedPair> CapturePairing::Feed(const QByteArray& reply)
{
    using Kind = CaptureReading::Kind;
    const CaptureReading now = DecodeCaptureReply(reply);
    // An acknowledgement leaves last_ as it was, so a pair can span it.
    if (now.kind == Kind::Acknowledgement) return std::nullopt;
    const CaptureReading before = last_;
    // Every other reply replaces last_, so an Other reply breaks a pair. After a pair, last_ holds
    // the newer reading, which can pair again with the next reply of the other kind.
    last_ = now;
    if (now.kind == Kind::Speed && before.kind == Kind::EngineSpeed) return CapturedPair{now.value, before.value};
    if (now.kind == Kind::EngineSpeed && before.kind == Kind::Speed) return CapturedPair{before.value, now.value};
    return std::nullopt;
}

} // namespace gearcal
