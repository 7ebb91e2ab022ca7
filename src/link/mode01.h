#pragma once
// Mode 01 values of the engine control unit: one row per value, with its
// request code, its label, the prefix of its answer and how the answer's data
// turn into the value. The reply text is lower-case hexadecimal, characters
// counted from 1: "41", the PID, then the data bytes from character 5 (ELM
// replies are filtered to it, mOByDic data frames turned into it).
#include <QByteArray>
#include <QString>
#include <vector>

struct Mode01Value {
    const char* Code;     // request code in upper case, "010C"
    const char* Label;    // what the value is, in the dashboard's words
    const char* Prefix;   // first four characters of its answer, "410c"
    // The value of an answer, as a single-precision float. Raises the
    // conversion error when the data characters are missing or not hexadecimal.
    float (*Decode)(const QByteArray& data);

    // The answer is this value's (its first four characters are the prefix).
    bool Answers(const QByteArray& data) const;
    // The request as the link sends it: the code in lower case and "\r".
    QByteArray Request() const;
    QString LabelText() const { return QString::fromUtf8(Label); }
};

namespace mode01 {

// Data readers shared by the decoders.
// A: characters 5 and 6 read as a hexadecimal byte.
int A(const QByteArray& data);
// H: characters 5 to 8, or as many of them as the answer holds (A × 256 + B,
// or A alone with one data byte).
int H(const QByteArray& data);

// Every row, in PID order.
const std::vector<Mode01Value>& Table();
// The row of a request code ("010C", either case); null when there is none.
const Mode01Value* Find(const QByteArray& code);

// The rows the link's own steps use.
const Mode01Value& ManifoldPressure();   // 010B, kPa
const Mode01Value& EngineSpeed();        // 010C, rpm
const Mode01Value& RoadSpeed();          // 010D, km/h

} // namespace mode01
