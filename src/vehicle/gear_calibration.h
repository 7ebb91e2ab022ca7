#pragma once
// Gear calibration without widgets: the speed at 1000 rpm of one measured row,
// and the pairing of captured vehicle-speed and engine-speed replies.
#include <QByteArray>
#include <QString>
#include <optional>

namespace gearcal {

// Speed at 1000 rpm of a row read as speed (km/h) at engine speed (rpm), in
// full precision. Empty when either text is exactly "0" (the row is skipped).
// Raises the conversion error on a text that is not a number, and the
// arithmetic error on an engine speed that reads as zero.
std::optional<QString> SpeedPer1000Text(const QString& speedText, const QString& rpmText);

// What one reply of the capture reads.
struct CaptureReading {
    enum class Kind { Other, Acknowledgement, Speed, EngineSpeed };
    Kind kind = Kind::Other;
    int value = 0;   // km/h or rpm
};

// A vehicle-speed answer "410d" gives A km/h; an engine-speed answer "410c"
// gives AB / 4 rpm. A mOByDic acknowledgement carries nothing; anything else,
// a malformed answer included, is Other.
CaptureReading DecodeCaptureReply(const QByteArray& reply);

struct CapturedPair {
    int kmh = 0;
    int rpm = 0;
};

// Pairs a vehicle speed and an engine speed read from consecutive replies:
// each reading completes a pair with the other kind's reading of the reply
// just before it. Any other reply in between breaks the pair; an
// acknowledgement (the request's first half) does not.
class CapturePairing {
public:
    std::optional<CapturedPair> Feed(const QByteArray& reply);
    void Reset() { last_ = {}; }
private:
    CaptureReading last_;
};

} // namespace gearcal
