/*
 * Tests the INI file layer and the whole-file save beneath it: Windows-1252 conversion, lookup of
 * sections and keys without regard to letter case that keeps untouched bytes, refusal of names and
 * values that could not be read back, and the exact message of each failed save. A TIniFile opened
 * ForUpdate takes a lock beside the file when it is built, keeps every change in memory, and
 * writes them all at once through UpdateFile; nothing reaches the disk before that call. Faults
 * come either from SetSaveFaultHook at a chosen SaveStep or from real conditions such as file
 * modes, an RLIMIT_FSIZE limit, a small tmpfs or forked processes. RunInChild runs an attempt in a
 * forked child, as an ordinary user if asked, and reads its report back through a pipe, so that
 * locks and permissions act as they would for another copy of the program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <csignal>
#include <ctime>
#include <functional>
#include <grp.h>
#include <thread>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "platform/encoding.h"
#include "platform/inifile.h"
#include "platform/save_lock.h"
#include "platform/whole_file.h"
#include "support/special_files.h"
#include "support/temp_folder.h"

using namespace vcl;

TEST(Encoding, Windows1252BothWays)
{
    // The eleven bytes are given with an explicit length; FromAnsi must turn them into the UTF-8
    // text below, and ToAnsi must give back exactly the same bytes.
    const QByteArray bytes("t\xB0 \xE9\xE8\xE0\xE7 \x80 \x9C", 11);
    const QString text = FromAnsi(bytes);
    EXPECT_EQ(text, QString::fromUtf8("t° éèàç € œ"));
    EXPECT_EQ(ToAnsi(text), bytes);
    // Undefined bytes survive a round trip; characters outside the code page become '?'.
    const QByteArray odd("\x81\x8D\x8F\x90\x9D", 5);
    EXPECT_EQ(ToAnsi(FromAnsi(odd)), odd);
    // '€' has a byte in the code page and the snowman has none, so the three characters become
    // three bytes with '?' last.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("€ ☃")), QByteArray("\x80 ?"));
}

// Each test gets a fresh TempProgramFolder, and path names vehicules.ini inside it. Declaration
// order matters: path is built from folder, so folder must be declared first.
class IniTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    QString path = folder.Path(QStringLiteral("vehicules.ini"));
};

// Opening ForUpdate a file that does not exist yet is allowed. UpdateFile creates it with names
// and values in Windows-1252, CR LF after every line, sections in the order they were first
// written, and a float with a decimal comma (0.63 is written as 0,63).
TEST_F(IniTest, FirstWriteCreatesTheFileInCp1252WithCrLf)
{
    TIniFile ini(path, TIniFile::ForUpdate);
    EXPECT_FALSE(QFile::exists(path));
    ini.WriteString(QStringLiteral("liste"), QString::fromUtf8("Clio Société"), QStringLiteral("1"));
    ini.WriteFloat(QString::fromUtf8("Clio Société"), QString::fromUtf8("t°"), 0.63);
    EXPECT_FALSE(QFile::exists(path));  // memory only until the one write
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("[liste]\r\nClio Soci\xE9t\xE9=1\r\n[Clio Soci\xE9t\xE9]\r\nt\xB0=0,63\r\n"));
}

// The file's names are found under any letter case ('liste' finds [LISTE], 'ibiza' finds [Ibiza]).
// Spaces around a key and its value are dropped, so 'MASSE = 1100,5 ' reads as 1100.5 with a comma
// for the decimal point. A blank line between sections is skipped.
TEST_F(IniTest, WindowsMadeFileReadsWhateverTheCase)
{
    folder.Write(QStringLiteral("vehicules.ini"),
                 "[LISTE]\r\nIbiza=1\r\nPeugeot 206 S\xE9rie=1\r\n\r\n[Ibiza]\r\nMASSE = 1100,5 \r\nT\xB0=20\r\nvide=\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("liste")), (QStringList{QStringLiteral("Ibiza"), QString::fromUtf8("Peugeot 206 Série")}));
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(QStringLiteral("ibiza"), QStringLiteral("masse"), 0)), 1100.5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("IBIZA"), QString::fromUtf8("t°"), QStringLiteral("x")), QStringLiteral("20"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ibiza"), QStringLiteral("absent"), QStringLiteral("def")), QStringLiteral("def"));
    // A key with nothing after '=' is still found, so the default is not used and the result is an
    // empty string.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ibiza"), QStringLiteral("vide"), QStringLiteral("def")), QString());
    // That same empty value is not a number, so ReadFloat falls back to 3.5.
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(QStringLiteral("Ibiza"), QStringLiteral("vide"), 3.5)), 3.5);
    // ReadSections gives names as spelt in the file and in file order.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("LISTE"), QStringLiteral("Ibiza")}));
}

// An existing key is rewritten on its own line and keeps the file's spelling (Key, not KEY). A new
// key goes after the section's last key and before the blank line that follows it. A new section
// goes at the end of the file, and reads already see pending writes before UpdateFile.
TEST_F(IniTest, ReplaceInPlaceAndAppendAtEndOfSection)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[A]\r\nKey=1\r\nother=2\r\n\r\n[B]\r\nx=1\r\n");
    TIniFile ini(path, TIniFile::ForUpdate);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("KEY"), QStringLiteral("9"));
    ini.WriteString(QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("4"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("c"), QStringLiteral("Z"), QString()), QStringLiteral("4"));
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("[A]\r\nKey=9\r\nother=2\r\nnew=3\r\n\r\n[B]\r\nx=1\r\n[C]\r\nz=4\r\n"));
}

// ReadBool goes through the integer rule: 0 is false and any other whole number is true (5 gives
// true), while a word such as 'oui' gives the default. ReadInteger takes '$' as a hexadecimal
// prefix ($10 is 16). A decimal comma makes a value no integer. Double quotes around a string are
// removed, and WriteBool stores true as '1'.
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
    TIniFile ini(path, TIniFile::ForUpdate);
    // EraseSection removes the header with all its keys, and DeleteKey removes a single line. Both
    // match without regard to case, so 'A' erases [a] and deletes a=1.
    ini.EraseSection(QStringLiteral("A"));
    ini.DeleteKey(QStringLiteral("liste"), QStringLiteral("A"));
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[liste]\r\nb=1\r\n[b]\r\nm=2\r\n"));
    // SectionExists and ValueExists reflect the changes made through the object and also ignore
    // letter case.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("a")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("b"), QStringLiteral("M")));
    // Erasing what does not exist leaves the file alone.
    TIniFile again(path, TIniFile::ForUpdate);
    again.EraseSection(QStringLiteral("zzz"));
    again.DeleteKey(QStringLiteral("b"), QStringLiteral("zzz"));
    again.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[liste]\r\nb=1\r\n[b]\r\nm=2\r\n"));
}

// A missing file opened to read is no error: every typed read gives its default and both lists
// come back empty.
TEST_F(IniTest, MissingFileReadsDefaultsAndListsNothing)
{
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("liste")).isEmpty());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("x"), QStringLiteral("y"), 7), 7);
}

TEST_F(IniTest, LoneLfAndCrLineEndsAreRead)
{
    // The lines end in LF, in CR and in CR LF, and the last line has no end at all; each form is
    // read as a line break.
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\nk=1\r[b]\r\nk=2");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("b"), QStringLiteral("k"), QString()), QStringLiteral("2"));

    // Sections left alone keep their line ends; a changed one is written with CR LF,
    // and a section added after a last line without its end starts on a line of its own.
    TIniFile update(path, TIniFile::ForUpdate);
    update.WriteString(QStringLiteral("c"), QStringLiteral("z"), QStringLiteral("1"));
    update.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\nk=1\r[b]\r\nk=2\r\n[c]\r\nz=1\r\n"));
    TIniFile again(path, TIniFile::ForUpdate);
    again.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("5"));
    again.WriteString(QStringLiteral("b"), QStringLiteral("k"), QStringLiteral("2"));  // the same value: no change
    again.UpdateFile();
    // Changing k in [a] rewrites that section with CR LF throughout, including the CR that ended
    // k=1. [b] was written with its own value again, so it counts as unchanged and keeps its
    // bytes.
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=5\r\n[b]\r\nk=2\r\n[c]\r\nz=1\r\n"));
}

TEST_F(IniTest, CommentsBlankLinesAndDuplicateSectionsSurviveAWrite)
{
    // Holds a comment before any section, a comment inside [a], blank lines, two sections that
    // differ only in case, and the mixed line ends of [b].
    const QByteArray original("; fait sous Windows\r\n\r\n[a]\r\n; note\r\nk=1\r\n\r\n[A]\r\nk=2\r\n[b]\nx=1\rend\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    TIniFile ini(path, TIniFile::ForUpdate);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b")}));
    // Each spelling finds its own section; another spelling finds the first.
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("3"));
    ini.EraseSection(QStringLiteral("a"));  // the lower-case one; the other is then the one found
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    ini.UpdateFile();
    // The erased [a] took its comment line and its trailing blank line with it. The leading
    // comment stays, and new=3 follows k=2 in [A].
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("; fait sous Windows\r\n\r\n[A]\r\nk=2\r\nnew=3\r\n[b]\nx=1\rend\r\n"));
}

// A hand-edited file may hold names that differ only in letter case: the one
// spelt as asked is taken, else the first of any spelling (the Windows rule).
TEST_F(IniTest, TheExactSpellingOfASectionOrKeyComesFirst)
{
    // [liste] holds Clio and CLIO as two keys, and [CLIO] comes before [Clio]. This makes 'first
    // of any spelling' and 'exact spelling' lead to different places.
    const QByteArray original("[liste]\r\nClio=Clio\r\nCLIO=CLIO\r\n[CLIO]\r\nmasse=900\r\n[Clio]\r\nmasse=1050\r\nMASSE=7\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        // What SectionName gives for the asked name: the file's spelling of the section found, or
        // empty when none matches.
        const char* sectionName;
    };
    // Traced cases: 'Clio' has an exact [Clio] and gets 1050. 'clio' has no exact match and takes
    // the first, [CLIO], with 900. Inside [Clio], 'Masse' has no exact key and takes masse, the
    // first of its spellings.
    const Case cases[] = {
        {"Clio", "masse", "1050", "Clio"},
        {"CLIO", "masse", "900", "CLIO"},
        {"clio", "masse", "900", "CLIO"},   // no exact spelling: the first of any
        {"Clio", "MASSE", "7", "Clio"},
        {"Clio", "Masse", "1050", "Clio"},
        {"liste", "CLIO", "CLIO", "liste"},
        {"LISTE", "clio", "Clio", "liste"},
        {"Golf", "masse", "absent", ""},
    };
    TIniFile ini(path, TIniFile::ForUpdate);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("absent")), QLatin1String(c.value));
        EXPECT_EQ(ini.SectionName(QLatin1String(c.section)), QLatin1String(c.sectionName));
    }
    // Deleting one spelling leaves the other byte for byte.
    ini.DeleteKey(QStringLiteral("liste"), QStringLiteral("CLIO"));
    // Erasing [CLIO] by its exact spelling leaves [Clio]. The following write then finds masse
    // exactly, so MASSE=7 stays as it was.
    ini.EraseSection(QStringLiteral("CLIO"));
    ini.WriteString(QStringLiteral("Clio"), QStringLiteral("masse"), QStringLiteral("1100"));
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("[liste]\r\nClio=Clio\r\n[Clio]\r\nmasse=1100\r\nMASSE=7\r\n"));
}

// A line break or a NUL in a name or a value would open a line, section or key
// of its own: the write is refused and nothing changes, in memory or on disk.
TEST_F(IniTest, WhatCouldNotBeReadBackIsRefused)
{
    // Each case starts from this file with a new ForUpdate object that already holds one valid
    // pending write. The checks after the refusal show that the bad write added nothing and
    // disturbed nothing.
    const QByteArray original("[liste]\r\nBeta=Beta\r\n[Beta]\r\ncouple conique=4,06\r\nmasse=1050\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    struct Case {
        const char* name;
        QString section, key, value;
        const char* problem;
    };
    const QString beta = QStringLiteral("Beta"), key = QStringLiteral("couple conique");
    const char* breakOrNul = "la valeur contient un retour à la ligne ou un caractère nul";
    const char* badSection = "le nom de section contient un retour à la ligne, un caractère nul ou \"]\"";
    const char* badKey = "le nom de clé contient un retour à la ligne, un caractère nul ou \"=\", ou commence par \"[\" ou \";\"";
    // The value cases cover LF, CR LF, a lone CR and NUL. The name cases cover a line break or ']'
    // in a section name, '=' inside a key, and '[' or ';' at the start of a key.
    const Case cases[] = {
        {"LF", beta, key, QStringLiteral("4,06\n[Gamma]\nmasse=1"), breakOrNul},
        {"CR LF", beta, key, QStringLiteral("4,06\r\n[liste]\r\nX=X"), breakOrNul},
        {"CR", beta, key, QStringLiteral("4,06\r[Gamma]"), breakOrNul},
        {"NUL", beta, key, QString(QStringLiteral("4,06")) + QChar(0) + QStringLiteral("x"), breakOrNul},
        {"section LF", QStringLiteral("Beta\n[liste]"), key, QStringLiteral("1"), badSection},
        {"section ]", QStringLiteral("Be]ta"), key, QStringLiteral("1"), badSection},
        {"key LF", beta, QStringLiteral("masse\n[Gamma]"), QStringLiteral("1"), badKey},
        {"key =", beta, QStringLiteral("a=b"), QStringLiteral("1"), badKey},
        {"key [", beta, QStringLiteral("[Gamma]"), QStringLiteral("1"), badKey},
        {"key ;", beta, QStringLiteral(";note"), QStringLiteral("1"), badKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so the pending writes of one case cannot carry over into the
        // next.
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(beta, QStringLiteral("masse"), QStringLiteral("1100"));
        try {
            ini.WriteString(c.section, c.key, c.value);
            ADD_FAILURE() << "no error";
        } catch (const EIniFileException& e) {
            // The message quotes the key and the section through QuotedText, gives the full path
            // and then the problem, and ends with a full stop.
            EXPECT_EQ(e.Message().toStdString(),
                      (QStringLiteral("Impossible d'écrire la clé « ") + QuotedText(c.key) + QStringLiteral(" » de la section « ") +
                       QuotedText(c.section) + QStringLiteral(" » dans le fichier ") + path + QStringLiteral(" : ") +
                       QString::fromUtf8(c.problem) + QLatin1Char('.'))
                          .toStdString());
        }
        // The object still lists only the file's two sections, so no [Gamma] and no second [liste]
        // came in, and the value is still 4,06.
        EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("liste"), beta}));
        EXPECT_EQ(ini.ReadString(beta, key, QString()), QStringLiteral("4,06"));
        // The handler stops at the error: the object goes without UpdateFile.
    }
    // All those objects ended without UpdateFile, so the file holds the original bytes; the
    // pending masse=1100 never reached it either.
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);

    // A value may hold what a name may not: it reads back whole.
    TIniFile ini(path, TIniFile::ForUpdate);
    // Holds '=', '[', ';' and ']', each refused in a name, yet taken as part of a value. A new
    // reader gets it back whole and finds no extra section.
    const QString odd = QStringLiteral("=[Gamma];x]");
    ini.WriteString(beta, key, odd);
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(path).ReadString(beta, key, QString()), odd);
    EXPECT_EQ(TIniFile(path).ReadSections(), (QStringList{QStringLiteral("liste"), beta}));
}

TEST_F(IniTest, NothingReachesTheFileWithoutUpdateFile)
{
    const QByteArray original("[a]\r\nk=1\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    {
        // Two changes are made and the object then goes out of scope without UpdateFile.
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
        ini.EraseSection(QStringLiteral("a"));
        // An error stops the handler here: the object goes without writing.
    }
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);
    // Apart from the file itself, no plain file such as a temporary copy is left by an object that
    // ended unsaved.
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("vehicules.ini")});
    // A file opened to read cannot be written whole.
    TIniFile reader(path);
    // UpdateFile on an object opened only to read throws std::logic_error, a usage error distinct
    // from the EInOutError of a failed save.
    EXPECT_THROW(reader.UpdateFile(), std::logic_error);
}

// Faults of the file layer, each with the message the user gets. The file must
// stay byte for byte, and nothing of the save (temporary, lock) may be left.
struct FileFault {
    // Used as the test's name suffix by the name generator below and printed by PrintTo.
    const char* name;
    // Prepares the fault in folder for path; returns false when it cannot be made here.
    std::function<bool(const TempProgramFolder& folder, const QString& path)> make;
    // Builds the exact text the EInOutError must carry, from the same folder and path the fault
    // was made in.
    std::function<QString(const TempProgramFolder& folder, const QString& path)> message;
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const FileFault& f, std::ostream* os) { *os << f.name; }

SaveFaultHook FailAt(SaveStep at, int err)
{
    // The hook returns err at the chosen step and 0, meaning no fault, at every other step; the
    // cases below show, for example, that ENOSPC at Write gives the full-disk message.
    return [at, err](SaveStep step, const QString&) { return step == at ? err : 0; };
}

// EDQUOT and ENOSPC give the same full-disk message. A fault at the rename must still leave the
// old file in place, and a temporary refused with EACCES is reported as an unwritable folder.
const FileFault kFileFaults[] = {
    {"ReadOnlyFile",
     [](const TempProgramFolder&, const QString& path) {
         // Only the file's mode changes. The folder stays writable, so replacing the file by a
         // rename would still work, and the refusal has to come from the mode itself.
         return chmod(QFile::encodeName(path).constData(), 0444) == 0;
     },
     [](const TempProgramFolder&, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : le fichier est en lecture seule.");
     }},
    {"DiskFull",
     [](const TempProgramFolder&, const QString&) {
         SetSaveFaultHook(FailAt(SaveStep::Write, ENOSPC));
         return true;
     },
     [](const TempProgramFolder&, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : le disque est plein.");
     }},
    {"QuotaReached",
     [](const TempProgramFolder&, const QString&) {
         SetSaveFaultHook(FailAt(SaveStep::Write, EDQUOT));
         return true;
     },
     [](const TempProgramFolder&, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : le disque est plein.");
     }},
    {"SizeLimit",
     [](const TempProgramFolder&, const QString&) {
         SetSaveFaultHook(FailAt(SaveStep::Write, EFBIG));
         return true;
     },
     [](const TempProgramFolder&, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path +
                QStringLiteral(" : la taille de fichier permise est dépassée.");
     }},
    {"EndedBeforeTheRename",
     [](const TempProgramFolder&, const QString&) {
         SetSaveFaultHook(FailAt(SaveStep::Rename, EIO));
         return true;
     },
     [](const TempProgramFolder&, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path +
                QStringLiteral(" : erreur d'entrée-sortie sur le disque.");
     }},
    {"FolderCannotHoldTheTemporary",
     [](const TempProgramFolder&, const QString&) {
         SetSaveFaultHook(FailAt(SaveStep::CreateTemporary, EACCES));
         return true;
     },
     [](const TempProgramFolder& folder, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : le dossier ") +
                QFileInfo(folder.Path(QString())).absolutePath() + QStringLiteral(" n'est pas accessible en écriture.");
     }},
    {"FolderNotWritable",
     [](const TempProgramFolder& folder, const QString&) {
         // Root writes into any folder: the case is real only for a user.
         return geteuid() != 0 && chmod(QFile::encodeName(folder.Path(QString())).constData(), 0555) == 0;
     },
     [](const TempProgramFolder& folder, const QString& path) {
         return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : le dossier ") +
                QFileInfo(folder.Path(QString())).absolutePath() + QStringLiteral(" n'est pas accessible en écriture.");
     }},
};

class IniFileFault : public ::testing::TestWithParam<FileFault> {
protected:
    void TearDown() override
    {
        // TearDown removes the hook so that later tests save normally. It also makes the folder
        // writable again after FolderNotWritable, even when the test ended early.
        SetSaveFaultHook(nullptr);
        chmod(QFile::encodeName(folder.Path(QString())).constData(), 0700);
    }
    TempProgramFolder folder;
    QString path = folder.Path(QStringLiteral("vehicules.ini"));
};

TEST_P(IniFileFault, TellsWhyAndLeavesTheFileAsItWas)
{
    const QByteArray original("[liste]\r\nClio=Clio\r\n[Clio]\r\nmasse=1050\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    // make returns false only where the fault cannot be set up, as with an unwritable folder for
    // root; the case is then skipped instead of failing.
    if (!GetParam().make(folder, path)) GTEST_SKIP() << "not possible for this user";
    // A folder that cannot hold the lock refuses already when the file is opened.
    try {
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("liste"), QStringLiteral("Ibiza"), QStringLiteral("Ibiza"));
        ini.WriteString(QStringLiteral("Clio"), QStringLiteral("masse"), QStringLiteral("1100"));
        ini.UpdateFile();
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), GetParam().message(folder, path));
    }
    // Cleared before the checks, so nothing done after the save meets the fault.
    SetSaveFaultHook(nullptr);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);
    // Hidden entries are listed too, so a leftover temporary or .lock beside the file would fail
    // the check.
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vehicules.ini")});
}

// Each case's name becomes the test name's suffix, such as
// Faults/IniFileFault.TellsWhyAndLeavesTheFileAsItWas/DiskFull.
INSTANTIATE_TEST_SUITE_P(Faults, IniFileFault, ::testing::ValuesIn(kFileFaults),
                         [](const ::testing::TestParamInfo<FileFault>& i) { return std::string(i.param.name); });

TEST_F(IniTest, ARealFileSizeLimitGivesTheWriteError)
{
    const QByteArray original("[a]\r\nk=1\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    // In a child, so that the limit binds only there; SIGXFSZ is ignored as the program does.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process. 100000 bytes against a 4096-byte limit always goes past it.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit 1 means no exception, 2 a wrong message and 0 the expected one; the parent reads
        // this through WEXITSTATUS.
        int code = 1;
        try {
            SaveWholeFile(path, QByteArray(100000, 'x'));
        } catch (const EInOutError& e) {
            code = e.Message() == QStringLiteral("Impossible d'écrire le fichier ") + path +
                                      QStringLiteral(" : la taille de fichier permise est dépassée.")
                       ? 0
                       : 2;
        }
        // _exit leaves without running the forked copy's static destructors or gtest's own ending,
        // so results are not reported twice.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by SIGXFSZ would be caught here, not as a wrong exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vehicules.ini")});
}

TEST_F(IniTest, ACopyKilledJustBeforeTheRenameLeavesTheOldFileAndItsLockIsTakenOver)
{
    const QByteArray original("[liste]\r\nClio=Clio\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new content is written and flushed; the program dies before it takes the file's place.
        SetSaveFaultHook([](SaveStep step, const QString&) {
            if (step == SaveStep::Rename) raise(SIGKILL);
            return 0;
        });
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("liste"), QStringLiteral("Ibiza"), QStringLiteral("Ibiza"));
        ini.UpdateFile();
        // Reached only if the hook did not kill the process. The exit then makes WIFSIGNALED
        // false, and the assertion below fails.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);
    // The next copy takes the dead one's lock at once and saves.
    TIniFile::SetLockWait(200);
    TIniFile next(path, TIniFile::ForUpdate);
    TIniFile::SetLockWait(5000);
    next.WriteString(QStringLiteral("liste"), QStringLiteral("Golf"), QStringLiteral("Golf"));
    next.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[liste]\r\nClio=Clio\r\nGolf=Golf\r\n"));
    // The lock sits beside the file as path plus '.lock', and it is gone once the save that took
    // it over has written.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
}

TEST_F(IniTest, ASymbolicLinkIsFollowedAndStaysALink)
{
    QDir(folder.Path(QString())).mkdir(QStringLiteral("ailleurs"));
    const QString real = folder.Path(QStringLiteral("ailleurs/mes-vehicules.ini"));
    folder.Write(QStringLiteral("ailleurs/mes-vehicules.ini"), "[a]\r\nk=1\r\n");
    // A relative link to a file in a subfolder. The save must write through it, keep the link a
    // link, and leave nothing but the target in that subfolder.
    ASSERT_TRUE(QFile::link(QStringLiteral("ailleurs/mes-vehicules.ini"), path));
    TIniFile ini(path, TIniFile::ForUpdate);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(folder.Read(QStringLiteral("ailleurs/mes-vehicules.ini")), QByteArray("[a]\r\nk=2\r\n"));
    EXPECT_EQ(QDir(folder.Path(QStringLiteral("ailleurs"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mes-vehicules.ini")});
    // symLinkTarget resolves the relative link to an absolute path, which must be the real file's
    // path.
    EXPECT_EQ(real, QFileInfo(path).symLinkTarget());
}

TEST_F(IniTest, PermissionsAndOwnerAreKept)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(chmod(native.constData(), 0640), 0);
    // Only root may give the file to another user first.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(native.constData(), 4321, 4322), 0);
    }
    SaveWholeFile(path, "[a]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(stat(native.constData(), &st), 0);
    // Masking with 07777 compares all permission bits, setuid, setgid and sticky included, against
    // 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=2\r\n"));
}

TEST_F(IniTest, AFolderOfThatNameIsNamedInTheError)
{
    // A directory bearing the file's name gets its own message. After it, a path in a missing
    // folder must fail too without that folder being created.
    QDir(folder.Path(QString())).mkdir(QStringLiteral("vehicules.ini"));
    try {
        SaveWholeFile(path, "x");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : un dossier porte ce nom."));
    }
    EXPECT_THROW(SaveWholeFile(folder.Path(QStringLiteral("absent/f.txt")), "x"), EInOutError);
    EXPECT_FALSE(QFile::exists(folder.Path(QStringLiteral("absent"))));
}

// A save whose lock cannot even be made says why: the folder is missing.
TEST_F(IniTest, AMissingFolderIsToldWhenTheLockIsTaken)
{
    const QString missing = folder.Path(QStringLiteral("absent/vehicules.ini"));
    try {
        // Opening ForUpdate takes the lock at once, so the missing folder is reported by the
        // constructor, before any write, and no folder is made to hold the lock.
        TIniFile ini(missing, TIniFile::ForUpdate);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Impossible d'écrire le fichier ") + missing + QStringLiteral(" : le dossier n'existe pas."));
    }
    EXPECT_FALSE(QFile::exists(folder.Path(QStringLiteral("absent"))));
}

// A real full disk (a small memory file system, where this user may mount
// one): with room for the lock but not for the new file, then with no room at
// all, where the lock's few bytes cannot be written either. Both say the disk
// is full, keep the file and leave nothing behind.
TEST_F(IniTest, ARealFullDiskSaysSoAndLeavesTheFileAsItWas)
{
    const QString disk = folder.Path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QByteArray at = QFile::encodeName(disk);
    // Mounting needs privilege, so the test is skipped wherever mount fails. 64 KB holds the file
    // of just over 40000 bytes and its lock, but not a second copy with the new content.
    if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system can be mounted here";
    struct Unmount {
        QByteArray at;
        // Detaching when the scope ends unmounts even if an ASSERT returns early, so the temporary
        // folder can be removed.
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{at};

    const QString file = disk + QStringLiteral("/vehicules.ini");
    QByteArray original("[liste]\r\n");
    while (original.size() < 40000) original += "Clio=Clio\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(original), original.size());
    }
    const QString full = QStringLiteral("Impossible d'écrire le fichier ") + file + QStringLiteral(" : le disque est plein.");
    // Gives the error message or 'no error', so the EXPECT shows which way each try went. Each
    // call uses a new ForUpdate object that takes the lock and gives it back.
    auto save = [&] {
        try {
            TIniFile ini(file, TIniFile::ForUpdate);
            ini.WriteString(QStringLiteral("Clio"), QStringLiteral("masse"), QStringLiteral("1050"));
            ini.UpdateFile();
            return QStringLiteral("no error");
        } catch (const EInOutError& e) {
            return e.Message();
        }
    };
    const auto left = [&] { return QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };

    EXPECT_EQ(save(), full);
    EXPECT_EQ(folder.Read(QStringLiteral("disk/vehicules.ini")), original);
    EXPECT_EQ(left(), QStringList{QStringLiteral("vehicules.ini")});

    {
        QFile filler(disk + QStringLiteral("/filler"));
        // Unbuffered, so each 1 KB block reaches the file system at once. The loop stops at the
        // first block not written whole, which leaves no room even for a few bytes.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    EXPECT_EQ(save(), full);
    EXPECT_EQ(folder.Read(QStringLiteral("disk/vehicules.ini")), original);
    // The filler stays, so it is listed beside the file; no lock and no temporary were left.
    EXPECT_EQ(left(), (QStringList{QStringLiteral("filler"), QStringLiteral("vehicules.ini")}));
}

TEST_F(IniTest, ASecondCopyWaitsForTheLockThenReadsWhatTheFirstWrote)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[liste]\r\nClio=Clio\r\n");
    // Keeps the refused second open short: first still holds the lock, so second gives up once
    // this wait is over.
    TIniFile::SetLockWait(200);
    {
        TIniFile first(path, TIniFile::ForUpdate);
        first.WriteString(QStringLiteral("liste"), QStringLiteral("Ibiza"), QStringLiteral("Ibiza"));
        // Readers never wait: the rename makes every state they can see whole.
        EXPECT_EQ(TIniFile(path).ReadSection(QStringLiteral("liste")), QStringList{QStringLiteral("Clio")});
        try {
            TIniFile second(path, TIniFile::ForUpdate);
            FAIL() << "the lock was not held";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      (QStringLiteral("Impossible d'écrire le fichier ") + path +
                       QStringLiteral(" : il est utilisé par une autre copie de Varlim (verrou ") + path +
                       QStringLiteral(".lock). Réessayez quand elle aura fini."))
                          .toStdString());
        }
        first.UpdateFile();
        // Given back at the write: the next one goes at once and sees it.
        TIniFile next(path, TIniFile::ForUpdate);
        EXPECT_EQ(next.ReadSection(QStringLiteral("liste")), (QStringList{QStringLiteral("Clio"), QStringLiteral("Ibiza")}));
    }
    TIniFile::SetLockWait(5000);
    // Only the file is left. next never called UpdateFile, so its lock went away with the object.
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vehicules.ini")});
}

TEST_F(IniTest, AnUnreadableFileIsNotRewritten)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
    // 0200 is write-only, so even the owner cannot read the file. ForUpdate must refuse, since a
    // rewrite from unread content would lose it; root can read it anyway and skips the test.
    chmod(QFile::encodeName(path).constData(), 0200);
    EXPECT_THROW(TIniFile(path, TIniFile::ForUpdate), EInOutError);
    chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=1\r\n"));
}

TEST(SaveWholeFile, ReplacesWholeFile)
{
    TempProgramFolder folder;
    folder.Write(QStringLiteral("f.txt"), "old content that is longer");
    // A shorter content replaces a longer one with no old tail left behind, and nothing else stays
    // in the folder.
    SaveWholeFile(folder.Path(QStringLiteral("f.txt")), "new");
    EXPECT_EQ(folder.Read(QStringLiteral("f.txt")), QByteArray("new"));
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("f.txt")});
}

namespace {

// What a child process reported, or that it had to be killed because it blocked.
struct ChildReport {
    // Set only when the child closed the pipe and exited with status 0; text holds whatever it
    // wrote, even when finished is false.
    bool finished = false;
    QString text;
};

// Used as both user id and group id when root is dropped.
constexpr uid_t kOrdinaryUser = 65534;  // nobody

// Runs attempt in a child process and gives back its report (or the message of
// the error it raised). With asUser, a test run as root runs it as an ordinary
// user, for whom permissions hold; folder is given to that user first. A child
// that blocks is killed after a generous time: the test then fails instead of
// hanging.
ChildReport RunInChild(const QString& folder, bool asUser, const std::function<QString()>& attempt)
{
    // Drops only when asked and when running as root; any other user is already bound by
    // permissions.
    const bool drop = asUser && geteuid() == 0;
    if (drop) {
        // The folder and its direct entries, not anything deeper, are given to the ordinary user.
        // lchown changes a link itself, not its target.
        QStringList entries{folder};
        for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
            entries << folder + QLatin1Char('/') + e;
        for (const QString& e : entries) lchown(QFile::encodeName(e).constData(), kOrdinaryUser, kOrdinaryUser);
    }
    int fds[2];
    // A failed pipe or fork gives a report with finished false, which the callers' ASSERT turns
    // into a failure.
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(fds[0]);
        // Groups first, then the group id, then the user id: once the user id has changed, the
        // process can no longer change its groups. Exit 3 leaves finished false.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0)) _exit(3);
        // A change of user hides the process's files in /proc from that user;
        // a program the user starts has them shown.
        if (drop) prctl(PR_SET_DUMPABLE, 1);
        QString report;
        // Any exception becomes the report. An Exception gives its user message, so tests compare
        // exact texts, while a std::exception gets a prefix that sets it apart.
        try {
            report = attempt();
        } catch (const Exception& e) {
            report = e.Message();
        } catch (const std::exception& e) {
            report = QStringLiteral("other error: ") + QString::fromUtf8(e.what());
        }
        const QByteArray bytes = report.toUtf8();
        qsizetype done = 0;
        // Writes in a loop, since one pipe write may take fewer bytes than asked. A failed write
        // just ends the report early.
        while (done < bytes.size()) {
            const ssize_t n = write(fds[1], bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
        _exit(0);
    }
    // read sees end of file only once every copy of the write end is closed, including those
    // inherited by companions the child forked; PR_SET_PDEATHSIG kills them when the child ends.
    close(fds[1]);
    ChildReport out;
    QByteArray bytes;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // Only a child that blocks takes this long.
        if (poll(&p, 1, 120000) <= 0) break;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // A read cut off by a signal is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        // End of file means the child and everything it started closed the pipe, so the report is
        // whole.
        if (n <= 0) {
            out.finished = true;
            break;
        }
        bytes.append(buf, n);
    }
    close(fds[0]);
    // Silence for two minutes means a blocked child, which is killed so that waitpid below cannot
    // hang.
    if (!out.finished) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Needs both the end of the pipe and a clean exit 0. An exit 3 after a failed change of user,
    // or a death by signal, clears it.
    out.finished = out.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    out.text = QString::fromUtf8(bytes);
    return out;
}

// The lock file QLockFile writes for process pid of a program named app on this machine.
QByteArray LockOfThisMachine(qint64 pid, const QByteArray& app)
{
    // Uses this machine's host name, machine id and boot id, so the lock looks as if it was made
    // here during this boot; only pid and app vary between the cases.
    return QByteArray::number(pid) + '\n' + app + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// Only the test binary's file name, without its folder, serves as the lock's program name.
QByteArray ThisProgram() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8(); }

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A child of this child that lives until it ends, as a process the lock can
// name; ready is written once it has done what it does first.
pid_t StartCompanion(const std::function<void()>& first)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The companion is killed when the process that forked it ends, so none outlives the child
        // of RunInChild.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        first();
        // The single byte is the signal the caller waits for. pause then keeps the companion
        // alive, together with whatever first left open or held.
        write(fds[1], "r", 1);
        for (;;) pause();
    }
    close(fds[1]);
    char c;
    // Blocks until first has run, so the caller sees its effect, such as a held lock, before it
    // goes on.
    read(fds[0], &c, 1);
    close(fds[0]);
    return pid;
}

void SetAge(const QString& path, int seconds)
{
    // Sets both access and modification times to the given number of seconds ago.
    const time_t then = time(nullptr) - seconds;
    const utimbuf times{then, then};
    utime(QFile::encodeName(path).constData(), &times);
}

// The lock a copy of this program that has ended left behind.
void LeaveLockOfAnEndedCopy(const QString& lock)
{
    // A child that exits at once, once reaped, gives a pid that was a process a moment ago and has
    // now ended.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    WriteFile(lock, LockOfThisMachine(gone, ThisProgram()));
}

// What a lock file left beside vehicules.ini does to the next save.
struct LockCase {
    const char* name;
    // Leaves it there; runs in the child, as the user who saves.
    std::function<void(const QString& folder, const QString& lock)> make;
    // Empty when the lock is taken over and the save lands; else the message the save gives.
    std::function<QString(const QString& path, const QString& lock)> refusal;
    // Only NameTooLong sets another name; every other case uses vehicules.ini.
    QString file = QStringLiteral("vehicules.ini");
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

// The prefix every save refusal shares. InUse adds who is using the file and the lock's path.
QString CannotWrite(const QString& path) { return QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : "); }

QString InUse(const QString& path, const QString& lock, const QString& who)
{
    return CannotWrite(path) + QStringLiteral("il est utilisé par ") + who + QStringLiteral(" (verrou ") + lock +
           QStringLiteral("). Réessayez quand elle aura fini.");
}

// Cases with no refusal must end with the file saved and no lock left. These are a lock that is
// empty or not a lock, one of an ended, unrelated or this very process, one unreadable by its
// mode, and an old one from another machine. The other cases must be refused with their message.
const LockCase kLockCases[] = {
    {"Empty", [](const QString&, const QString& lock) { WriteFile(lock, QByteArray()); }, nullptr},
    {"Garbage", [](const QString&, const QString& lock) { WriteFile(lock, "\x01\xff\xfe pas un verrou"); }, nullptr},
    {"OfACopyThatEnded", [](const QString&, const QString& lock) { LeaveLockOfAnEndedCopy(lock); }, nullptr},
    {"OfALiveCopyThatDoesNotHoldIt",
     [](const QString&, const QString& lock) {
         // The same program, alive, as a new copy whose number a crashed one had.
         WriteFile(lock, LockOfThisMachine(StartCompanion([] {}), ThisProgram()));
     },
     nullptr},
    {"OfThisVeryCopy", [](const QString&, const QString& lock) { WriteFile(lock, LockOfThisMachine(getpid(), ThisProgram())); },
     nullptr},
    {"OfAnUnrelatedProgram",
     [](const QString&, const QString& lock) {
         // The lock names a live pid that runs sleep, not this program; a living pid alone must
         // not keep the lock.
         const pid_t other = fork();
         if (other == 0) {
             // Kept across exec, so the sleep process dies along with the child that forked it.
             prctl(PR_SET_PDEATHSIG, SIGKILL);
             execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
             _exit(1);
         }
         WriteFile(lock, LockOfThisMachine(other, "Varlim"));
     },
     nullptr},
    {"Unreadable",
     [](const QString&, const QString& lock) {
         // pid 1 is always alive; the lock is then made unreadable by mode 0, and such a lock is
         // still taken over.
         WriteFile(lock, LockOfThisMachine(1, "Varlim"));
         chmod(QFile::encodeName(lock).constData(), 0);
     },
     nullptr},
    {"OfAnotherMachineJustMade",
     [](const QString&, const QString& lock) { WriteFile(lock, "4242\nVarlim\nautre-pc\n"); },
     [](const QString& path, const QString& lock) { return InUse(path, lock, QStringLiteral("une copie de Varlim sur la machine autre-pc")); }},
    {"OfAnotherMachineLongAgo",
     [](const QString&, const QString& lock) {
         WriteFile(lock, "4242\nVarlim\nautre-pc\n");
         // Aged 50 seconds past ForeignLockStaleMs, a lock from another machine counts as stale;
         // the same content when fresh is refused in the case before.
         SetAge(lock, ForeignLockStaleMs / 1000 + 50);
     },
     nullptr},
    // Its process is gone, yet something still holds it locked (a copy whose
    // process cannot be seen from here): obeyed within the wait, never for ever.
    {"LockedByAProcessItDoesNotName",
     [](const QString&, const QString& lock) {
         LeaveLockOfAnEndedCopy(lock);
         StartCompanion([lock] {
             // The descriptor stays open after first returns, so the flock is held for as long as
             // the companion pauses.
             const int fd = open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
             flock(fd, LOCK_EX);
         });
     },
     [](const QString& path, const QString& lock) { return InUse(path, lock, QStringLiteral("une autre copie de Varlim")); }},
    {"HeldByAnotherCopy",
     [](const QString&, const QString& lock) {
         const QString file = lock.chopped(5);  // the lock's name less ".lock"
         // The object is never deleted, so its lock stays held until the companion is killed.
         StartCompanion([file] { new TIniFile(file, TIniFile::ForUpdate); });
     },
     [](const QString& path, const QString& lock) { return InUse(path, lock, QStringLiteral("une autre copie de Varlim")); }},
    {"AFolder", [](const QString&, const QString& lock) { QDir().mkdir(lock); },
     [](const QString& path, const QString& lock) {
         return CannotWrite(path) + QStringLiteral("un dossier porte le nom de son verrou ") + lock +
                QStringLiteral(". Supprimez ce dossier, puis réessayez.");
     }},
    {"AFifo", [](const QString&, const QString& lock) { mkfifo(QFile::encodeName(lock).constData(), 0644); },
     [](const QString& path, const QString& lock) {
         return CannotWrite(path) + QStringLiteral("son verrou ") + lock +
                QStringLiteral(" n'est pas un fichier ordinaire. Supprimez-le, puis réessayez.");
     }},
    {"CannotBeRemoved",
     [](const QString& folder, const QString& lock) {
         WriteFile(lock, QByteArray());
         // The lock is empty, which is taken over in the Empty case, but here the read-only folder
         // stops it being removed. Run as the ordinary user, this holds even when the tests run as
         // root.
         chmod(QFile::encodeName(folder).constData(), 0555);
     },
     [](const QString& path, const QString& lock) {
         return CannotWrite(path) + QStringLiteral("son verrou ") + lock +
                QStringLiteral(", qu'aucune copie de Varlim ne tient, ne peut pas être supprimé (accès refusé). "
                               "Supprimez-le, au besoin avec les droits de son propriétaire, puis réessayez.");
     }},
    {"FolderNotWritable", [](const QString& folder, const QString&) { chmod(QFile::encodeName(folder).constData(), 0555); },
     [](const QString& path, const QString&) {
         return CannotWrite(path) + QStringLiteral("le dossier ") + QFileInfo(path).absolutePath() +
                QStringLiteral(" n'est pas accessible en écriture.");
     }},
    // An export name of 247 characters: the file's name fits, its lock's does not.
    {"NameTooLong", [](const QString&, const QString&) {},
     [](const QString& path, const QString& lock) {
         // 247 characters plus '.ini' make 251, within a 255-byte name limit; with '.lock' the
         // lock's name reaches 256.
         return CannotWrite(path) + QStringLiteral("le nom de son verrou ") + lock + QStringLiteral(" est trop long.");
     },
     QString(247, QLatin1Char('e')) + QStringLiteral(".ini")},
};

class LockLeftBehind : public ::testing::TestWithParam<LockCase> {
protected:
    // Restores the folder's mode after cases that made it read-only, even when the test stopped at
    // an ASSERT.
    void TearDown() override { chmod(QFile::encodeName(folder.Path(QString())).constData(), 0700); }
    TempProgramFolder folder;
};

} // namespace

TEST_P(LockLeftBehind, IsTakenOverOnlyWhenNothingCanHoldIt)
{
    const LockCase& c = GetParam();
    const QByteArray original("[a]\r\nk=1\r\n");
    const QString path = folder.Path(c.file);
    const QString lock = path + QStringLiteral(".lock");
    const QString dir = QFileInfo(path).absolutePath();
    folder.Write(c.file, original);
    // dir is handed to the ordinary user before the fork, so make leaves the lock with the same
    // rights the save then has.
    const ChildReport report = RunInChild(dir, true, [&] {
        c.make(dir, lock);
        // A short wait, so the refused cases end soon after it instead of after the longer
        // default.
        TIniFile::SetLockWait(300);
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
        ini.UpdateFile();
        return QStringLiteral("saved");
    });
    // Makes the folder writable again before it is read and listed, since some cases set it to
    // 0555.
    chmod(QFile::encodeName(dir).constData(), 0700);
    ASSERT_TRUE(report.finished) << "the save blocked or its process failed: " << report.text.toStdString();
    if (!c.refusal) {
        EXPECT_EQ(report.text.toStdString(), "saved");
        EXPECT_EQ(folder.Read(c.file), QByteArray("[a]\r\nk=2\r\n"));
        // System entries are listed as well, so a FIFO, a lock folder or a hidden temporary left
        // behind would fail the case.
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System), QStringList{c.file});
        return;
    }
    EXPECT_EQ(report.text.toStdString(), c.refusal(path, lock).toStdString());
    EXPECT_EQ(folder.Read(c.file), original);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockLeftBehind, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& i) { return std::string(i.param.name); });

// A copy that really holds the lock is waited for: once it gives it back, the
// waiting save goes on, whatever the age of its lock.
TEST_F(IniTest, AHeldLockIsWaitedForThenTaken)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
    const ChildReport report = RunInChild(folder.Path(QString()), false, [&] {
        // go tells the holder's thread that the waiting open is about to start. The holder then
        // waits 400 ms before saving, so the open here has to wait, not take over.
        int go[2];
        if (pipe(go) != 0) return QStringLiteral("no pipe");
        const pid_t holder = StartCompanion([&] {
            // Kept on the heap and never deleted, so the object and its lock outlive first.
            auto* held = new TIniFile(path, TIniFile::ForUpdate);
            held->WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("first"));
            // The lock is aged past ForeignLockStaleMs, so only the live hold, not the lock's age,
            // can keep the open waiting.
            SetAge(path + QStringLiteral(".lock"), ForeignLockStaleMs / 1000 + 50);
            // Gives its lock back once the other copy waits.
            std::thread([held, fd = go[0]] {
                char ch;
                read(fd, &ch, 1);
                usleep(400000);
                held->UpdateFile();
            }).detach();
        });
        // Ten minutes, far past the 400 ms hold, so the open can only end by getting the lock.
        TIniFile::SetLockWait(600000);
        write(go[1], "g", 1);
        TIniFile ini(path, TIniFile::ForUpdate);
        // 'first' proves that the holder's UpdateFile reached the file before this object read it.
        const QString seen = ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString());
        // The holder pauses for ever after its save; killing it lets the child end and close the
        // pipe.
        kill(holder, SIGKILL);
        return seen;
    });
    ASSERT_TRUE(report.finished) << report.text.toStdString();
    EXPECT_EQ(report.text.toStdString(), "first");
}

namespace {

class SpecialTarget : public ::testing::TestWithParam<SpecialFileKind> {
protected:
    TempProgramFolder folder;
};

} // namespace

// Nothing is opened or replaced, and nothing blocks: root included.
TEST_P(SpecialTarget, IsNeitherOpenedNorReplaced)
{
    const QString path = folder.Path(QStringLiteral("cible.ini"));
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot be made here";
    // Records which node stands at path, to show at the end that the same node is still there.
    const NodeIdentity before = NodeOf(path);
    const QString refused = NotRegularFileRefusal(path, GetParam());

    // Each attempt runs in a child, so a save that opened the special file and blocked is killed,
    // and the test fails at the ASSERT instead of hanging.
    const ChildReport whole = RunInChild(folder.Path(QString()), false, [&] {
        SaveWholeFile(path, "[a]\r\nk=1\r\n");
        return QStringLiteral("written");
    });
    ASSERT_TRUE(whole.finished) << "the save blocked";
    EXPECT_EQ(whole.text.toStdString(), refused.toStdString());

    const ChildReport update = RunInChild(folder.Path(QString()), false, [&] {
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("1"));
        ini.UpdateFile();
        return QStringLiteral("written");
    });
    ASSERT_TRUE(update.finished) << "the save blocked";
    EXPECT_EQ(update.text.toStdString(), refused.toStdString());

    // Read, it holds nothing.
    const ChildReport read = RunInChild(folder.Path(QString()), false, [&] {
        // Reading yields no sections. An empty report also shows the read neither blocked nor
        // threw, since an error would have given its message.
        return TIniFile(path).ReadSections().join(QLatin1Char(','));
    });
    ASSERT_TRUE(read.finished) << "the read blocked";
    EXPECT_EQ(read.text.toStdString(), "");

    // A node replaced by a rename would have a new identity here.
    EXPECT_TRUE(NodeOf(path) == before);
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("cible.ini")});
}

// Each special file kind becomes one test, named after its name field.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialTarget, ::testing::ValuesIn(SpecialFileKinds()),
                         [](const ::testing::TestParamInfo<SpecialFileKind>& i) { return std::string(i.param.name); });
