#pragma once
// vehicules.ini and the profile export file: the profile keys, the torque curve
// kept with a vehicle, and the names these files can hold.
#include <QString>
#include <QStringList>

#include "curves/curve_store.h"
#include "platform/inifile.h"

// Keys of the 33 text fields, in the order they are written and read.
QStringList ProfileTextKeys();
// The three radio-pair keys, after the text fields.
extern const char* const ProfileDieselKey;   // "diesel"
extern const char* const ProfileMafKey;      // "maf"
extern const char* const ProfileClvKey;      // "clv"

// Why a vehicle name cannot be saved (a section and a list key that could not be
// read back); empty when it can.
QString VehicleNameProblem(const QString& name);
// Why a vehicle name cannot name an export file beside the program; empty when it can.
QString ExportNameProblem(const QString& name);
// The export file of a vehicle: the program's folder, the name and ".ini".
QString ProfileExportFileName(const QString& name);

// Column of the store that carries a curve read from or written to a file: the
// last curve, or the first column while the store is empty.
int StoredCurveColumn(const TCurveStore& store);
// Reads the vehicle's "nbcoeff", coefficients, "r0" and "rfin" into the store.
// A count beyond the coefficient table is refused: the vehicle then counts as
// having no curve (CoeffCount -1).
void ReadStoredCurve(const vcl::TIniFile& ini, const QString& section, TCurveStore& store);
// Writes the last curve under section: its coefficient count, the engine-speed
// range it was made over and its coefficients.
void WriteStoredCurve(vcl::TIniFile& ini, const QString& section, const TCurveStore& store);
