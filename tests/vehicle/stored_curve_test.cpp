// A vehicle's stored curve between vehicules.ini and the curve store: read,
// taken by the store (an add, or the carriage of an export or an import), given
// back and written again, byte for byte, in both locales.
#include <gtest/gtest.h>

#include "curves/curve_add.h"
#include "curves/curve_store.h"
#include "platform/inifile.h"
#include "support/curve_store_fixture.h"
#include "support/locale_guard.h"
#include "support/temp_folder.h"
#include "vehicle/profile_file.h"

namespace {

// Curve keys as files made on a French Windows machine hold them.
struct CurveKeys {
    const char* name;
    const char* keys;
};
const CurveKeys kCurves[] = {
    {"three coefficients", "nbcoeff=3\r\nr0=1500\r\nrfin=6500\r\ncoeff0=-1,5E-6\r\ncoeff1=0,12\r\ncoeff2=45,5\r\n"},
    {"fifteen digits and exponents",
     "nbcoeff=6\r\nr0=2217\r\nrfin=6493\r\ncoeff0=1,23456789012346E-18\r\ncoeff1=-8,5E-14\r\n"
     "coeff2=3,14159265358979E-7\r\ncoeff3=-0,00123456789012346\r\ncoeff4=123456,789012346\r\ncoeff5=0\r\n"},
    {"no coefficient", "nbcoeff=0\r\nr0=2000\r\nrfin=5000\r\n"},
    {"one engine speed", "nbcoeff=1\r\nr0=3013\r\nrfin=3013\r\ncoeff0=150\r\n"},
    {"range upside down", "nbcoeff=2\r\nr0=6500\r\nrfin=1500\r\ncoeff0=0,01\r\ncoeff1=100\r\n"},
    {"twenty coefficients",
     "nbcoeff=20\r\nr0=1000\r\nrfin=7000\r\ncoeff0=1E-60\r\ncoeff1=-2E-56\r\ncoeff2=3E-52\r\ncoeff3=-4E-48\r\n"
     "coeff4=5E-44\r\ncoeff5=-6E-40\r\ncoeff6=7E-36\r\ncoeff7=-8E-32\r\ncoeff8=9E-28\r\ncoeff9=-1E-24\r\n"
     "coeff10=1,1E-20\r\ncoeff11=-1,2E-16\r\ncoeff12=1,3E-12\r\ncoeff13=-1,4E-8\r\ncoeff14=0,00015\r\n"
     "coeff15=-1,6\r\ncoeff16=17\r\ncoeff17=-180\r\ncoeff18=1900\r\ncoeff19=-20000\r\n"},
};

QByteArray SectionOf(const QString& keys, QChar separator)
{
    QString text = QStringLiteral("[Clio]\r\n") + keys;
    return text.replace(QLatin1Char(','), separator).toLatin1();
}

// The curve given back by the store, written into a file of its own.
QByteArray Written(const TempProgramFolder& folder, const StoredCurve& curve)
{
    vcl::TIniFile out(folder.Path("out.ini"), vcl::TIniFile::ForUpdate);
    WriteStoredCurve(out, QStringLiteral("Clio"), curve);
    out.UpdateFile();
    return folder.Read("out.ini");
}

} // namespace

TEST(StoredCurve, ReadTakenAndWrittenGivesTheSameBytes)
{
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        ScopedDecimalSeparator numbers(separator);
        for (const CurveKeys& c : kCurves) {
            SCOPED_TRACE(std::string(c.name) + " with " + QString(separator).toStdString());
            TempProgramFolder folder;
            const QByteArray original = SectionOf(QString::fromLatin1(c.keys), separator);
            folder.Write("vehicules.ini", original);
            const std::optional<StoredCurve> read =
                ReadStoredCurve(vcl::TIniFile(folder.Path("vehicules.ini")), QStringLiteral("Clio"));
            ASSERT_TRUE(read);

            // Added by a selection beside a curve already shown, then linked.
            TCurveStore selected;
            AddCurve(selected, MakeCurve({1, 2, 3}, {1000, 2000}), RpmRange{1000, 2000});
            selected.Take(StoredCurveAdd(selected, *read));
            ASSERT_EQ(selected.CurveCount(), 2);
            EXPECT_EQ(Written(folder, selected.LastStoredCurve()), original);

            // Carried by an export or an import, through an empty store and
            // through one holding two curves.
            for (int shown : {0, 2}) {
                TCurveStore carried;
                for (int i = 0; i < shown; ++i) AddCurve(carried, MakeCurve({5, 6, 7, 8}, {1200, 4800}));
                carried.CarryStoredCurve(read);
                const std::optional<StoredCurve> back = carried.CarriedStoredCurve();
                ASSERT_TRUE(back);
                EXPECT_EQ(Written(folder, *back), original) << shown;
            }
        }
    }
}

// What the store cannot hold, or a section without a curve, reads as none.
TEST(StoredCurve, CountsOutsideTheTableReadAsNone)
{
    TempProgramFolder folder;
    folder.Write("vehicules.ini", "[A]\r\nnbcoeff=21\r\ncoeff0=1\r\n[B]\r\nnbcoeff=-1\r\n[C]\r\nnbcoeff=-4\r\n"
                                  "[D]\r\nnbcoeff=deux\r\n[E]\r\nmasse=900\r\n[F]\r\nnbcoeff=20\r\n");
    const vcl::TIniFile ini(folder.Path("vehicules.ini"));
    for (const char* name : {"A", "B", "C", "D", "E", "G"}) EXPECT_FALSE(ReadStoredCurve(ini, name)) << name;
    // Twenty fit; missing keys read as their defaults.
    const std::optional<StoredCurve> f = ReadStoredCurve(ini, "F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->coeffCount, 20);
    EXPECT_EQ(f->rpmFrom, 0);
    EXPECT_EQ(f->rpmTo, 32000);
    for (double c : f->coefficients) EXPECT_EQ(c, 0);
}

// Coefficient keys above the count are neither read nor written: a shorter
// curve written over a longer one leaves them in the section.
TEST(StoredCurve, HigherCoefficientKeysStayUnread)
{
    TempProgramFolder folder;
    folder.Write("vehicules.ini", "[Clio]\r\nnbcoeff=4\r\nr0=1500\r\nrfin=6500\r\ncoeff0=1\r\ncoeff1=2\r\ncoeff2=3\r\n"
                                  "coeff3=4\r\n");
    StoredCurve shorter = MakeStored({0, 120.25}, 2000, 6000);
    shorter.coefficients[2] = 99;   // past the count: not written
    {
        vcl::TIniFile ini(folder.Path("vehicules.ini"), vcl::TIniFile::ForUpdate);
        WriteStoredCurve(ini, "Clio", shorter);
        ini.UpdateFile();
    }
    EXPECT_EQ(folder.Read("vehicules.ini"), "[Clio]\r\nnbcoeff=2\r\nr0=2000\r\nrfin=6000\r\ncoeff0=0\r\ncoeff1=120,25\r\n"
                                            "coeff2=3\r\ncoeff3=4\r\n");
    const std::optional<StoredCurve> back = ReadStoredCurve(vcl::TIniFile(folder.Path("vehicules.ini")), "Clio");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->coeffCount, 2);
    EXPECT_EQ(back->coefficients[1], 120.25);
    EXPECT_EQ(back->coefficients[2], 0);
}
