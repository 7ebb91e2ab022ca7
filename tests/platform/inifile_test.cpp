#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/encoding.h"
#include "platform/inifile.h"
#include "platform/whole_file.h"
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
    TIniFile ini(path, TIniFile::ForUpdate);
    EXPECT_FALSE(QFile::exists(path));
    ini.WriteString(QStringLiteral("liste"), QString::fromUtf8("Clio Société"), QStringLiteral("1"));
    ini.WriteFloat(QString::fromUtf8("Clio Société"), QString::fromUtf8("t°"), 0.63);
    EXPECT_FALSE(QFile::exists(path));  // memory only until the one write
    ini.UpdateFile();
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
    TIniFile ini(path, TIniFile::ForUpdate);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("KEY"), QStringLiteral("9"));
    ini.WriteString(QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("4"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("c"), QStringLiteral("Z"), QString()), QStringLiteral("4"));
    ini.UpdateFile();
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
    TIniFile ini(path, TIniFile::ForUpdate);
    ini.EraseSection(QStringLiteral("A"));
    ini.DeleteKey(QStringLiteral("liste"), QStringLiteral("A"));
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[liste]\r\nb=1\r\n[b]\r\nm=2\r\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("a")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("b"), QStringLiteral("M")));
    // Erasing what does not exist leaves the file alone.
    TIniFile again(path, TIniFile::ForUpdate);
    again.EraseSection(QStringLiteral("zzz"));
    again.DeleteKey(QStringLiteral("b"), QStringLiteral("zzz"));
    again.UpdateFile();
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
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=5\r\n[b]\r\nk=2\r\n[c]\r\nz=1\r\n"));
}

TEST_F(IniTest, CommentsBlankLinesAndDuplicateSectionsSurviveAWrite)
{
    const QByteArray original("; fait sous Windows\r\n\r\n[a]\r\n; note\r\nk=1\r\n\r\n[A]\r\nk=2\r\n[b]\nx=1\rend\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    TIniFile ini(path, TIniFile::ForUpdate);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));  // the first wins
    ini.WriteString(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("3"));
    ini.EraseSection(QStringLiteral("a"));  // the first; the second is then the one found
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")),
              QByteArray("; fait sous Windows\r\n\r\n[A]\r\nk=2\r\n[b]\nx=1\rend\r\n"));
}

TEST_F(IniTest, NothingReachesTheFileWithoutUpdateFile)
{
    const QByteArray original("[a]\r\nk=1\r\n");
    folder.Write(QStringLiteral("vehicules.ini"), original);
    {
        TIniFile ini(path, TIniFile::ForUpdate);
        ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
        ini.EraseSection(QStringLiteral("a"));
        // An error stops the handler here: the object goes without writing.
    }
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("vehicules.ini")});
    // A file opened to read cannot be written whole.
    TIniFile reader(path);
    EXPECT_THROW(reader.UpdateFile(), std::logic_error);
}

// Faults of the file layer, each with the message the user gets. The file must
// stay byte for byte, and nothing of the save (temporary, lock) may be left.
struct FileFault {
    const char* name;
    // Prepares the fault in folder for path; returns false when it cannot be made here.
    std::function<bool(const TempProgramFolder& folder, const QString& path)> make;
    std::function<QString(const TempProgramFolder& folder, const QString& path)> message;
};

void PrintTo(const FileFault& f, std::ostream* os) { *os << f.name; }

SaveFaultHook FailAt(SaveStep at, int err)
{
    return [at, err](SaveStep step, const QString&) { return step == at ? err : 0; };
}

const FileFault kFileFaults[] = {
    {"ReadOnlyFile",
     [](const TempProgramFolder&, const QString& path) {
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
    SetSaveFaultHook(nullptr);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), original);
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vehicules.ini")});
}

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
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 1;
        try {
            SaveWholeFile(path, QByteArray(100000, 'x'));
        } catch (const EInOutError& e) {
            code = e.Message() == QStringLiteral("Impossible d'écrire le fichier ") + path +
                                      QStringLiteral(" : la taille de fichier permise est dépassée.")
                       ? 0
                       : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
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
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
}

TEST_F(IniTest, ASymbolicLinkIsFollowedAndStaysALink)
{
    QDir(folder.Path(QString())).mkdir(QStringLiteral("ailleurs"));
    const QString real = folder.Path(QStringLiteral("ailleurs/mes-vehicules.ini"));
    folder.Write(QStringLiteral("ailleurs/mes-vehicules.ini"), "[a]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("ailleurs/mes-vehicules.ini"), path));
    TIniFile ini(path, TIniFile::ForUpdate);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(folder.Read(QStringLiteral("ailleurs/mes-vehicules.ini")), QByteArray("[a]\r\nk=2\r\n"));
    EXPECT_EQ(QDir(folder.Path(QStringLiteral("ailleurs"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mes-vehicules.ini")});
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
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=2\r\n"));
}

TEST_F(IniTest, AFolderOfThatNameIsNamedInTheError)
{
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
    if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system can be mounted here";
    struct Unmount {
        QByteArray at;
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
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    EXPECT_EQ(save(), full);
    EXPECT_EQ(folder.Read(QStringLiteral("disk/vehicules.ini")), original);
    EXPECT_EQ(left(), (QStringList{QStringLiteral("filler"), QStringLiteral("vehicules.ini")}));
}

TEST_F(IniTest, ASecondCopyWaitsForTheLockThenReadsWhatTheFirstWrote)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[liste]\r\nClio=Clio\r\n");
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
            EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'écrire le fichier ") + path +
                                       QStringLiteral(" : il est utilisé par une autre copie de Varlim. "
                                                      "Réessayez quand elle aura fini."));
        }
        first.UpdateFile();
        // Given back at the write: the next one goes at once and sees it.
        TIniFile next(path, TIniFile::ForUpdate);
        EXPECT_EQ(next.ReadSection(QStringLiteral("liste")), (QStringList{QStringLiteral("Clio"), QStringLiteral("Ibiza")}));
    }
    TIniFile::SetLockWait(5000);
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vehicules.ini")});
}

TEST_F(IniTest, TheLockOfACopyThatEndedIsTakenOver)
{
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
    // The lock file a crashed copy leaves: its process number, name and host.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    folder.Write(QStringLiteral("vehicules.ini.lock"),
                 QByteArray::number(gone) + "\nvarlim\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    TIniFile::SetLockWait(200);
    TIniFile ini(path, TIniFile::ForUpdate);
    TIniFile::SetLockWait(5000);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=2\r\n"));
    EXPECT_FALSE(QFile::exists(folder.Path(QStringLiteral("vehicules.ini.lock"))));
}

TEST_F(IniTest, AnUnreadableFileIsNotRewritten)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    folder.Write(QStringLiteral("vehicules.ini"), "[a]\r\nk=1\r\n");
    chmod(QFile::encodeName(path).constData(), 0200);
    EXPECT_THROW(TIniFile(path, TIniFile::ForUpdate), EInOutError);
    chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(folder.Read(QStringLiteral("vehicules.ini")), QByteArray("[a]\r\nk=1\r\n"));
}

TEST(SaveWholeFile, ReplacesWholeFile)
{
    TempProgramFolder folder;
    folder.Write(QStringLiteral("f.txt"), "old content that is longer");
    SaveWholeFile(folder.Path(QStringLiteral("f.txt")), "new");
    EXPECT_EQ(folder.Read(QStringLiteral("f.txt")), QByteArray("new"));
    EXPECT_EQ(QDir(folder.Path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("f.txt")});
}
