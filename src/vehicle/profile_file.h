#pragma once
// vehicules.ini and the profile export file: the profile keys, the torque curve
// kept with a vehicle, and the names these files can hold.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "curves/curve_store.h"
#include "platform/inifile.h"

// One vehicle's parameter set: the 33 texts of the edits, stored and loaded
// exactly as typed, and the three radio pairs.
struct VehicleProfile {
    QString coupleConique, r1, r2, r3, r4, r5, r6, v1, v2, v3, v4, v5, v6;
    QString jante, aspect, largeur, pt, inertieR, inertieT, scx, altitude, temperature, humidite;
    QString masse, masseEqpt, cylindree, nbCyl, maxRich, rhoDiesel, rhoEss, txRempl, molD, molE;
    bool diesel = true;
    bool maf = true;
    bool clv = true;
};

// The texts with their keys, in the order they are written and read.
struct ProfileTextField {
    QString key;
    QString VehicleProfile::*text;
};
constexpr int ProfileTextCount = 33;
const std::array<ProfileTextField, ProfileTextCount>& ProfileTextFields();
// The three radio-pair keys, after the texts.
extern const char* const ProfileDieselKey;   // "diesel"
extern const char* const ProfileMafKey;      // "maf"
extern const char* const ProfileClvKey;      // "clv"

// Reads section's keys over profile: a missing text keeps the one profile had;
// a missing boolean, or one that is not a whole number, reads true.
void ReadVehicleProfile(const vcl::TIniFile& ini, const QString& section, VehicleProfile& profile);
// Writes the 36 keys of profile into section, in their order.
void WriteVehicleProfile(vcl::TIniFile& ini, const QString& section, const VehicleProfile& profile);

// Why a vehicle name cannot be saved (a section and a list key that could not be
// read back); empty when it can.
QString VehicleNameProblem(const QString& name);
// Why a vehicle name cannot name an export file beside the program; empty when it can.
QString ExportNameProblem(const QString& name);

// Why a profile text, shown in the field of that caption, could not be stored
// and shown again whole: a line break or a NUL (which would open a line of
// its own in the file), a character Windows-1252 lacks (which the file would
// hold as "?"), or more characters than the field's edit holds (maxLength).
// Empty when it can; else the end of a message ("le champ « Couple conique »
// contient un retour à la ligne, ...").
QString ProfileTextProblem(const QString& caption, const QString& text, int maxLength);
// What ProfileTextProblem says of text, without the field ("contient un
// retour à la ligne, ..."); empty when it can be stored.
QString ProfileTextFault(const QString& text, int maxLength);

// The vehicle that name would be taken for: a name of the file (a section or a
// key of "liste") or of the list equal to it but for letter case, when the file
// holds no name spelt exactly as name. Empty when there is none.
QString CaseTwin(const QString& name, const QStringList& namesInFile, const QStringList& listed);
// The end of the message refusing name for that twin.
QString CaseTwinProblem(const QString& twin);
// Every vehicle name the file holds: its sections and the keys of "liste".
QStringList VehicleNamesInFile(const vcl::TIniFile& ini);
// The export file of a vehicle: the program's folder, the name and ".ini".
QString ProfileExportFileName(const QString& name);

// The vehicle's stored curve in section: "nbcoeff", its coefficients, "r0"
// and "rfin". None without "nbcoeff" (or with -1), and for a count the
// coefficient table cannot hold.
std::optional<StoredCurve> ReadStoredCurve(const vcl::TIniFile& ini, const QString& section);
// Writes curve under section: "nbcoeff", "r0", "rfin", then "coeff0" ... in
// that order.
void WriteStoredCurve(vcl::TIniFile& ini, const QString& section, const StoredCurve& curve);
