/*
 * Maps a VehicleProfile onto ini keys through one table of member pointers, so reading and writing
 * share the same keys and order, with the three booleans after the texts. It also checks vehicle
 * names and profile texts before they are stored, finds names that differ only by letter case, and
 * reads and writes the torque curve kept with a vehicle.
 */
#include "vehicle/profile_file.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/sysutils.h"

const char* const ProfileDieselKey = "diesel";
const char* const ProfileMafKey = "maf";
const char* const ProfileClvKey = "clv";

// Built once, on the first call; its array size fixes the count at ProfileTextCount.
const std::array<ProfileTextField, ProfileTextCount>& ProfileTextFields()
{
    using P = VehicleProfile;
    static const std::array<ProfileTextField, ProfileTextCount> fields = {{
        {QStringLiteral("couple conique"), &P::coupleConique},
        {QStringLiteral("1e"), &P::r1}, {QStringLiteral("2e"), &P::r2}, {QStringLiteral("3e"), &P::r3},
        {QStringLiteral("4e"), &P::r4}, {QStringLiteral("5e"), &P::r5}, {QStringLiteral("6e"), &P::r6},
        {QStringLiteral("v1e"), &P::v1}, {QStringLiteral("v2e"), &P::v2}, {QStringLiteral("v3e"), &P::v3},
        {QStringLiteral("v4e"), &P::v4}, {QStringLiteral("v5e"), &P::v5}, {QStringLiteral("v6e"), &P::v6},
        {QStringLiteral("jante"), &P::jante}, {QStringLiteral("aspect"), &P::aspect},
        {QStringLiteral("largeur"), &P::largeur}, {QStringLiteral("PT"), &P::pt},
        {QStringLiteral("inertieR"), &P::inertieR}, {QStringLiteral("inertieT"), &P::inertieT},
        {QStringLiteral("SCX"), &P::scx}, {QStringLiteral("altitude"), &P::altitude},
        {QString::fromUtf8("t°"), &P::temperature}, {QStringLiteral("humidite"), &P::humidite},
        {QStringLiteral("masse"), &P::masse}, {QStringLiteral("masseeqpt"), &P::masseEqpt},
        {QStringLiteral("cylindree"), &P::cylindree}, {QStringLiteral("nbcyl"), &P::nbCyl},
        {QStringLiteral("maxrich"), &P::maxRich}, {QStringLiteral("rhodiesel"), &P::rhoDiesel},
        {QStringLiteral("rhoess"), &P::rhoEss}, {QStringLiteral("txrempl"), &P::txRempl},
        {QStringLiteral("molD"), &P::molD}, {QStringLiteral("molE"), &P::molE},
    }};
    return fields;
}

void ReadVehicleProfile(const vcl::TIniFile& ini, const QString& section, VehicleProfile& profile)
{
    for (const ProfileTextField& f : ProfileTextFields())
        profile.*f.text = ini.ReadString(section, f.key, profile.*f.text);
    // Each boolean reads true when its key is missing.
    profile.diesel = ini.ReadBool(section, QLatin1String(ProfileDieselKey), true);
    profile.maf = ini.ReadBool(section, QLatin1String(ProfileMafKey), true);
    profile.clv = ini.ReadBool(section, QLatin1String(ProfileClvKey), true);
}

void WriteVehicleProfile(vcl::TIniFile& ini, const QString& section, const VehicleProfile& profile)
{
    for (const ProfileTextField& f : ProfileTextFields()) ini.WriteString(section, f.key, profile.*f.text);
    ini.WriteBool(section, QLatin1String(ProfileDieselKey), profile.diesel);
    ini.WriteBool(section, QLatin1String(ProfileMafKey), profile.maf);
    ini.WriteBool(section, QLatin1String(ProfileClvKey), profile.clv);
}

// The checks run in this order and the first one failing gives the message; an empty result means
// the name passes.
QString VehicleNameProblem(const QString& name)
{
    // The name is both a section name and a key of section "liste".
    for (const QChar c : name) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0) || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c == QLatin1Char('='))
            return QStringLiteral("Nom de véhicule refusé : un nom ne peut contenir ni retour à la ligne, "
                                  "ni \"[\", ni \"]\", ni \"=\".");
    }
    // Refuses leading or trailing whitespace of any kind that trimmed removes, not only spaces.
    if (name != name.trimmed())
        return QStringLiteral("Nom de véhicule refusé : un nom ne peut commencer ni finir par un espace.");
    if (name.startsWith(QLatin1Char(';')))
        return QStringLiteral("Nom de véhicule refusé : un nom ne peut commencer par \";\".");
    // Any character that does not survive conversion to the code page and back is refused.
    if (vcl::FromAnsi(vcl::ToAnsi(name)) != name)
        return QStringLiteral("Nom de véhicule refusé : il contient des caractères que le fichier vehicules.ini "
                              "ne peut pas enregistrer.");
    // The comparison ignores case, so "Liste" is refused too.
    if (name.compare(QStringLiteral("liste"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Nom de véhicule refusé : \"liste\" est réservé à la liste des véhicules.");
    return QString();
}

QString ExportNameProblem(const QString& name)
{
    // Slashes, backslashes, "." and ".." are refused because the name becomes part of the export
    // file's path.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return QStringLiteral("Export refusé : le nom du véhicule ne peut contenir ni \"/\" ni \"\\\", "
                              "ni être \".\" ou \"..\", car il nomme le fichier exporté.");
    return QString();
}

QString ProfileTextFault(const QString& text, int maxLength)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return QStringLiteral("contient un retour à la ligne, que le fichier ne peut pas garder");
    if (text.contains(QChar(0))) return QStringLiteral("contient un caractère nul, que le fichier ne peut pas garder");
    // The first character the code page lacks, whole (a surrogate pair is one
    // character), looked for only in a text that does not come back whole.
    if (vcl::FromAnsi(vcl::ToAnsi(text)) != text) {
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString c = text.mid(i, n);
            if (vcl::FromAnsi(vcl::ToAnsi(c)) != c)
                return QStringLiteral("contient « ") + c + QStringLiteral(" », un caractère que le fichier ne peut pas enregistrer");
            i += n;
        }
    }
    // Length is counted in UTF-16 units and checked only after the characters pass.
    if (text.size() > maxLength)
        return QStringLiteral("compte %1 caractères, plus que les %2 qu'il peut afficher").arg(text.size()).arg(maxLength);
    return QString();
}

QString ProfileTextProblem(const QString& caption, const QString& text, int maxLength)
{
    const QString fault = ProfileTextFault(text, maxLength);
    // An empty fault is passed on as it is, so an empty result still means the text can be stored.
    return fault.isEmpty() ? fault : QStringLiteral("le champ « ") + caption + QStringLiteral(" » ") + fault;
}

QString CaseTwin(const QString& name, const QStringList& namesInFile, const QStringList& listed)
{
    // An exact match in the file means no twin, even when another name differs only by case;
    // otherwise the names of the file are searched before the list.
    if (namesInFile.contains(name)) return QString();
    for (const QStringList* names : {&namesInFile, &listed})
        for (const QString& n : *names)
            if (n != name && n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return QString();
}

QString CaseTwinProblem(const QString& twin)
{
    return QStringLiteral("le véhicule « ") + twin +
           QStringLiteral(" » porte déjà ce nom, à la casse près. Chargez-le pour le modifier, ou choisissez un autre nom");
}

QStringList VehicleNamesInFile(const vcl::TIniFile& ini)
{
    // Section names and the keys of "liste" are joined as they are, duplicates included.
    return ini.ReadSections() + ini.ReadSection(QStringLiteral("liste"));
}

QString ProfileExportFileName(const QString& name) { return vcl::ApplicationFolder() + name + QStringLiteral(".ini"); }

std::optional<StoredCurve> ReadStoredCurve(const vcl::TIniFile& ini, const QString& section)
{
    const int count = ini.ReadInteger(section, QStringLiteral("nbcoeff"), -1);
    // The default -1 stands for a missing "nbcoeff"; any negative count or one above
    // CurveCoeffRows gives none, while 0 gives a curve with no coefficients.
    if (count > CurveCoeffRows || count < 0) return std::nullopt;
    StoredCurve curve;
    curve.coeffCount = count;
    for (int i = 0; i < count; ++i)
        curve.coefficients[i] =
            static_cast<double>(ini.ReadFloat(section, QStringLiteral("coeff") + QString::number(i), 0));
    curve.rpmFrom = ini.ReadInteger(section, QStringLiteral("r0"), 0);
    // Missing bounds read as 0 and 32000.
    curve.rpmTo = ini.ReadInteger(section, QStringLiteral("rfin"), 32000);
    return curve;
}

void WriteStoredCurve(vcl::TIniFile& ini, const QString& section, const StoredCurve& curve)
{
    // "nbcoeff" is written as held, while the loop below writes no more than CurveCoeffRows
    // coefficients.
    ini.WriteInteger(section, QStringLiteral("nbcoeff"), curve.coeffCount);
    ini.WriteInteger(section, QStringLiteral("r0"), curve.rpmFrom);
    ini.WriteInteger(section, QStringLiteral("rfin"), curve.rpmTo);
    for (int i = 0; i < std::min(curve.coeffCount, CurveCoeffRows); ++i)
        ini.WriteFloat(section, QStringLiteral("coeff") + QString::number(i), curve.coefficients[i]);
}
