#pragma once
// Mode 01 values of the engine control unit: one row per value, with its
// request code, its label, the prefix of its answer, how the answer's data
// turn into the value, and what the value's line on the dashboard shows.
// Every row is an item of the dashboard, in table order: its position is the
// item's index, its value slot and its line in the list and on the tab.
// The reply text is lower-case hexadecimal, characters counted from 1: "41",
// the PID, then the data bytes from character 5 (ELM replies are filtered to
// it, mOByDic data frames turned into it).
#include <QByteArray>
#include <QString>
#include <iterator>

// What the dashboard line of a value shows. A value line is polled; the two
// estimate lines show a figure computed from the engine speed and load, and
// their values are never requested (an answer to a manual command is still
// decoded into their slot).
enum class DashboardShows { Value, PowerEstimate, TorqueEstimate };

struct Mode01Value {
    const char* Code;     // request code in upper case, "010C"
    const char* Label;    // what the value is, in the dashboard's words
    const char* Prefix;   // first four characters of its answer, "410c"
    // The value of an answer, as a single-precision float. Raises the
    // conversion error when the data characters are missing or not hexadecimal.
    float (*Decode)(const QByteArray& data);
    DashboardShows Shows = DashboardShows::Value;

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

// The decoders of the rows.
float DecodeA(const QByteArray& data);
float DecodeH(const QByteArray& data);
float DecodeHDiv4(const QByteArray& data);         // engine speed, H div 4
float DecodePercent(const QByteArray& data);       // A x 100 / 255, a real division
float DecodeAMinus40(const QByteArray& data);      // temperatures
float DecodeTrim(const QByteArray& data);          // fuel trim, (A - 128) x 100 / 128
float DecodeRailPressure(const QByteArray& data);  // A x 3
float DecodeAdvance(const QByteArray& data);       // (A - 128) div 2
float DecodeAirFlow(const QByteArray& data);       // H x 0.01

// Every row, in dashboard order. A new value takes one row here: it is
// decoded, listed, polled and shown, and its label control is named after its
// code ("lb" + code).
inline constexpr Mode01Value Rows[] = {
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
    {"012C", "Commande EGR (%)", "412c", DecodePercent, DashboardShows::PowerEstimate},
    {"012F", "Niveau d'essence (%)", "412f", DecodePercent, DashboardShows::TorqueEstimate},
};
constexpr int RowCount = static_cast<int>(std::size(Rows));

// Every row, in table order.
inline const Mode01Value (&Table())[RowCount] { return Rows; }
// The row of a request code ("010C", either case); null when there is none.
const Mode01Value* Find(const QByteArray& code);

// The rows the link's own steps use.
const Mode01Value& ManifoldPressure();   // 010B, kPa
const Mode01Value& EngineSpeed();        // 010C, rpm
const Mode01Value& RoadSpeed();          // 010D, km/h

} // namespace mode01
