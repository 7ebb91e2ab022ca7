#include "vehicle/profile_file.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/sysutils.h"

const char* const ProfileDieselKey = "diesel";
const char* const ProfileMafKey = "maf";
const char* const ProfileClvKey = "clv";

QStringList ProfileTextKeys()
{
    return {QStringLiteral("couple conique"), QStringLiteral("1e"), QStringLiteral("2e"), QStringLiteral("3e"),
            QStringLiteral("4e"), QStringLiteral("5e"), QStringLiteral("6e"), QStringLiteral("v1e"),
            QStringLiteral("v2e"), QStringLiteral("v3e"), QStringLiteral("v4e"), QStringLiteral("v5e"),
            QStringLiteral("v6e"), QStringLiteral("jante"), QStringLiteral("aspect"), QStringLiteral("largeur"),
            QStringLiteral("PT"), QStringLiteral("inertieR"), QStringLiteral("inertieT"), QStringLiteral("SCX"),
            QStringLiteral("altitude"), QString::fromUtf8("t°"), QStringLiteral("humidite"), QStringLiteral("masse"),
            QStringLiteral("masseeqpt"), QStringLiteral("cylindree"), QStringLiteral("nbcyl"),
            QStringLiteral("maxrich"), QStringLiteral("rhodiesel"), QStringLiteral("rhoess"),
            QStringLiteral("txrempl"), QStringLiteral("molD"), QStringLiteral("molE")};
}

QString VehicleNameProblem(const QString& name)
{
    // The name is both a section name and a key of section "liste".
    for (const QChar c : name) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0) || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c == QLatin1Char('='))
            return QStringLiteral("Nom de véhicule refusé : un nom ne peut contenir ni retour à la ligne, "
                                  "ni \"[\", ni \"]\", ni \"=\".");
    }
    if (name != name.trimmed())
        return QStringLiteral("Nom de véhicule refusé : un nom ne peut commencer ni finir par un espace.");
    if (name.startsWith(QLatin1Char(';')))
        return QStringLiteral("Nom de véhicule refusé : un nom ne peut commencer par \";\".");
    if (vcl::FromAnsi(vcl::ToAnsi(name)) != name)
        return QStringLiteral("Nom de véhicule refusé : il contient des caractères que le fichier vehicules.ini "
                              "ne peut pas enregistrer.");
    if (name.compare(QStringLiteral("liste"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Nom de véhicule refusé : \"liste\" est réservé à la liste des véhicules.");
    return QString();
}

QString ExportNameProblem(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return QStringLiteral("Export refusé : le nom du véhicule ne peut contenir ni \"/\" ni \"\\\", "
                              "ni être \".\" ou \"..\", car il nomme le fichier exporté.");
    return QString();
}

QString ProfileExportFileName(const QString& name) { return vcl::ApplicationFolder() + name + QStringLiteral(".ini"); }

int StoredCurveColumn(const TCurveStore& store) { return std::clamp(store.CurveCount - 1, 0, CurveColumns - 1); }

void ReadStoredCurve(const vcl::TIniFile& ini, const QString& section, TCurveStore& store)
{
    int count = ini.ReadInteger(section, QStringLiteral("nbcoeff"), -1);
    if (count > CurveCoeffRows || count < -1) count = -1;
    store.CoeffCount = count;
    const int column = StoredCurveColumn(store);
    for (int i = 0; i < count; ++i)
        store.CurveCoefficients[i][column] =
            static_cast<double>(ini.ReadFloat(section, QStringLiteral("coeff") + QString::number(i), 0));
    if (count != -1) {
        store.CurveCoeffCounts[column] = count;
        store.CurveRpmMin = static_cast<float>(ini.ReadInteger(section, QStringLiteral("r0"), 0));
        store.CurveRpmMax = static_cast<float>(ini.ReadInteger(section, QStringLiteral("rfin"), 32000));
        store.CurveOwnRpmMin[column] = store.CurveRpmMin;
        store.CurveOwnRpmMax[column] = store.CurveRpmMax;
    }
}

void WriteStoredCurve(vcl::TIniFile& ini, const QString& section, const TCurveStore& store)
{
    const int column = StoredCurveColumn(store);
    ini.WriteInteger(section, QStringLiteral("nbcoeff"), CurveCoeffCountOf(store, column));
    // The curve's own range, not the one of all the curves shown: read back, it
    // is the range the curve is drawn, scanned and read over.
    const WholeRpmRange range = CurveWholeRange(store, column);
    ini.WriteInteger(section, QStringLiteral("r0"), static_cast<int>(range.from));
    ini.WriteInteger(section, QStringLiteral("rfin"), static_cast<int>(range.to));
    const int count = std::min(CurveCoeffCountOf(store, column), CurveCoeffRows);
    for (int i = 0; i < count; ++i)
        ini.WriteFloat(section, QStringLiteral("coeff") + QString::number(i), store.CurveCoefficients[i][column]);
}
