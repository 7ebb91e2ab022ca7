// The vehicle data assistant: brand index, brand data files, window and messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>

#include "assistant/Ostrabemain.h"
#include "assistant_support.h"
#include "platform/application.h"
#include "platform/sysutils.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "support/screenshot.h"

using ostrabe::TForm1;

namespace {

// Figure text the reader yields for any key, section or file it cannot read; every missing-figure
// expectation below compares with it, so the two must stay in step.
const QString kErr = QStringLiteral("Erreur lecture");

// Each test gets a fresh program folder holding an empty db subfolder, plus scripted dialogs whose
// messages list collects each message the assistant shows, with its text, caption and kind.
class Assistant : public ::testing::Test {
protected:
    // WriteBrand writes into db, so the folder must exist before any brand file is written.
    void SetUp() override { QDir().mkpath(folder.Path(QStringLiteral("db"))); }

    // The brand index lives at the top of the program folder, beside db rather than inside it.
    void WriteIndex(const QByteArray& bytes) { folder.Write(QStringLiteral("liste.dat"), bytes); }
    // A brand's data file is db/<brand>.dat; an empty brand therefore gives db/.dat, which
    // EmptyBrandLineOpensDotDatInTheDataFolder relies on.
    void WriteBrand(const QString& brand, const QByteArray& bytes)
    {
        folder.Write(QStringLiteral("db/") + brand + QStringLiteral(".dat"), bytes);
    }
    // The assistant resolves its paths inside this folder, as the assertions against folder.Path
    // show.
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
};

// The first section is the brand's own, and its cx line must never surface as a model figure.
// Espace IV spells its keys in other cases to show key lookup ignores case. Alpine A110 lacks cx
// and rpm, so those two fields read as kErr. Values keep decimal commas and are compared as text.
const QByteArray kRenault =
    "[Renault]\r\n"
    "cx=ne pas lire\r\n"
    "[Clio III 1.5 dCi]\r\n"
    "cx=2,02 - 0,33 - 0,67\r\n"
    "kg=1165\r\n"
    "rpm=7,3 - 13,2 - 20,5 - 28,9 - 37,6 - 45,2\r\n"
    "pn=185/60 R15\r\n"
    "[Espace IV]\r\n"
    "CX=2,75 - 0,35 - 0,96\r\n"
    "Kg=1820\r\n"
    "RPM=8,1 - 15,0 - 23,4 - 32,2 - 40,7 - 50,3\r\n"
    "Pn=225/55 R17\r\n"
    "[Alpine A110]\r\n"
    "kg=1103\r\n"
    "pn=205/40 R18\r\n";

} // namespace

// --- brand index -----------------------------------------------------------

TEST(AssistantIndex, LineEndsEmptyLinesAndTheFinalLineEnd)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // CR LF, a lone LF and a lone CR each end a line. A final line end adds no empty line, but an
    // empty line between two ends does. So "\r\n" is one end giving one empty line, while "\n\r"
    // is two ends giving two empty lines. Empty input gives no line, and spaces are not trimmed.
    const Case cases[] = {
        {"", {}},
        {"Renault", {"Renault"}},
        {"Renault\r\nAudi\r\n", {"Renault", "Audi"}},
        {"Renault\nAudi\n", {"Renault", "Audi"}},
        {"Renault\rAudi\r", {"Renault", "Audi"}},
        {"Renault\r\nAudi\nBMW\rFiat", {"Renault", "Audi", "BMW", "Fiat"}},
        {"Renault\r\n\r\nAudi\r\n", {"Renault", "", "Audi"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},   // LF then a lone CR: two line ends
        {"Audi\r\n\r\n", {"Audi", ""}},
        {" Audi \r\n", {" Audi "}},   // kept unchanged
    };
    // The input is printed as hex on failure because its control characters do not print.
    for (const Case& c : cases)
        EXPECT_EQ(ostrabe::SplitIndexLines(c.bytes), c.lines) << c.bytes.toHex().constData();
}

// Index bytes are decoded as Windows-1252, so a single high byte becomes an accented letter rather
// than invalid UTF-8.
TEST(AssistantIndex, ReadsWindows1252)
{
    EXPECT_EQ(ostrabe::SplitIndexLines("Citro\xEBn\r\n\x8Akoda\r\n"),
              (QStringList{QStringLiteral("Citroën"), QStringLiteral("Škoda")}));
}

// No index is written here, so ReadBrandIndex must throw vcl::EInOutError whose message holds the
// full path of the index it looked for.
TEST(AssistantIndex, MissingIndexRaisesFileErrorNamingTheFile)
{
    // This folder serves as the program folder, and it has no liste.dat.
    TempProgramFolder folder;
    try {
        ostrabe::ReadBrandIndex();
        // Reached only when nothing is thrown. Any exception type other than EInOutError escapes
        // the catch and fails the test.
        FAIL() << "no error";
    } catch (const vcl::EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(folder.Path(QStringLiteral("liste.dat")))) << qPrintable(e.Message());
    }
}

// --- brand data files ------------------------------------------------------

TEST_F(Assistant, ModelsAreEverySectionButTheFirstInFileOrder)
{
    WriteBrand(QStringLiteral("Renault"), kRenault);
    // The model list is every section header after the first, in file order. The first section,
    // the brand's own, is left out.
    EXPECT_EQ(ostrabe::ReadModelNames(QStringLiteral("Renault")),
              (QStringList{QStringLiteral("Clio III 1.5 dCi"), QStringLiteral("Espace IV"), QStringLiteral("Alpine A110")}));
}

// Four ways to get no model: only the brand section, an empty file, keys with no section, and no
// file at all. No brand file named Absente is ever written. None of these raises.
TEST_F(Assistant, NoModelsWithoutFileOrWithOneSection)
{
    WriteBrand(QStringLiteral("Seule"), "[Seule]\r\ncx=1\r\n");
    WriteBrand(QStringLiteral("Vide"), "");
    WriteBrand(QStringLiteral("SansSection"), "cx=1\r\nkg=2\r\n");
    for (const char* brand : {"Seule", "Vide", "SansSection", "Absente"})
        EXPECT_TRUE(ostrabe::ReadModelNames(QString::fromLatin1(brand)).isEmpty()) << brand;
}

TEST_F(Assistant, FiguresAreReadAsStoredWhateverTheCaseOfKeysAndSections)
{
    WriteBrand(QStringLiteral("Renault"), kRenault);
    struct Case {
        const char* model;
        QStringList fields;
    };
    // The second case differs from the first only in letter case, so section lookup ignores case.
    // Each figure is returned exactly as stored, without parsing.
    const Case cases[] = {
        {"Clio III 1.5 dCi", {"2,02 - 0,33 - 0,67", "1165", "7,3 - 13,2 - 20,5 - 28,9 - 37,6 - 45,2", "185/60 R15"}},
        {"CLIO iii 1.5 DCI", {"2,02 - 0,33 - 0,67", "1165", "7,3 - 13,2 - 20,5 - 28,9 - 37,6 - 45,2", "185/60 R15"}},
        {"Espace IV", {"2,75 - 0,35 - 0,96", "1820", "8,1 - 15,0 - 23,4 - 32,2 - 40,7 - 50,3", "225/55 R17"}},
        // Missing keys read as the error text, the others as usual.
        {"Alpine A110", {kErr, "1103", kErr, "205/40 R18"}},
        {"Inconnue", {kErr, kErr, kErr, kErr}},
    };
    for (const Case& c : cases) {
        const ostrabe::ModelFigures f = ostrabe::ReadModelFigures(QStringLiteral("Renault"), QString::fromLatin1(c.model));
        EXPECT_EQ((QStringList{f.cx, f.kg, f.rpm, f.pn}), c.fields) << c.model;
    }
}

// The cases fit a rule where a name is refused when it is exactly "..", or when it holds "/" or
// "\". So "", ".", "..Audi" and "Audi.." pass. BrandDataPath is empty for exactly the refused
// names.
TEST_F(Assistant, SafeAndRefusedBrandNames)
{
    struct Case {
        const char* brand;
        bool safe;
    };
    const Case cases[] = {
        {"Renault", true},       {"", true},          {".", true},          {"..Audi", true},
        {"Audi..", true},        {"Mercedes-Benz", true},
        {"..", false},           {"../liste", false}, {"../../etc/passwd", false},
        {"db/Renault", false},   {"/etc/passwd", false}, {"..\\liste", false}, {"a\\b", false},
    };
    for (const Case& c : cases) {
        const QString brand = QString::fromLatin1(c.brand);
        EXPECT_EQ(ostrabe::IsSafeBrandName(brand), c.safe) << c.brand;
        EXPECT_EQ(ostrabe::BrandDataPath(brand).isEmpty(), !c.safe) << c.brand;
    }
    // For an accepted name, the path is db/<name>.dat under the program folder.
    EXPECT_EQ(ostrabe::BrandDataPath(QStringLiteral("Renault")), folder.Path(QStringLiteral("db/Renault.dat")));
}

// secret.dat holds a brand section and a full model, so any read of it would yield a model name
// and the figure "fuite". Both slash kinds are tried.
TEST_F(Assistant, RefusedBrandReadsNothingOutsideTheDataFolder)
{
    // A readable profile file right beside db: a brand "../secret" would reach it.
    folder.Write(QStringLiteral("secret.dat"), "[a]\r\n[Modele]\r\ncx=fuite\r\nkg=1\r\nrpm=2\r\npn=3\r\n");
    for (const char* brand : {"../secret", "..\\secret"}) {
        EXPECT_TRUE(ostrabe::ReadModelNames(QString::fromLatin1(brand)).isEmpty()) << brand;
        const ostrabe::ModelFigures f = ostrabe::ReadModelFigures(QString::fromLatin1(brand), QStringLiteral("Modele"));
        EXPECT_EQ((QStringList{f.cx, f.kg, f.rpm, f.pn}), (QStringList{kErr, kErr, kErr, kErr})) << brand;
    }
}

// Each name is 11 characters plus 50 x, so 61 characters. 400 names joined with 399 separators
// make 24799 characters, beyond 16384. The assertion keeps the data above that size, so the test
// shows the list keeps every name past it.
TEST_F(Assistant, EveryModelIsListedBeyondSixteenKilobytesOfNames)
{
    QByteArray file = "[Peugeot]\r\n";
    QStringList expected;
    for (int i = 0; i < 400; ++i) {
        // The number is zero-padded to three digits; for example, i = 7 gives "Modele 007 "
        // followed by 50 x.
        const QString name = QStringLiteral("Modele %1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(50, QLatin1Char('x'));
        expected << name;
        file += "[" + name.toLatin1() + "]\r\nkg=" + QByteArray::number(1000 + i) + "\r\n";
    }
    ASSERT_GT(expected.join(QLatin1Char('\0')).size(), 16384);
    WriteBrand(QStringLiteral("Peugeot"), file);
    EXPECT_EQ(ostrabe::ReadModelNames(QStringLiteral("Peugeot")), expected);
    // The last model is i = 399, whose kg is 1000 + 399 = 1399. This shows figure lookup reaches
    // sections beyond the 16 KiB mark.
    EXPECT_EQ(ostrabe::ReadModelFigures(QStringLiteral("Peugeot"), expected.last()).kg, QStringLiteral("1399"));
}

// Help is keyed by field number 1 to 4. The help button test pairs these with Button1..Button4.
TEST(AssistantTexts, HelpCaptionsAndTexts)
{
    EXPECT_EQ(ostrabe::HelpForField(1).caption, QStringLiteral("SCx"));
    EXPECT_EQ(ostrabe::HelpForField(2).caption, QStringLiteral("Poids"));
    EXPECT_EQ(ostrabe::HelpForField(3).caption, QStringLiteral("Boite de vitesse"));
    EXPECT_EQ(ostrabe::HelpForField(4).caption, QStringLiteral("Pneumatiques"));
    EXPECT_EQ(ostrabe::HelpForField(1).text,
              QStringLiteral("Sélectionner l'onglet Aérodynamique, puis choisir une option en fonction des informations disponibles, respectivement Surface frontale, Cx et SCx."));
    EXPECT_EQ(ostrabe::HelpForField(2).text,
              QStringLiteral("Sélectionner l'onglet Infos véhicule, puis entrer la masse du véhicule."));
    EXPECT_EQ(ostrabe::HelpForField(3).text,
              QStringLiteral("Les valeurs sont données respectivement du premier jusqu'au septième rapport le cas échéant. Sélectionner l'onglet Boîte à vitesse. Cliquer sur Evaluer Rapports. Brenvola n'acceptant pas la même précision que les données de la base, il faut ruser et entrer la vitesse à 10000tr/mn, et donc entrer les vitesses en les multipliant par 10. Au cas où la vitesse dépasserait 300km/h à 10000tr/mn, Brenvola n'accepte pas non plus la valeur. Un bon compromis dans ce cas est de prendre la vitesse à 5000tr/mn, donc à multiplier par 5 la vitesse à 1000tr/mn d'origine."));
    EXPECT_EQ(ostrabe::HelpForField(4).text,
              QStringLiteral("Sélectionner l'onglet roues motrices, et remplir selon le schéma suivant : par exemple à 205/45 R16 correspondent Largeur Pneu : 205, Aspect : 45, Diametre : 16."));
}

// --- window ----------------------------------------------------------------

TEST_F(Assistant, WindowLoadsBrandsInFileOrderWithEmptyAndAccentedLines)
{
    // The index mixes all three line ends, an empty line and a Windows-1252 byte. The empty line
    // stays a brand item.
    WriteIndex("Renault\r\nAudi\r\n\r\nCitro\xEBn\nBMW\r");
    TForm1 f;
    EXPECT_EQ(Items(f.cb1), (QStringList{"Renault", "Audi", "", QStringLiteral("Citroën"), "BMW"}));
    // No brand is selected at start, so no model is loaded.
    EXPECT_EQ(f.cb1->currentIndex(), -1);
    EXPECT_EQ(f.cb2->count(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    // A TForm1 built directly leaves the global Form1 null. CreateMainWindow is what sets it.
    EXPECT_EQ(ostrabe::Form1, nullptr);   // only the entry point's window is Form1
}

TEST_F(Assistant, MissingIndexShowsMessageThenFileErrorAndNoWindow)
{
    // With no index, CreateMainWindow shows an information message and then an error naming the
    // file. It returns null and leaves Form1 null.
    std::unique_ptr<TForm1> f = ostrabe::CreateMainWindow();
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(ostrabe::Form1, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Erreur : index marques manquant"));
    EXPECT_EQ(dialogs.messages[0].caption, vcl::ApplicationTitle());
    EXPECT_EQ(dialogs.messages[0].kind, vcl::MsgKind::Information);
    EXPECT_EQ(dialogs.messages[1].kind, vcl::MsgKind::Error);
    EXPECT_TRUE(dialogs.messages[1].text.contains(folder.Path(QStringLiteral("liste.dat"))))
        << qPrintable(dialogs.messages[1].text);
}

TEST_F(Assistant, CreateMainWindowSetsForm1)
{
    WriteIndex("Renault\r\n");
    std::unique_ptr<TForm1> f = ostrabe::CreateMainWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ostrabe::Form1, f.get());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Choosing a brand loads its models with none selected. Choosing a model fills the four fields. A
// missing key puts kErr in its own field only.
TEST_F(Assistant, ChoosingBrandThenModelFillsTheFourFields)
{
    WriteIndex("Renault\r\n");
    WriteBrand(QStringLiteral("Renault"), kRenault);
    TForm1 f;
    Choose(f.cb1, QStringLiteral("Renault"));
    EXPECT_EQ(Items(f.cb2), (QStringList{"Clio III 1.5 dCi", "Espace IV", "Alpine A110"}));
    EXPECT_EQ(f.cb2->currentIndex(), -1);
    Choose(f.cb2, QStringLiteral("Espace IV"));
    EXPECT_EQ(Fields(f), (QStringList{"2,75 - 0,35 - 0,96", "1820", "8,1 - 15,0 - 23,4 - 32,2 - 40,7 - 50,3", "225/55 R17"}));
    Choose(f.cb2, QStringLiteral("Alpine A110"));
    EXPECT_EQ(Fields(f), (QStringList{kErr, "1103", kErr, "205/40 R18"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A new brand reloads the model list and clears its selection, but the four fields keep the
// previous model's figures until another model is chosen. Fantome has no data file.
TEST_F(Assistant, ChoosingBrandEmptiesModelsButKeepsTheFields)
{
    WriteIndex("Renault\r\nAudi\r\nFantome\r\n");
    WriteBrand(QStringLiteral("Renault"), kRenault);
    WriteBrand(QStringLiteral("Audi"), "[Audi]\r\n[A3 Sportback]\r\nkg=1280\r\n");
    TForm1 f;
    Choose(f.cb1, QStringLiteral("Renault"));
    Choose(f.cb2, QStringLiteral("Clio III 1.5 dCi"));
    const QStringList clio = Fields(f);
    ASSERT_EQ(clio[1], QStringLiteral("1165"));

    Choose(f.cb1, QStringLiteral("Audi"));
    EXPECT_EQ(Items(f.cb2), QStringList{"A3 Sportback"});
    EXPECT_EQ(f.cb2->currentIndex(), -1);
    EXPECT_EQ(Fields(f), clio);

    // A brand without data file: no model, fields still unchanged.
    Choose(f.cb1, QStringLiteral("Fantome"));
    EXPECT_EQ(f.cb2->count(), 0);
    EXPECT_EQ(Fields(f), clio);
}

// Figures are read from the file when a model is chosen, not kept from the brand choice. Removing
// the file in between gives kErr in all four fields.
TEST_F(Assistant, FileRemovedAfterBrandChoiceGivesReadErrors)
{
    WriteIndex("Renault\r\n");
    WriteBrand(QStringLiteral("Renault"), kRenault);
    TForm1 f;
    Choose(f.cb1, QStringLiteral("Renault"));
    ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("db/Renault.dat"))));
    Choose(f.cb2, QStringLiteral("Clio III 1.5 dCi"));
    EXPECT_EQ(Fields(f), (QStringList{kErr, kErr, kErr, kErr}));
}

// The brand file is opened by its decoded name. Its section names and values are decoded as
// Windows-1252 as well, so the model name and the "m²" in cx come through accented.
TEST_F(Assistant, AccentedBrandAndModelNames)
{
    WriteIndex("Citro\xEBn\r\n");
    WriteBrand(QStringLiteral("Citroën"), "[Citro\xEBn]\r\n[C4 Picasso \xE9lys\xE9" "e]\r\ncx=2,45 m\xB2 - 0,31\r\nkg=1400\r\n");
    TForm1 f;
    Choose(f.cb1, QStringLiteral("Citroën"));
    EXPECT_EQ(Items(f.cb2), QStringList{QStringLiteral("C4 Picasso élysée")});
    Choose(f.cb2, QStringLiteral("C4 Picasso élysée"));
    EXPECT_EQ(f.le1->text(), QStringLiteral("2,45 m² - 0,31"));
    EXPECT_EQ(f.le2->text(), QStringLiteral("1400"));
}

// An empty index line is a brand with an empty name. IsSafeBrandName accepts it, so choosing it
// opens db/.dat.
TEST_F(Assistant, EmptyBrandLineOpensDotDatInTheDataFolder)
{
    WriteIndex("Renault\r\n\r\n");
    WriteBrand(QString(), "[x]\r\n[Sans nom]\r\npn=165/65 R14\r\n");
    TForm1 f;
    ASSERT_EQ(f.cb1->count(), 2);
    Choose(f.cb1, QString());
    EXPECT_EQ(Items(f.cb2), QStringList{"Sans nom"});
    Choose(f.cb2, QStringLiteral("Sans nom"));
    EXPECT_EQ(f.le4->text(), QStringLiteral("165/65 R14"));
}

// Unsafe names are still listed as brands. Files holding a model are placed around db, yet
// choosing either refused brand lists no model.
TEST_F(Assistant, UnsafeBrandInIndexListsNoModels)
{
    WriteIndex("../secret\r\n..\r\n");
    folder.Write(QStringLiteral("secret.dat"), "[a]\r\n[Modele]\r\ncx=fuite\r\n");
    QDir().mkpath(folder.Path(QStringLiteral("db/x")));
    folder.Write(QStringLiteral("..dat"), "[a]\r\n[Modele]\r\n");
    TForm1 f;
    EXPECT_EQ(Items(f.cb1), (QStringList{"../secret", ".."}));
    for (const char* brand : {"../secret", ".."}) {
        Choose(f.cb1, QString::fromLatin1(brand));
        EXPECT_EQ(f.cb2->count(), 0) << brand;
    }
    // No model can be chosen through the list, so one is added by hand and cb2Change is called
    // directly. With "../secret" current, the field reads kErr and not the "fuite" stored in
    // secret.dat.
    f.cb1->setCurrentIndex(0);
    f.cb2->addItem(QStringLiteral("Modele"));
    f.cb2->setCurrentIndex(0);
    f.cb2Change(f.cb2);
    EXPECT_EQ(f.le1->text(), kErr);
}

// Each of Button1..Button4 shows the help for fields 1..4 as one information message, captioned by
// the help caption.
TEST_F(Assistant, HelpButtonsShowTheirTextWithTheirCaption)
{
    WriteIndex("Renault\r\n");
    TForm1 f;
    QPushButton* buttons[] = {f.Button1, f.Button2, f.Button3, f.Button4};
    for (int i = 0; i < 4; ++i) {
        dialogs.messages.clear();
        buttons[i]->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << i;
        const ostrabe::HelpText h = ostrabe::HelpForField(i + 1);
        EXPECT_EQ(dialogs.messages[0].text, h.text) << i;
        EXPECT_EQ(dialogs.messages[0].caption, h.caption) << i;
        EXPECT_EQ(dialogs.messages[0].kind, vcl::MsgKind::Information) << i;
    }
    dialogs.messages.clear();
    // Button1Click picks its text by sender, so a sender that is not a help button shows nothing.
    f.Button1Click(f.Button5);   // not a help button
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Assistant, AboutShowsNameVersionAndDatabaseRevision)
{
    WriteIndex("Renault\r\n");
    TForm1 f;
    f.Button5->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The about text is two lines: name and version, then the database revision. It is captioned
    // with the application title.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Ostrabe v1\nRevision base de données : 1"));
    EXPECT_EQ(dialogs.messages[0].caption, vcl::ApplicationTitle());
}

TEST_F(Assistant, QuitClosesTheOnlyWindowAndEndsTheLoop)
{
    WriteIndex("Renault\r\n");
    TForm1 f;
    f.show();
    // The click is queued so it runs inside the event loop started below.
    QTimer::singleShot(0, &f, [&f] { f.Button6->click(); });
    QObject guard;   // dies with the test, so it never ends a later test's loop
    QTimer::singleShot(kSafetyNetMs, &guard, [] { QCoreApplication::exit(7); });   // the loop did not end
    // Closing the only window must end exec with 0. A 7 means the safety net fired because the
    // loop never ended.
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_FALSE(f.isVisible());
}

// The fields are read-only but enabled, so their text can still be selected and copied.
TEST_F(Assistant, FieldsCanBeSelectedButNotChanged)
{
    WriteIndex("Renault\r\n");
    WriteBrand(QStringLiteral("Renault"), kRenault);
    TForm1 f;
    Choose(f.cb1, QStringLiteral("Renault"));
    Choose(f.cb2, QStringLiteral("Clio III 1.5 dCi"));
    for (QLineEdit* e : {f.le1, f.le2, f.le3, f.le4}) {
        EXPECT_TRUE(e->isReadOnly()) << qPrintable(e->objectName());
        EXPECT_TRUE(e->isEnabled()) << qPrintable(e->objectName());
        e->selectAll();
        EXPECT_EQ(e->selectedText(), e->text());
        const QString before = e->text();
        e->setFocus();
        // The cursor moves to the end without selecting, so if the field were editable the key
        // would append "9" and the backspace would then delete a character.
        e->end(false);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        QCoreApplication::sendEvent(e, &key);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &del);
        // The text is unchanged after both keys.
        EXPECT_EQ(e->text(), before);
    }
}

TEST_F(Assistant, WindowFrameNamesAndLayout)
{
    WriteIndex("Renault\r\nAudi\r\n");
    WriteBrand(QStringLiteral("Renault"), kRenault);
    TForm1 f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ostrabe : assistance au parametrage de la dynamometrie embarquee"));
    // The window is a fixed 457 by 348 and opens as a tool window.
    EXPECT_EQ(f.size(), QSize(457, 348));
    EXPECT_EQ(f.windowType(), Qt::Tool);

    struct Named {
        const char* name;
        QString caption;
    };
    const Named named[] = {
        {"GroupBox1", QStringLiteral("Sélection véhicule")}, {"GroupBox2", QStringLiteral("Paramètres")},
        {"Label1", QStringLiteral("Marque :")},               {"Label2", QStringLiteral("Modèle :")},
        {"Button1", QStringLiteral("Comment exploiter ?")},  {"Button2", QStringLiteral("Comment exploiter ?")},
        {"Button3", QStringLiteral("Comment exploiter ?")},  {"Button4", QStringLiteral("Comment exploiter ?")},
        {"Button5", QStringLiteral("A propos")},             {"Button6", QStringLiteral("Quitter")},
    };
    // Captions are checked by object name. The text comes from the title, label text or button
    // text, depending on the widget type.
    for (const Named& n : named) {
        QWidget* w = vcl::Find<QWidget>(&f, n.name);
        ASSERT_NE(w, nullptr) << n.name;
        QString text;
        if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
        EXPECT_EQ(text, n.caption) << n.name;
    }

    // Lists and edits are named by the label beside or above them.
    struct Labelled {
        const char* name;
        QString label;
    };
    const Labelled labelled[] = {
        {"cb1", QStringLiteral("Marque :")},
        {"cb2", QStringLiteral("Modèle :")},
        {"le1", QStringLiteral("Surface frontale - Cx - SCx (m²)")},
        {"le2", QStringLiteral("Poids (kg)")},
        {"le3", QStringLiteral("Vitesse à 1000tr/mn (km/h)")},
        {"le4", QStringLiteral("Dimension pneumatiques")},
    };
    // Lists and edits have no visible caption of their own, so their accessible name must carry
    // the label text.
    for (const Labelled& l : labelled) {
        QWidget* w = vcl::Find<QWidget>(&f, l.name);
        ASSERT_NE(w, nullptr) << l.name;
        EXPECT_EQ(w->accessibleName(), l.label) << l.name;
    }
    // Each field label has a buddy set.
    for (QLabel* l : {f.le1Label, f.le2Label, f.le3Label, f.le4Label}) EXPECT_NE(l->buddy(), nullptr);

    // Nothing clipped: each control inside its parent and wide enough for its text.
    for (QWidget* w : f.findChildren<QWidget*>()) {
        // Unnamed children and top-level windows are skipped; only named controls are checked for
        // clipping.
        if (w->objectName().isEmpty() || !w->parentWidget() || w->isWindow()) continue;
        const QRect inside = w->parentWidget()->rect();
        // Each named control must lie wholly inside its parent's rectangle.
        EXPECT_TRUE(inside.contains(w->geometry())) << qPrintable(w->objectName());
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
            // Labels and buttons must be at least as wide as their size hint, so their text is not
            // cut.
            EXPECT_LE(w->sizeHint().width(), w->width()) << qPrintable(w->objectName());
        }
    }

    // A model is chosen first so the screenshot shows filled fields.
    Choose(f.cb1, QStringLiteral("Renault"));
    Choose(f.cb2, QStringLiteral("Clio III 1.5 dCi"));
    f.show();
    // The window is shown before it is grabbed, and ShotSaved must report that the image was
    // written.
    EXPECT_TRUE(ShotSaved(f.grab().toImage(), folder.Path(QStringLiteral("ostrabe_window.png"))));
}

// A folder named liste.dat exists but cannot be read as a file. It gives the same two messages and
// no window as a missing index.
TEST_F(Assistant, UnreadableIndexEndsWindowCreation)
{
    // A folder in place of the index: it is not a file and cannot be read.
    QDir().mkpath(folder.Path(QStringLiteral("liste.dat")));
    std::unique_ptr<TForm1> f = ostrabe::CreateMainWindow();
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Erreur : index marques manquant"));
    EXPECT_EQ(dialogs.messages[1].kind, vcl::MsgKind::Error);
}
