#pragma once
// The interface conversation reduced to plain functions: reply filter and
// tokens, mOByDic frames and protocol names, the online test, trace texts.
#include <QByteArray>
#include <QString>

// The kind of a complete reply. The status trace shows it as a short
// upper-case text (ReplyTokenText): "UNDEF", "ATZ", "MOBYACK", ...
enum class ReplyToken {
    Undef,          // nothing recognised; also every mOByDic data frame
    Atz,            // the banner of an ELM interface
    Lv0Warn,        // "CAN ERROR" of an ELM327
    Ate0,           // echo off confirmed
    Atfi,           // fast initialisation confirmed
    Unkn,           // a lone "?": the ELM did not know the command
    NoData,         // "NO DATA"
    Answ,           // a mode 01 answer, starting with 41
    BusOk,          // "BUS INIT: ...OK"
    BusErr,         // "BUS INIT: ...ERROR" or "BUS ERROR"
    MobyAck,        // mOByDic acknowledgement 0x06
    MobyData,       // mOByDic reply starting with 0x29
    MobyFalseReq,   // mOByDic refusal 0x02 0x00
    MobyProto,      // mOByDic protocol report 0x05 b1 b2
    MobyNoProto,    // mOByDic protocol report 0x05 0x00 0x00: no protocol found
};

// The text of a token as the status trace shows it.
QString ReplyTokenText(ReplyToken token);

namespace obdlink {

// ELM reply reduced to the characters the prefix table compares, lower case.
QByteArray FilterElmReply(const QByteArray& reply);
// Token of a filtered ELM reply; the last matching prefix row wins.
ReplyToken ElmToken(const QByteArray& filtered);

// Token of a raw mOByDic reply from its first bytes (before protocol handling).
ReplyToken MobyToken(const QByteArray& reply);
// Name of the protocol in a report 0x05 b1 b2; "réservé" for unknown pairs.
QString MobyProtocolName(unsigned char b1, unsigned char b2);

// The mOByDic completion tests, each on the whole buffer.
// A refusal 0x02 0x00, or a protocol report of exactly three bytes.
bool MobyIsRefusalOrReport(const QByteArray& buffer);
// Exactly the acknowledgement byte 0x06.
bool MobyIsAck(const QByteArray& buffer);
// Exactly one data frame: 0x02, n (signed, not 0), then n bytes.
bool MobyIsCompleteFrame(const QByteArray& buffer);
// Lower-case hex text of the data bytes of a complete frame (empty for n <= 4).
QByteArray MobyFrameText(const QByteArray& frame);

// The link's online test on the data of a reply.
bool PassesOnlineTest(const QByteArray& data);

// Time stamp of a data trace line: the fraction of the day of `now`.
QString TraceTimeStamp(double now);
// Raw bytes shown on one memo line: Windows-1252, control bytes as their
// visible symbols (a carriage return would otherwise split the line).
QString TraceBytes(const QByteArray& bytes);
// A font family that has every symbol TraceBytes shows.
inline constexpr const char* TraceSymbolsFamily = "FreeSans";

} // namespace obdlink
