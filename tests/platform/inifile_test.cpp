#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "platform/encoding.h"
#include "platform/inifile.h"
#include "support/temp_folder.h"

using namespace vcl;

TEST(Encoding, Windows1252BothWays)
{
    const QByteArray bytes("t\xB0 \xE9\xE8\xE0\xE7 \x80 \x9C", 11);
    const QString text = FromAnsi(bytes);
    EXPECT_EQ(text, QString::fromUtf8("t° éèàç € œ"));
    EXPECT_EQ(ToAnsi(text), bytes);
    // Undefined bytes survive a round trip; characters outside the code page become '?'.
    const QByteArray odd("\x81\x8D\x8F\x90\x9D", 5);
    EXPECT_EQ(ToAnsi(FromAnsi(odd)), odd);
    EXPECT_EQ(ToAnsi(QString::fromUtf8("€ ☃")), QByteArray("\x80 ?"));
}

class IniTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    QString path = folder.Path(QStringLiteral("vehicules.ini"));
};

TEST_F(IniTest, FirstWriteCreatesTheFileInCp1252WithCrLf)
{
    TIniFile ini(path);
    EXPECT_FALSE(QFile::exists(path));
    ini.WriteString(QStringLiteral("liste"), QString::fromUtf8("Clio Société"), QStringLiteral("1"));
    ini.WriteFloat(QString::fromUtf8("Clio Société"), QString::fromUtf8("t°"), 0.63);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("[liste]\r\nClio Soci\xE9t\xE9=1\r\n[Clio Soci\xE9t\xE9]\r\nt\xB0=0,63\r\n"));
}

TEST_F(IniTest, WindowsMadeFileReadsWhateverTheCase)
{
    folder.Write(QStringLiteral("vehicules.ini"),
                 "[LISTE]\r\nIbiza=1\r\nPeugeot 206 S\xE9rie=1\r\n\r\n[Ibiza]\r\nMASSE = 1100,5 \r\nT\xB0=20\r\nvide=\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("liste")), (QStringList{QStringLiteral("Ibiza"), QString::fromUtf8("Peugeot 206 Série")}));
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(QStringLiteral("ibiza"), QStringLiteral("masse"), 0)), 1100.5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("IBIZA"), QString::fromUtf8("t°"), QStringLiteral("x")), QStringLiteral("20"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ibiza"), QStringLiteral("absent"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ibiza"), QStringLiteral("vide"), QStringLiteral("def")), QString());
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(QStringLiteral("Ibiza"), QStringLiteral("vide"), 3.5)), 3.5);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("LISTE"), QStringLiteral("Ibiza")}));
}

TEST_F(IniTest, ReplaceInPlaceAndAppendAtEndOfSection)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[A]\r\nKey=1\r\nother=2\r\n\r\n[B]\r\nx=1\r\n");
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("KEY"), QStringLiteral("9"));
    ini.WriteString(QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("4"));
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("[A]\r\nKey=9\r\nother=2\r\nnew=3\r\n\r\n[B]\r\nx=1\r\n[C]\r\nz=4\r\n"));
}

TEST_F(IniTest, TypedReadsFollowTheProfileRules)
{
    folder.Write(QStringLiteral("vehicules.ini"),
                 "[s]\r\nb0=0\r\nb1=1\r\nb5=5\r\nbx=oui\r\ni=12\r\nih=$10\r\nif=12,5\r\nf=abc\r\nq=\"quoted\"\r\n");
    TIniFile ini(path);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("b0"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("b1"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("b5"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("bx"), true));   // not a whole number: default
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("missing"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("i"), 0), 12);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("ih"), 0), 16);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("if"), -1), -1);
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(QStringLiteral("s"), QStringLiteral("f"), 2.5)), 2.5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("q"), QString()), QStringLiteral("quoted"));
    ini.WriteBool(QStringLiteral("s"), QStringLiteral("b0"), true);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("b0"), QString()), QStringLiteral("1"));
}

TEST_F(IniTest, EraseSectionAndDeleteKey)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[liste]\r\na=1\r\nb=1\r\n[a]\r\nm=1\r\n[b]\r\nm=2\r\n");
    TIniFile ini(path);
    ini.EraseSection(QStringLiteral("A"));
    ini.DeleteKey(QStringLiteral("liste"), QStringLiteral("A"));
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[liste]\r\nb=1\r\n[b]\r\nm=2\r\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("a")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("b"), QStringLiteral("M")));
    // Erasing what does not exist leaves the file alone.
    ini.EraseSection(QStringLiteral("zzz"));
    ini.DeleteKey(QStringLiteral("b"), QStringLiteral("zzz"));
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[liste]\r\nb=1\r\n[b]\r\nm=2\r\n"));
}

TEST_F(IniTest, MissingFileReadsDefaultsAndListsNothing)
{
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("liste")).isEmpty());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("x"), QStringLiteral("y"), 7), 7);
}

TEST_F(IniTest, LoneLfAndCrLineEndsAreRead)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\nk=1\r[b]\r\nk=2");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("b"), QStringLiteral("k"), QString()), QStringLiteral("2"));
}

TEST_F(IniTest, FailedWriteKeepsTheOldFileAndRaises)
{
    if (geteuid() == 0) {
        // Root writes through permissions; fill a read-only path instead: a folder named like the temp file.
        folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
        QDir().mkdir(path + QStringLiteral(".tmp~"));
        QFile(path + QStringLiteral(".tmp~/x")).open(QIODevice::WriteOnly);
    } else {
        folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
        chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0500);
    }
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2")), EInOutError);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=1\r\n"));
    chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0700);
}

TEST(WriteFileAtomically, ReplacesWholeFile)
{
    TempProgramFolder folder;
    folder.Write(QStringLiteral("f.txt"), "old content that is longer");
    EXPECT_TRUE(WriteFileAtomically(folder.Path(QStringLiteral("f.txt")), "new"));
    EXPECT_EQ(folder.Read(QStringLiteral("f.txt")), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(folder.Path(QStringLiteral("f.txt.tmp~"))));
    EXPECT_FALSE(WriteFileAtomically(folder.Path(QStringLiteral("no/such/dir/f.txt")), "x"));
}
