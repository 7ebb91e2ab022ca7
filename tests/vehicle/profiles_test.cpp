// Vehicle profiles driven through the main window: vehicules.ini made on a
// French Windows machine, save, load, delete, export, import, selection, link.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <functional>
#include <vector>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "app/main1.h"
#include "app/open_dialog.h"
#include "platform/application.h"
#include "curves/curve_store.h"
#include "curves/roadload.h"
#include "platform/encoding.h"
#include "platform/save_lock.h"
#include "platform/whole_file.h"
#include "support/click.h"
#include "support/fifo_guard.h"
#include "support/curve_store_fixture.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"
#include "vehicle/profile_file.h"

namespace {

// One vehicle section of a vehicules.ini made on Windows, CR LF lines.
QString ClioSection()
{
    // Thirty-six profile keys in the program's lower-case spelling with decimal commas, then six
    // stored-curve keys from nbcoeff on. Tests cut the text at nbcoeff when they need the profile
    // part alone.
    return QString::fromUtf8(
        "[Clio]\r\n"
        "couple conique=4,06\r\n1e=3,73\r\n2e=2,05\r\n3e=1,32\r\n4e=0,97\r\n5e=0,79\r\n6e=0\r\n"
        "v1e=7,33\r\nv2e=13,35\r\nv3e=20,73\r\nv4e=28,21\r\nv5e=34,64\r\nv6e=0\r\n"
        "jante=14\r\naspect=60\r\nlargeur=185\r\nPT=12\r\ninertieR=14\r\ninertieT=0,12\r\nSCX=0,65\r\n"
        "altitude=1013\r\nt°=18\r\nhumidite=12\r\nmasse=1050\r\nmasseeqpt=80\r\ncylindree=1390\r\nnbcyl=4\r\n"
        "maxrich=15\r\nrhodiesel=850\r\nrhoess=750\r\ntxrempl=85\r\nmolD=150\r\nmolE=120\r\n"
        "diesel=0\r\nmaf=1\r\nclv=0\r\n"
        "nbcoeff=3\r\nr0=1500\r\nrfin=6500\r\ncoeff0=-1,5E-6\r\ncoeff1=0,12\r\ncoeff2=45,5\r\n");
}

// A second vehicle with keys in other letter cases and another tyre size.
QString CitroenSection()
{
    // Has no curve keys, and a second-gear speed typed without a ratio, so a tyre change can be
    // seen clearing it.
    return QString::fromUtf8(
        "[Citroën C2]\r\n"
        "Couple Conique=4\r\n1E=3,5\r\n2E=0\r\n3E=0\r\n4E=0\r\n5E=0\r\n6E=0\r\n"
        "V1E=9,99\r\nV2E=12,5\r\nV3E=0\r\nV4E=0\r\nV5E=0\r\nV6E=0\r\n"
        "JANTE=15\r\nAspect=55\r\nLargeur=195\r\nPT=10\r\nInertieR=12\r\nInertieT=0,1\r\nScx=0,6\r\n"
        "Altitude=1000\r\nT°=25\r\nHumidite=20\r\nMasse=950\r\nMasseEqpt=0\r\nCylindree=1124\r\nNbCyl=4\r\n"
        "MaxRich=16\r\nRhoDiesel=900\r\nRhoEss=700\r\nTxRempl=90\r\nMolD=150\r\nMolE=120\r\n"
        "DIESEL=1\r\nMAF=0\r\nCLV=1\r\n");
}

// The list section comes first, naming the two vehicles in file order. The whole text goes through
// ToAnsi, so the bytes hold the single-byte form of the accented characters.
QByteArray WindowsFile()
{
    return vcl::ToAnsi(QString::fromUtf8("[liste]\r\nClio=Clio\r\nCitroën C2=Citroën C2\r\n") + ClioSection() +
                       CitroenSection());
}

class Profiles : public ::testing::Test {
protected:
    // The default null array means no file is written, so the window starts without vehicules.ini.
    // The window is built after the write because it reads the file when constructed.
    void Open(const QByteArray& vehicules = QByteArray())
    {
        if (!vehicules.isNull()) folder.Write("vehicules.ini", vehicules);
        form = std::make_unique<TForm1>();
    }
    // A click on the vehicle's line of the list.
    void Click(const QString& name)
    {
        // ASSERT_EQ inside a void helper leaves only the helper: the calling test goes on, and its
        // later expectations fail in turn.
        const auto found = form->lbVeh->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        form->lbVeh->setCurrentItem(found[0]);
        // The handler is called directly with the list as sender, after the current item is set as
        // a click would leave it.
        form->lbVehClick(form->lbVeh);
    }
    QStringList Items() const
    {
        QStringList out;
        for (int i = 0; i < form->lbVeh->count(); ++i) out << form->lbVeh->item(i)->text();
        return out;
    }
    QByteArray Ini() const { return folder.Read("vehicules.ini"); }
    bool Exists(const QString& name) const { return QFile::exists(folder.Path(name)); }

    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

// One curve in the store, made over from..to rpm, then "Affecter au veh."
// clicked as the user does and answered Yes.
void LinkOneCurveAsTheUser(TForm1& f, ScriptedDialogs& d, const std::vector<double>& coefficients, float from = 0,
                           float to = 0)
{
    // The link button is enabled by hand because the window can leave it disabled. The scripted
    // Yes is taken by the link's question.
    AddCurve(f.CurveStore, MakeCurve(coefficients, {from, to}));
    d.yesNoAnswers = {true};
    f.Button21->setEnabled(true);
    ClickAsTheUser(f.Button21);
}

} // namespace

TEST_F(Profiles, WindowsFileListsAndLoadsUnchanged)
{
    const QByteArray original = WindowsFile();
    // These guard the test's own file: the t° key and the accented section name must be
    // single-byte ANSI in it, or the byte-for-byte comparisons below would test nothing.
    ASSERT_TRUE(original.contains("\r\nt\xB0=18\r\n"));
    ASSERT_TRUE(original.contains("[Citro\xEBn C2]\r\n"));
    // The file is written before the window opens, so the list is filled from it.
    Open(original);
    // The list widget is sorted, unlike the file, which names the other vehicle first.
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));

    Click("Clio");
    TForm1& f = *form;
    EXPECT_EQ(f.edVehName->text(), "Clio");
    EXPECT_EQ(f.edRcc->text(), "4,06");
    EXPECT_EQ(f.edR5->text(), "0,79");
    EXPECT_EQ(f.edRv1->text(), "7,33");  // same tyre size as shown: loaded speeds stay
    EXPECT_EQ(f.edRv5->text(), "34,64");
    EXPECT_EQ(f.edTemp->text(), "18");
    EXPECT_EQ(f.edInertieT->text(), "0,12");
    EXPECT_EQ(f.edCyl->text(), "1390");
    EXPECT_EQ(f.edRTcyl->text(), "1390");
    EXPECT_EQ(f.edRTrempl->text(), "85");
    // diesel=0, maf=1 and clv=0 each pick one button of their radio pair.
    EXPECT_TRUE(f.rbRTess->isChecked());
    EXPECT_FALSE(f.rbRTdiesel->isChecked());
    EXPECT_TRUE(f.rbRTMAF->isChecked());
    EXPECT_TRUE(f.rbRTATP->isChecked());
    EXPECT_FALSE(f.rbRTCLV->isChecked());
    // The constants were computed from the loaded profile and shown.
    EXPECT_FLOAT_EQ(form->RoadLoadConstants.m, 1130.f);
    EXPECT_FLOAT_EQ(form->RoadLoadConstants.LossFraction, 0.12f);
    EXPECT_EQ(f.lbK2->text(), RoadLoadK2Caption(form->RoadLoadConstants));
    EXPECT_EQ(f.lbSAE->text(), vcl::FloatToStr(form->RoadLoadConstants.SaeFactor));
    // A plain load never takes the stored curve.
    EXPECT_EQ(form->CurveStore.CoeffCount(), 10);
    EXPECT_EQ(form->CurveStore.CurveRpmMin(), 32000.f);
    // Nothing was written by loading.
    EXPECT_EQ(Ini(), original);
}

TEST_F(Profiles, SavingALoadedWindowsProfileGivesTheSameBytes)
{
    const QByteArray original = WindowsFile();
    Open(original);
    Click("Clio");
    // Saving a profile just loaded changes nothing: key order, spelling, CR LF endings and
    // encoding all come back as they were, and no message is shown.
    form->btWmodifsClick(form->btWmodifs);
    EXPECT_EQ(Ini(), original);
    EXPECT_TRUE(dialogs.messages.empty());

    // A changed field is replaced in place, the key spelt as the file has it.
    form->edTemp->setText("21");
    // This time the button itself is clicked, so the click wiring is covered as well as the
    // handler.
    form->btWmodifs->click();
    QByteArray expected = original;
    // Only the temperature line may differ; every other byte of both sections stays.
    expected.replace("\r\nt\xB0=18\r\n", "\r\nt\xB0=21\r\n");
    EXPECT_EQ(Ini(), expected);
}

TEST_F(Profiles, KeysInOtherLetterCasesLoadAndAreRewrittenInPlace)
{
    const QByteArray original = WindowsFile();
    Open(original);
    Click(QString::fromUtf8("Citroën C2"));
    TForm1& f = *form;
    // Keys spelt in other letter cases are read as the program's own.
    EXPECT_EQ(f.edRcc->text(), "4");
    EXPECT_EQ(f.edTemp->text(), "25");
    EXPECT_EQ(f.edSCX->text(), "0,6");
    EXPECT_TRUE(f.rbRTdiesel->isChecked());
    EXPECT_TRUE(f.rbRTnoMAF->isChecked());
    EXPECT_TRUE(f.rbRTCLV->isChecked());
    // The tyre size differs from the one shown: only speeds from ratios survive.
    EXPECT_EQ(f.edJante->text(), "15");
    // Worked: a 15-inch rim is 38.1 cm, and two 55 % sidewalls of 195 mm add 21.45 cm. 59.55 cm
    // times pi over 100 is 1.87082 m.
    EXPECT_TRUE(f.edCirc->text().startsWith("1,87081842521"));
    EXPECT_EQ(f.edRv1->text(), "8,01");  // 1.8708 * 6000 / (3.5 * 4), truncated
    EXPECT_EQ(f.edRv2->text(), "0");     // typed 12,5 but no ratio
    EXPECT_EQ(f.edR2->text(), "0");

    // The save writes over the keys as the section spells them, in their places, so the mixed-case
    // file keeps one key per field and one section header.
    form->btWmodifsClick(form->btWmodifs);
    const QString text = vcl::FromAnsi(Ini());
    EXPECT_TRUE(text.contains("\r\nCouple Conique=4\r\n"));
    // The recomputed speed is what gets saved, under the key's own spelling.
    EXPECT_TRUE(text.contains("\r\nV1E=8,01\r\n"));
    EXPECT_TRUE(text.contains("\r\nV2E=0\r\n"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\r\nT°=25\r\n")));
    EXPECT_TRUE(text.contains("\r\nMAF=0\r\n"));
    // The header appears once, so the save did not add a second section.
    EXPECT_EQ(text.count(QString::fromUtf8("[Citroën C2]")), 1);
    EXPECT_FALSE(text.contains("couple conique=4\r\n"));  // no second, lower-case key
}

TEST_F(Profiles, NewVehicleIsWrittenWithTheKeysInOrder)
{
    Open();
    // A name with an accented letter checks that new names also go through the single-byte
    // encoding.
    form->edVehName->setText(QString::fromUtf8("Fiat Punto é"));
    form->btWmodifsClick(form->btWmodifs);
    // A new file gets the list section, then the vehicle's section with every key in fixed order
    // and the window's starting values.
    const QByteArray expected = vcl::ToAnsi(QString::fromUtf8(
        "[liste]\r\nFiat Punto é=Fiat Punto é\r\n[Fiat Punto é]\r\n"
        "couple conique=1\r\n1e=0\r\n2e=0\r\n3e=0\r\n4e=0\r\n5e=0\r\n6e=0\r\n"
        "v1e=0\r\nv2e=0\r\nv3e=0\r\nv4e=0\r\nv5e=0\r\nv6e=0\r\n"
        "jante=14\r\naspect=60\r\nlargeur=185\r\nPT=15\r\ninertieR=15\r\ninertieT=0,16\r\nSCX=0,63\r\n"
        "altitude=990\r\nt°=20\r\nhumidite=50\r\nmasse=1000\r\nmasseeqpt=0\r\ncylindree=1000\r\nnbcyl=4\r\n"
        "maxrich=16\r\nrhodiesel=900\r\nrhoess=700\r\ntxrempl=90\r\nmolD=150\r\nmolE=120\r\n"
        "diesel=0\r\nmaf=1\r\nclv=1\r\n"));
    EXPECT_EQ(Ini(), expected);
    // The list shows the new name at once.
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Fiat Punto é")}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Profiles, EmptyNameSavesNothing)
{
    Open();
    form->btWmodifsClick(form->btWmodifs);
    // With an empty name the user is told, and no file is created.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({QString::fromUtf8("Données non enregistrées, veuillez spécifier un nom de véhicule.")}));
    EXPECT_FALSE(Exists("vehicules.ini"));
    EXPECT_EQ(form->lbVeh->count(), 0);
}

TEST_F(Profiles, NamesTheProfileFileCannotGiveBackAreRefused)
{
    const QByteArray original = WindowsFile();
    Open(original);
    // Each of these breaks the line, the section header or the key=value split; starts or ends
    // with a space; starts with a semicolon; names the list section in either case; or holds a
    // non-Latin letter. For every one, both the file and the list stay as they were.
    const QString names[] = {"Clio\nRS", "Clio [RS]", "Clio]", "a=b", " Clio", "Clio ", ";Clio", "liste", "LISTE",
                             QString::fromUtf8("Ʃ car")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        dialogs.messages.clear();
        form->edVehName->setText(name);
        form->btWmodifsClick(form->btWmodifs);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QString::fromUtf8("Nom de véhicule refusé : ")));
        EXPECT_EQ(Ini(), original);
        EXPECT_EQ(form->lbVeh->count(), 2);
    }
}

TEST_F(Profiles, SavingTwiceAddsOneItem)
{
    Open(WindowsFile());
    form->edVehName->setText("Clio");
    // The second save finds the name already listed, so the list keeps a single entry and the
    // count stays at two.
    form->btWmodifsClick(form->btWmodifs);
    form->btWmodifsClick(form->btWmodifs);
    EXPECT_EQ(Items().count("Clio"), 1);
    EXPECT_EQ(Items().size(), 2);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A name another vehicle has but for letter case would be written into that
// vehicle (the file's names ignore case): every command that writes under the
// name refuses it, names the vehicle, and changes nothing. The refusal waits
// for the user's OK with the file free: another copy can save meanwhile.
TEST_F(Profiles, ANameDifferingOnlyInLetterCaseIsRefusedEverywhere)
{
    struct Case {
        const char* name;
        std::function<void(TForm1&, ScriptedDialogs&, const TempProgramFolder&)> act;
        const char* refused;  // the message's beginning
    };
    // Each case runs one command that writes under the shown name, together with the beginning of
    // its refusal message.
    const Case cases[] = {
        {"Save", [](TForm1& f, ScriptedDialogs&, const TempProgramFolder&) { ClickAsTheUser(f.btWmodifs); },
         "Données non enregistrées : "},
        {"Export", [](TForm1& f, ScriptedDialogs&, const TempProgramFolder&) { ClickAsTheUser(f.Button22); },
         "Export refusé : "},
        {"Link", [](TForm1& f, ScriptedDialogs& d, const TempProgramFolder&) { LinkOneCurveAsTheUser(f, d, {1}); },
         "Courbe non liée : "},
        {"Import",
         [](TForm1& f, ScriptedDialogs& d, const TempProgramFolder& folder) {
             // An export file naming the vehicle in upper case, which the import would write into
             // vehicules.ini.
             folder.Write("clio-maj.ini", "[export]\r\nnom=CLIO\r\n[CLIO]\r\nmasse=1\r\n");
             d.openAnswers = {folder.Path("clio-maj.ini")};
             ClickAsTheUser(f.Button23);
         },
         "Import refusé : "},
    };
    const QByteArray original = WindowsFile();
    Open(original);
    // The second vehicle is loaded, then a name is typed that matches the first vehicle except in
    // letter case.
    Click(QString::fromUtf8("Citroën C2"));
    form->edVehName->setText("CLIO");
    // The edits taken as one profile before any command runs; each case checks the temperature is
    // still this one.
    const VehicleProfile shown = form->ProfileFromEdits();
    std::vector<bool> freeWhileShown;
    // Runs while each message is on screen and takes the save lock as a second copy of the program
    // would. Success records true; an EInOutError from SaveLock records false.
    dialogs.whileShown = [&](const ShownMessage&) {
        try {
            const vcl::SaveLock otherCopy(folder.Path("vehicules.ini"), 0);
            freeWhileShown.push_back(true);
        } catch (const vcl::EInOutError&) {
            freeWhileShown.push_back(false);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        freeWhileShown.clear();
        c.act(*form, dialogs, folder);
        // The message names the vehicle that already holds the name, in that vehicle's own
        // spelling, and tells the user to load it or pick another name.
        EXPECT_EQ(dialogs.MessageTexts(),
                  QStringList{QString::fromUtf8(c.refused) +
                              QString::fromUtf8("le véhicule « Clio » porte déjà ce nom, à la casse près. "
                                                "Chargez-le pour le modifier, ou choisissez un autre nom.")});
        // Exactly one message per command, and the lock was free while it showed.
        EXPECT_EQ(freeWhileShown, std::vector<bool>{true});
        EXPECT_EQ(Ini(), original);
        EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));
        // No export file under the upper-case name was made.
        EXPECT_FALSE(Exists("CLIO.ini"));
        EXPECT_EQ(form->edVehName->text(), "CLIO");
        EXPECT_EQ(form->edTemp->text(), shown.temperature);
    }
    // Cleared so later messages no longer try the lock.
    dialogs.whileShown = nullptr;
    // The same name with its own spelling is that vehicle.
    dialogs.messages.clear();
    form->edVehName->setText("Clio");
    // With the exact spelling, the save belongs to that vehicle and goes through.
    ClickAsTheUser(form->btWmodifs);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));
    // The existing section now holds the shown edits, which came from the second vehicle, hence
    // its final drive of 4.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).contains("\r\n[Clio]\r\ncouple conique=4\r\n"));
}

// A file edited by hand may hold two vehicles whose names differ only in
// letter case: both are listed, each loads, saves and is deleted as its own.
TEST_F(Profiles, TwoSectionsDifferingInCaseStayTwoVehicles)
{
    QString clio = ClioSection();
    QString upper = clio;
    // The upper-case copy differs in mass and temperature and is cut before its curve keys, so the
    // two sections can be told apart.
    upper.replace("[Clio]", "[CLIO]").replace("masse=1050", "masse=820").replace("t°=18", "t°=31");
    upper = upper.left(upper.indexOf("nbcoeff"));
    const QString head = QString::fromUtf8("[liste]\r\nClio=Clio\r\nCLIO=CLIO\r\n");
    const QByteArray original = vcl::ToAnsi(head + clio + upper);
    Open(original);
    // The two are listed apart and sorted with the upper-case name first.
    EXPECT_EQ(Items(), QStringList({"CLIO", "Clio"}));
    Click("CLIO");
    EXPECT_EQ(form->edMasse->text(), "820");
    Click("Clio");
    // Each name loads its own section.
    EXPECT_EQ(form->edMasse->text(), "1050");
    EXPECT_EQ(form->edTemp->text(), "18");

    form->edMasse->setText("1060");
    ClickAsTheUser(form->btWmodifs);
    QString saved = clio;
    saved.replace("masse=1050", "masse=1060");
    // Only the lower-case section changed; the upper-case one and the list are untouched.
    EXPECT_EQ(Ini(), vcl::ToAnsi(head + saved + upper));
    // The curve linked to one goes to that one.
    AddCurve(form->CurveStore, MakeCurve({99}, {1000, 2000}));
    // Linking under the upper-case name targets that section, not the lower-case one.
    form->edVehName->setText("CLIO");
    dialogs.yesNoAnswers = {true};
    form->Button21Click(form->Button21);
    // The link lands in the upper-case section, the file's last, as four curve keys after its
    // profile keys.
    const QString linked = upper + "nbcoeff=1\r\nr0=1000\r\nrfin=2000\r\ncoeff0=99\r\n";
    EXPECT_EQ(Ini(), vcl::ToAnsi(head + saved + linked));

    // Deleting one leaves the other byte for byte.
    Click("CLIO");
    dialogs.yesNoAnswers = {true};
    // Deleting the upper-case vehicle removes only its list entry and its section.
    form->Button7Click(form->Button7);
    EXPECT_EQ(Items(), QStringList({"Clio"}));
    EXPECT_EQ(Ini(), vcl::ToAnsi(QString::fromUtf8("[liste]\r\nClio=Clio\r\n") + saved));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Two listed names that read one section (a hand-edited list): deleting one
// leaves the other its profile.
TEST_F(Profiles, DeletingANameLeavesTheSectionAnotherListedNameReads)
{
    const QString clio = ClioSection();
    // Both list names read the one section, since section lookups ignore letter case; the
    // upper-case name loads its mass.
    const QByteArray original = vcl::ToAnsi(QString::fromUtf8("[liste]\r\nClio=Clio\r\nCLIO=CLIO\r\n") + clio);
    Open(original);
    Click("CLIO");
    EXPECT_EQ(form->edMasse->text(), "1050");
    dialogs.yesNoAnswers = {true};
    form->Button7Click(form->Button7);
    EXPECT_EQ(Items(), QStringList({"Clio"}));
    // The section stays because the remaining listed name still reads it.
    EXPECT_EQ(Ini(), vcl::ToAnsi(QString::fromUtf8("[liste]\r\nClio=Clio\r\n") + clio));
    // The last name of it takes its section along.
    Click("Clio");
    dialogs.yesNoAnswers = {true};
    form->Button7Click(form->Button7);
    // With no name left to read it, the section goes too, and the file keeps only the list header.
    EXPECT_EQ(Ini(), QByteArray("[liste]\r\n"));
}

TEST_F(Profiles, PlainSaveKeepsTheStoredCurve)
{
    Open(WindowsFile());
    Click("Clio");
    AddCurve(form->CurveStore, MakeCurve({7, 8}));  // a different curve in the store is not written by a plain save
    form->edMasse->setText("1100");
    form->btWmodifsClick(form->btWmodifs);
    const QString text = vcl::FromAnsi(Ini());
    EXPECT_TRUE(text.contains("\r\nmasse=1100\r\n"));
    EXPECT_TRUE(text.contains("\r\nnbcoeff=3\r\nr0=1500\r\nrfin=6500\r\ncoeff0=-1,5E-6\r\ncoeff1=0,12\r\ncoeff2=45,5\r\n"));
}

TEST_F(Profiles, LoadingASectionWithMissingKeysKeepsThoseEdits)
{
    QByteArray file = WindowsFile();
    // A short hand-made section with only a final drive and a curve count, listed first.
    file += "[Vieille]\r\ncouple conique=3,9\r\nnbcoeff=2\r\n";
    file.replace("[liste]\r\n", "[liste]\r\nVieille=Vieille\r\n");
    Open(file);
    Click("Clio");
    // The first vehicle is loaded before, so the edits hold its text and the keys the short
    // section lacks can be seen keeping it.
    Click("Vieille");
    TForm1& f = *form;
    EXPECT_EQ(f.edRcc->text(), "3,9");
    EXPECT_EQ(f.edTemp->text(), "18");        // the previous vehicle's text
    EXPECT_EQ(f.edMasse->text(), "1050");
    // Missing booleans read true, whatever the form's default.
    EXPECT_TRUE(f.rbRTdiesel->isChecked());
    EXPECT_TRUE(f.rbRTMAF->isChecked());
    EXPECT_TRUE(f.rbRTCLV->isChecked());
}

TEST_F(Profiles, BooleansReadFalseOnlyForAWholeZero)
{
    struct Case { const char* value; bool diesel; };
    // Only a value that reads as the whole number zero is false: 0 and 00. Empty text, words,
    // other numbers and 0,0 all read true.
    const Case cases[] = {{"0", false}, {"00", false}, {"1", true}, {"2", true}, {"-1", true},
                          {"non", true}, {"", true}, {"0,0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The file is rewritten for each case while one window stays open, so each click rereads
        // it from disk.
        QByteArray file = "[liste]\r\nV=V\r\n[V]\r\ndiesel=";
        file += c.value;
        file += "\r\n";
        folder.Write("vehicules.ini", file);
        if (!form) Open();
        Click("V");
        // The two buttons of the pair always show opposite states.
        EXPECT_EQ(form->rbRTdiesel->isChecked(), c.diesel);
        EXPECT_EQ(form->rbRTess->isChecked(), !c.diesel);
    }
}

TEST_F(Profiles, LoadWithNothingSelectedRaisesTheListIndexError)
{
    Open(WindowsFile());
    // With no current row, the load raises a list index exception and leaves every edit as it was;
    // the name edit was never filled.
    form->lbVeh->setCurrentRow(-1);
    const QString before = form->edRcc->text();
    EXPECT_THROW(form->lbVehClick(form->lbVeh), vcl::Exception);
    EXPECT_EQ(form->edRcc->text(), before);
    EXPECT_TRUE(form->edVehName->text().isEmpty());
}

TEST_F(Profiles, DeletionAsksAndRemovesListKeyAndWholeSection)
{
    const QByteArray original = WindowsFile();
    Open(original);
    Click("Clio");
    folder.Write("Clio.ini", "[export]\r\nnom=Clio\r\n");

    form->Button7Click(form->Button7);  // unscripted: No
    EXPECT_EQ(Ini(), original);
    // The question was asked once, and its No answer wrote nothing.
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "Confirmer la suppression du véhicule ?");
    EXPECT_EQ(dialogs.questions[0].caption, "Attention");

    dialogs.yesNoAnswers = {true};
    form->Button7Click(form->Button7);
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2")}));
    // Deletion removes the vehicle's list key and its whole section; the other vehicle's bytes
    // stay.
    EXPECT_EQ(Ini(), vcl::ToAnsi(QString::fromUtf8("[liste]\r\nCitroën C2=Citroën C2\r\n") + CitroenSection()));
    // The deleted vehicle's export file is left on disk.
    EXPECT_TRUE(Exists("Clio.ini"));
    EXPECT_EQ(form->edVehName->text(), "Clio");  // the edits keep their contents

    // Nothing is selected any more: a second Yes deletes nothing.
    dialogs.yesNoAnswers = {true};
    // The deletion left no current row, so a second Yes raises before anything is removed.
    EXPECT_THROW(form->Button7Click(form->Button7), vcl::Exception);
    // The list keeps its remaining vehicle.
    EXPECT_EQ(form->lbVeh->count(), 1);
}

TEST_F(Profiles, ExportWritesTheProfileAndItsStoredCurve)
{
    Open(WindowsFile());
    Click("Clio");
    form->Button22Click(form->Button22);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({QString::fromUtf8("Exporté avec succès")}));
    // An export file is a header section naming the vehicle, then the vehicle's section copied
    // whole, curve keys included.
    const QByteArray expected = vcl::ToAnsi(QStringLiteral("[export]\r\nnom=Clio\r\n") + ClioSection());
    EXPECT_EQ(folder.Read("Clio.ini"), expected) << folder.Read("Clio.ini").right(200).toStdString();
    // Exporting also carries the section's stored curve into the store: 3 coefficients over 1500
    // to 6500 rpm.
    EXPECT_EQ(form->CurveStore.CoeffCount(), 3);
    EXPECT_EQ(form->CurveStore.CurveRpmMin(), 1500.f);
    EXPECT_EQ(form->CurveStore.CurveRpmMax(), 6500.f);
    // The first coefficient is read exactly from its E notation.
    EXPECT_DOUBLE_EQ(form->CurveStore.CurveCoefficients(0, 0), -1.5e-6);
    EXPECT_EQ(Ini(), WindowsFile());  // vehicules.ini is not written by the export
}

TEST_F(Profiles, ExportWithoutStoredCurveLeavesTheRangeAlone)
{
    Open(WindowsFile());
    Click(QString::fromUtf8("Citroën C2"));
    // Sets the store's minimum to 1234 and keeps its maximum, so the export can be seen leaving
    // the range alone.
    CurveAdd range;
    range.range = RpmRange{1234, form->CurveStore.CurveRpmMax()};
    form->CurveStore.Take(range);
    form->Button22Click(form->Button22);
    const QString text = vcl::FromAnsi(folder.Read(QString::fromUtf8("Citroën C2.ini")));
    // Without curve keys, the export ends with the three booleans.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("[export]\r\nnom=Citroën C2\r\n[Citroën C2]\r\ncouple conique=4\r\n")));
    EXPECT_TRUE(text.endsWith("\r\ndiesel=1\r\nmaf=0\r\nclv=1\r\n"));
    EXPECT_FALSE(text.contains("nbcoeff"));
    // The export carried no curve: the count reads -1 and the minimum set above stays.
    EXPECT_EQ(form->CurveStore.CoeffCount(), -1);
    EXPECT_EQ(form->CurveStore.CurveRpmMin(), 1234.f);
}

TEST_F(Profiles, ExportOfANameNeverSavedAddsItToTheListOnly)
{
    Open(WindowsFile());
    form->edVehName->setText("Nouvelle");
    form->Button22Click(form->Button22);
    // The export writes its own file and lists the name, while vehicules.ini gets no section for
    // it.
    EXPECT_TRUE(Exists("Nouvelle.ini"));
    EXPECT_TRUE(Items().contains("Nouvelle"));
    EXPECT_EQ(Ini(), WindowsFile());

    // Its load finds no section: the edits stay, the radio pairs read true.
    Click("Clio");
    // Loaded, the listed name finds no section: the edits keep the previous vehicle's text, and
    // every radio pair reads true, as missing booleans do.
    Click("Nouvelle");
    EXPECT_EQ(form->edVehName->text(), "Nouvelle");
    EXPECT_EQ(form->edTemp->text(), "18");
    EXPECT_EQ(form->edRcc->text(), "4,06");
    EXPECT_TRUE(form->rbRTdiesel->isChecked());
    EXPECT_TRUE(form->rbRTMAF->isChecked());
    EXPECT_TRUE(form->rbRTCLV->isChecked());
}

TEST_F(Profiles, ExportRefusesNamesThatLeaveTheProgramFolder)
{
    Open(WindowsFile());
    // A name holding a separator in either direction, or made only of dots, would place the file
    // outside the program folder or onto a directory.
    for (const QString name : {"../evil", "sub/car", "a\\b", ".", ".."}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.messages.clear();
        form->edVehName->setText(name);
        form->Button22Click(form->Button22);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // Each name gets one message starting with the export refusal, and no list entry.
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QString::fromUtf8("Export refusé")));
        EXPECT_EQ(form->lbVeh->count(), 2);
    }
    // Only vehicules.ini is in the folder afterwards, and nothing was written in its parent.
    EXPECT_EQ(QDir(folder.Path("")).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({"vehicules.ini"}));
    EXPECT_FALSE(QFile::exists(folder.Path("../evil.ini")));
}

// Exported, a vehicle named after the vehicle file would be written into it.
TEST_F(Profiles, ExportRefusesTheNameOfTheVehicleFile)
{
    // A hand-listed vehicle named like the vehicle file, so its export would be vehicules.ini
    // itself.
    const QByteArray original = WindowsFile().replace("[liste]\r\n", "[liste]\r\nvehicules=vehicules\r\n") +
                                "[vehicules]\r\nmasse=900\r\n";
    Open(original);
    Click("vehicules");
    form->Button22Click(form->Button22);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QString::fromUtf8("Export refusé : le fichier exporté ") + folder.Path("vehicules.ini") +
                          QString::fromUtf8(" serait le fichier des véhicules lui-même. Exportez-le sous un autre nom.")});
    // The refusal names the full path and leaves the vehicle file unchanged.
    EXPECT_EQ(Ini(), original);
}

TEST_F(Profiles, ExportWithEmptyNameDoesNothing)
{
    Open(WindowsFile());
    // With no name, the export shows nothing and writes no file.
    form->Button22Click(form->Button22);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(QDir(folder.Path("")).entryList(QDir::Files), QStringList({"vehicules.ini"}));
}

TEST_F(Profiles, ExportThatCannotBeWrittenIsNotReportedAsSuccess)
{
    Open(WindowsFile());
    Click("Clio");
    // A directory under the export's file name makes the write fail: the EInOutError leaves the
    // handler, and no success message is shown.
    QDir(folder.Path("")).mkdir("Clio.ini");  // the export's name is taken by a folder
    EXPECT_THROW(form->Button22Click(form->Button22), vcl::EInOutError);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Profiles, DeleteThenImportRecreatesVehicleAndCurve)
{
    const QByteArray original = WindowsFile();
    Open(original);
    Click("Clio");
    // Exported first, so there is a file to import after the deletion.
    form->Button22Click(form->Button22);
    dialogs.yesNoAnswers = {true};
    form->Button7Click(form->Button7);
    ASSERT_FALSE(vcl::FromAnsi(Ini()).contains("[Clio]"));

    // Another curve in the store does not leak into the import.
    AddCurve(form->CurveStore, MakeCurve({1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(form->CurveStore.CoeffCount(), 7);
    // A different temperature in the edits shows the import replacing them with the file's value.
    form->edTemp->setText("30");
    dialogs.openAnswers = {folder.Path("Clio.ini")};
    // The same handler runs the import when its sender is the import button.
    form->lbVehClick(form->Button23);
    // One open request, for the *.ini pattern.
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].fileName, "*.ini");
    // The dialog opens listing INI files: the pattern is its chosen filter,
    // after the run files' kinds.
    EXPECT_EQ(dialogs.openRequests[0].filter, RunFileFilter() + "|*.ini|*.ini");
    EXPECT_EQ(dialogs.openRequests[0].filterIndex, 5);
    // The imported profile replaces the edits, name included.
    EXPECT_EQ(form->edVehName->text(), "Clio");
    EXPECT_EQ(form->edTemp->text(), "18");
    // The import lists the name again and writes its section at the end of vehicules.ini.
    EXPECT_TRUE(Items().contains("Clio"));
    const QString text = vcl::FromAnsi(Ini());
    EXPECT_TRUE(text.contains("\r\nClio=Clio\r\n"));
    EXPECT_TRUE(text.endsWith(ClioSection()));
    // The store holds the imported curve's 3 coefficients, not the 7 added before.
    EXPECT_EQ(form->CurveStore.CoeffCount(), 3);
    // The constants were recomputed and shown, as after any load.
    EXPECT_EQ(form->lbK2->text(), RoadLoadK2Caption(form->RoadLoadConstants));
}

TEST_F(Profiles, ImportWithoutCurveKeepsTheStoredCurveOfThatVehicle)
{
    Open(WindowsFile());
    // An export file with one key and no curve keys.
    folder.Write("clio-export.ini", "[export]\r\nnom=Clio\r\n[Clio]\r\nmasse=999\r\n");
    dialogs.openAnswers = {folder.Path("clio-export.ini")};
    form->lbVehClick(form->Button23);
    const QString text = vcl::FromAnsi(Ini());
    EXPECT_TRUE(text.contains("\r\nmasse=999\r\n"));
    // Import writes the profile keys only, so the curve keys already in the section stay.
    EXPECT_TRUE(text.contains("\r\nnbcoeff=3\r\n"));
    // No curve came with the file, so the store carries none.
    EXPECT_EQ(form->CurveStore.CoeffCount(), -1);
    EXPECT_EQ(Items().count("Clio"), 1);
}

TEST_F(Profiles, CancelledImportChangesNothing)
{
    Open(WindowsFile());
    form->edVehName->setText("X");
    // No file is scripted for the open dialog, so the import is cancelled and touches nothing.
    form->lbVehClick(form->Button23);
    EXPECT_EQ(form->edVehName->text(), "X");
    // The constants caption keeps the text a fresh window shows.
    EXPECT_EQ(form->lbK2->text(), "= 0 W/km.h");
    EXPECT_EQ(Ini(), WindowsFile());
}

TEST_F(Profiles, ImportOfAnotherKindOfFileSavesNothing)
{
    Open(WindowsFile());
    folder.Write("autre.ini", "[options]\r\nport=COM1\r\n");
    dialogs.openAnswers = {folder.Path("autre.ini")};
    form->lbVehClick(form->Button23);
    // A file with no export header names no vehicle. The name edit shows an error text, the
    // booleans read true as missing ones do, and nothing is saved.
    EXPECT_EQ(form->edVehName->text(), "Erreur import");
    EXPECT_TRUE(form->rbRTdiesel->isChecked());
    EXPECT_TRUE(form->rbRTMAF->isChecked());
    EXPECT_TRUE(form->rbRTCLV->isChecked());
    // No curve is carried from a file with no vehicle.
    EXPECT_EQ(form->CurveStore.CoeffCount(), -1);
    EXPECT_EQ(Ini(), WindowsFile());
    EXPECT_EQ(form->lbVeh->count(), 2);
    // The constants are still recomputed and shown.
    EXPECT_NE(form->lbK2->text(), "= 0 W/km.h");  // constants shown as after any load
}

TEST_F(Profiles, OversizedCoefficientCountIsNotCarried)
{
    QByteArray file = WindowsFile();
    // A count of 25 is more than the store carries, so the export writes no curve keys and the
    // store keeps none.
    file.replace("nbcoeff=3", "nbcoeff=25");
    Open(file);
    Click("Clio");
    form->Button22Click(form->Button22);
    EXPECT_EQ(form->CurveStore.CoeffCount(), -1);
    EXPECT_FALSE(folder.Read("Clio.ini").contains("nbcoeff"));
}

TEST_F(Profiles, SelectionShowsTheWorkTabsAndNamesTheVehicle)
{
    Open(WindowsFile());
    TForm1& f = *form;
    // Before any selection, the power tab is hidden and the status bar says no vehicle is
    // selected.
    EXPECT_FALSE(vcl::TabVisible(f.PageControl1, f.tsPuissance));
    EXPECT_EQ(f.StatusBar->PanelText(0), QString::fromUtf8("Aucun véhicule sélectionné"));
    Click("Clio");
    // A sixth ratio with no speed: selection completes the gear table, which gives it one.
    f.edR6->setText("0,7");
    f.Button21->setEnabled(true);
    f.CheckBox2->setChecked(false);  // a stored curve drawn would enable the link again
    // Selection shows the constants page and the three work tabs, names the vehicle in the status
    // bar and recomputes the constants, here m = 1130.
    f.btVehSelecClick(f.btVehSelec);
    EXPECT_EQ(f.StatusBar->PanelText(0), QString::fromUtf8("Véhicule sélectionné : Clio"));
    EXPECT_TRUE(vcl::TabVisible(f.pagectrl, f.tsK));
    EXPECT_TRUE(vcl::TabVisible(f.PageControl1, f.tsPuissance));
    EXPECT_TRUE(vcl::TabVisible(f.PageControl1, f.TabSheet3));
    EXPECT_TRUE(vcl::TabVisible(f.PageControl1, f.TabSheet9));
    // With the checkbox off, nothing re-enables the link after selection disables it.
    EXPECT_FALSE(f.Button21->isEnabled());
    EXPECT_NE(f.edRv6->text(), "0");  // gear table completed
    EXPECT_FLOAT_EQ(form->RoadLoadConstants.m, 1130.f);
}

// A stored curve selected with its vehicle and linked to another name, or
// carried through an export and an import, is written back byte for byte.
TEST_F(Profiles, AStoredCurveGoesThroughTheStoreUnchanged)
{
    // The six curve keys exactly as the first vehicle's section holds them.
    const QString curveKeys = QStringLiteral("nbcoeff=3\r\nr0=1500\r\nrfin=6500\r\ncoeff0=-1,5E-6\r\ncoeff1=0,12\r\n"
                                             "coeff2=45,5\r\n");
    Open(WindowsFile());
    Click("Clio");
    // Selecting the vehicle carries its stored curve into the store, which enables the link
    // button.
    ClickAsTheUser(form->btVehSelec);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join("|").toStdString();
    ASSERT_EQ(form->CurveStore.CurveCount(), 1);
    EXPECT_TRUE(form->Button21->isEnabled());
    form->edVehName->setText("Copie");
    // The Yes answer goes to the link question.
    dialogs.yesNoAnswers = {true};
    ClickAsTheUser(form->Button21);
    // Linked under a new name, the curve becomes a section of its own at the file's end, in the
    // same bytes; the original section is still whole.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).endsWith(QStringLiteral("[Copie]\r\n") + curveKeys));
    EXPECT_TRUE(vcl::FromAnsi(Ini()).contains(ClioSection()));

    // Exported, deleted, imported: the same keys again, though the store
    // shows another curve meanwhile.
    Click("Clio");
    ClickAsTheUser(form->Button22);
    // The first vehicle's export is written, then the vehicle is deleted with a Yes.
    dialogs.yesNoAnswers = {true};
    ClickAsTheUser(form->Button7);
    // A five-coefficient curve over another range is put in the store before the import.
    AddCurve(form->CurveStore, MakeCurve({1, 2, 3, 4, 5}, {2000, 3000}), RpmRange{2000, 3000});
    dialogs.openAnswers = {folder.Path("Clio.ini")};
    ClickAsTheUser(form->Button23);
    // The import writes back the exported curve keys, not the store's curve.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).endsWith(ClioSection()));
    // The store holds both: the added curve and the one the import carried.
    EXPECT_EQ(form->CurveStore.CurveCount(), 2);
}

TEST_F(Profiles, SelectionUsesTheEditsAndStopsOnABadNumber)
{
    Open(WindowsFile());
    TForm1& f = *form;
    f.edVehName->setText("Essai");
    f.edSCX->setText("0.7");
    f.edR1->setText("3");
    f.edRcc->setText("4");
    // The SCx with a point is not a number under the comma separator, so selection raises there.
    EXPECT_THROW(f.btVehSelecClick(f.btVehSelec), vcl::EConvertError);
    // The status bar was already updated when the conversion failed; the tabs stay hidden, and the
    // gear table was not completed.
    EXPECT_EQ(f.StatusBar->PanelText(0), QString::fromUtf8("Véhicule sélectionné : Essai"));
    EXPECT_FALSE(vcl::TabVisible(f.PageControl1, f.tsPuissance));
    EXPECT_EQ(f.edRv1->text(), "0");
}

TEST_F(Profiles, DoubleClickInTheListSelects)
{
    Open(WindowsFile());
    Click("Clio");
    // The list's double-click signal runs the selection.
    emit form->lbVeh->itemDoubleClicked(form->lbVeh->currentItem());
    EXPECT_EQ(form->StatusBar->PanelText(0), QString::fromUtf8("Véhicule sélectionné : Clio"));
}

TEST_F(Profiles, LinkWritesTheLastCurveUnderTheName)
{
    Open(WindowsFile());
    form->edVehName->setText("Clio");
    AddCurve(form->CurveStore, MakeCurve({1}));
    // Two curves; only the last, with its range of 1800.7 to 5900.2, is linked, and the range is
    // written truncated to 1800 and 5900.
    AddCurve(form->CurveStore, MakeCurve({-0.004, 120.25}), RpmRange{1800.7f, 5900.2f});
    dialogs.yesNoAnswers = {true};
    form->Button21Click(form->Button21);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "Lier la courbe au véhicule ?");
    EXPECT_EQ(dialogs.questions[0].caption, "Attention");
    const QString text = vcl::FromAnsi(Ini());
    // Count replaced, the higher coefficient keys left in place.
    EXPECT_TRUE(text.contains("\r\nnbcoeff=2\r\nr0=1800\r\nrfin=5900\r\ncoeff0=-0,004\r\ncoeff1=120,25\r\ncoeff2=45,5\r\n"));

    // A name never saved gets a section holding only the curve.
    form->edVehName->setText("Seule");
    dialogs.yesNoAnswers = {true};
    form->Button21Click(form->Button21);
    EXPECT_TRUE(vcl::FromAnsi(Ini()).endsWith("[Seule]\r\nnbcoeff=2\r\nr0=1800\r\nrfin=5900\r\ncoeff0=-0,004\r\ncoeff1=120,25\r\n"));
    // The link adds no list entry for a name never saved.
    EXPECT_FALSE(vcl::FromAnsi(Ini()).contains("Seule=Seule"));
}

TEST_F(Profiles, LinkWritesTheRangeTheLastCurveWasMadeOver)
{
    Open(WindowsFile());
    form->edVehName->setText("Clio");
    AddCurve(form->CurveStore, MakeCurve({1}));
    // Shown beside a wider curve: the range of both is not the last curve's.
    AddCurve(form->CurveStore, MakeCurve({-0.004, 120.25}, {3511, 4788}), RpmRange{1497, 6452});
    dialogs.yesNoAnswers = {true};
    form->Button21Click(form->Button21);
    // The last curve's own range, 3511 to 4788, is written, not the shown 1497 to 6452.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).contains("\r\nnbcoeff=2\r\nr0=3511\r\nrfin=4788\r\ncoeff0=-0,004\r\n"));

    // Read back, it is the curve's range again.
    TCurveStore back;
    // A fresh store with one curve, so the carried range has a curve to apply to.
    AddCurve(back, MakeCurve({0}));
    // Reading the stored curve back sets both the store's range and the first curve's own range.
    back.CarryStoredCurve(ReadStoredCurve(vcl::TIniFile(TForm1::VehicleFileName()), "Clio"));
    EXPECT_EQ(back.CurveRpmMin(), 3511);
    EXPECT_EQ(back.CurveRpmMax(), 4788);
    EXPECT_EQ(back.CurveOwnRpmMin(0), 3511);
    EXPECT_EQ(back.CurveOwnRpmMax(0), 4788);

    // An export carries the vehicle's range as it is in the file, whatever is shown.
    form->Button22Click(form->Button22);
    EXPECT_TRUE(vcl::FromAnsi(folder.Read("Clio.ini")).contains("\r\nnbcoeff=2\r\nr0=3511\r\nrfin=4788\r\n"));
}

TEST_F(Profiles, TheLinkedRangeIsTheLastCurvesRangeTruncated)
{
    struct Case {
        const char* name;
        float ownMin, ownMax;   // the last curve's own range
        const char* written;
    };
    const Case cases[] = {
        // Alone, a run starting between two whole speeds: the range shown, truncated.
        {"from 2217,5 rpm", 2217.5f, 6493, "\r\nnbcoeff=1\r\nr0=2217\r\nrfin=6493\r\n"},
        // One engine speed.
        {"one engine speed", 3013, 3013, "\r\nnbcoeff=1\r\nr0=3013\r\nrfin=3013\r\n"},
        // A column with no range of its own: the common range.
        {"no range of its own", 0, -1, "\r\nnbcoeff=1\r\nr0=1497\r\nrfin=6452\r\n"},
    };
    Open(WindowsFile());
    form->edVehName->setText("Clio");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, so the curve added is the last one.
        form->CurveStore.Clear();
        // A negative own maximum marks a curve with no range of its own. It is then shown over
        // 1497.6 to 6452.9, which the link writes as 1497 and 6452.
        AddCurve(form->CurveStore, MakeCurve({150}, {c.ownMin, c.ownMax}),
                 c.ownMax < 0 ? RpmRange{1497.6f, 6452.9f} : RpmRange{c.ownMin, c.ownMax});
        dialogs.yesNoAnswers = {true};
        form->Button21Click(form->Button21);
        // On failure, the whole file is printed to show what was written.
        EXPECT_TRUE(vcl::FromAnsi(Ini()).contains(QString::fromLatin1(c.written))) << vcl::FromAnsi(Ini()).toStdString();
    }
}

TEST_F(Profiles, LinkAnsweredNoListsTheCoefficients)
{
    Open(WindowsFile());
    AddCurve(form->CurveStore, MakeCurve({1.5e-6, 80}));
    // An earlier line in the memo shows the list replacing what it held.
    form->Memo4->Add("ancien");
    // No Yes answer is scripted, so the link question is answered No.
    form->Button21Click(form->Button21);
    EXPECT_TRUE(form->Memo4->isVisibleTo(form->tsPuissance));
    // The memo shows a hint line, then one coefficient per line; 1.5e-6 is written with a comma as
    // 1,5E-6.
    EXPECT_EQ(form->Memo4->Lines(), QStringList({"Double-cliquer pour masquer", "1,5E-6", "80"}));
    EXPECT_EQ(Ini(), WindowsFile());
}

TEST_F(Profiles, LinkWithAnEmptyStoreWritesNothing)
{
    Open(WindowsFile());
    form->edVehName->setText("Clio");
    dialogs.yesNoAnswers = {true};
    form->Button21Click(form->Button21);
    // With an empty store, the handler asks nothing and tells the user there is no curve.
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({QString::fromUtf8("Aucune courbe à lier au véhicule.")}));
    EXPECT_EQ(Ini(), WindowsFile());
}

TEST_F(Profiles, ArrowKeysInTheListLoadAsAClickDoes)
{
    Open(WindowsFile());
    form->show();
    form->activateWindow();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    form->lbVeh->setFocus();
    QCoreApplication::processEvents();
    // Offscreen platforms may give no keyboard focus; the key event would then not reach the list.
    if (!form->lbVeh->hasFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
    // Changing the current row already loads the vehicle, so the first line's name is shown.
    form->lbVeh->setCurrentRow(0);  // "Citroën C2"
    EXPECT_EQ(form->edVehName->text(), QString::fromUtf8("Citroën C2"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // One Down key moves to the next line and loads it like a click.
    QCoreApplication::sendEvent(form->lbVeh, &down);
    EXPECT_EQ(form->edVehName->text(), "Clio");
    EXPECT_EQ(form->edTemp->text(), "18");
}

// What each handler that writes does on a full disk: the user is told why, the
// files are byte for byte as before, and the window claims nothing was done.
struct FailedWrite {
    const char* name;
    std::function<void(TForm1& form, ScriptedDialogs& dialogs, const TempProgramFolder& folder)> act;
    const char* file;  // the file the handler writes
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const FailedWrite& f, std::ostream* os) { *os << f.name; }

// Six handlers, each with the file it writes: five write vehicules.ini, and the export writes the
// vehicle's own file.
const FailedWrite kFailedWrites[] = {
    {"Save",
     [](TForm1& f, ScriptedDialogs&, const TempProgramFolder&) {
         f.edVehName->setText("Nouvelle");
         f.edMasse->setText("1234");
         ClickAsTheUser(f.btWmodifs);
     },
     "vehicules.ini"},
    {"SaveOverAVehicle",
     [](TForm1& f, ScriptedDialogs&, const TempProgramFolder&) {
         f.edTemp->setText("35");
         // Saves over the loaded vehicle's section rather than adding one.
         ClickAsTheUser(f.btWmodifs);
     },
     "vehicules.ini"},
    {"LinkACurve",
     [](TForm1& f, ScriptedDialogs& d, const TempProgramFolder&) { LinkOneCurveAsTheUser(f, d, {1.5, 2.5}); },
     "vehicules.ini"},
    {"Delete",
     [](TForm1& f, ScriptedDialogs& d, const TempProgramFolder&) {
         d.yesNoAnswers = {true};
         ClickAsTheUser(f.Button7);
     },
     "vehicules.ini"},
    {"Import",
     [](TForm1& f, ScriptedDialogs& d, const TempProgramFolder& folder) {
         d.openAnswers = {folder.Path("import.ini")};
         ClickAsTheUser(f.Button23);
     },
     "vehicules.ini"},
    {"Export",
     [](TForm1& f, ScriptedDialogs&, const TempProgramFolder&) {
         ClickAsTheUser(f.Button22);
     },
     "Clio.ini"},
};

class ProfileWriteFault : public Profiles, public ::testing::WithParamInterface<FailedWrite> {
protected:
    // Clears the hook even when an ASSERT ends the test before its own reset.
    void TearDown() override { vcl::SetSaveFaultHook(nullptr); }
};

TEST_P(ProfileWriteFault, TellsTheUserAndLeavesTheFileAsItWas)
{
    Open(WindowsFile());
    Click("Clio");
    // An earlier export of the vehicle, and a file to import.
    folder.Write("Clio.ini", "[export]\r\nnom=Clio\r\n");
    // An import file naming another vehicle, with a one-coefficient curve.
    folder.Write("import.ini", "[export]\r\nnom=Golf\r\n[Golf]\r\nmasse=1300\r\nnbcoeff=1\r\ncoeff0=5\r\n");
    const QString file = GetParam().file;
    // The file's bytes, the list and the folder's entries before the handler runs.
    const QByteArray before = folder.Read(file);
    const QStringList items = Items();
    // Hidden entries are included, so a leftover temporary or lock file would show up in the
    // comparison at the end.
    const QStringList entries = QDir(folder.Path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Every save fails at its Write step with ENOSPC, the disk-full error; the other steps
    // succeed.
    vcl::SetSaveFaultHook([](vcl::SaveStep step, const QString&) { return step == vcl::SaveStep::Write ? ENOSPC : 0; });

    GetParam().act(*form, dialogs, folder);

    vcl::SetSaveFaultHook(nullptr);
    ASSERT_FALSE(dialogs.messages.empty());
    // The last message names the file the handler wrote and the full disk.
    EXPECT_EQ(dialogs.messages.back().text,
              "Impossible d'écrire le fichier " + folder.Path(file) + " : le disque est plein.");
    // An export that failed must not also report success.
    EXPECT_FALSE(dialogs.MessageTexts().contains("Exporté avec succès"));
    EXPECT_EQ(folder.Read(file), before);
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(QDir(folder.Path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

// Cases are named after their name field, so each shows as
// DiskFull/ProfileWriteFault.TellsTheUserAndLeavesTheFileAsItWas/Save and so on.
INSTANTIATE_TEST_SUITE_P(DiskFull, ProfileWriteFault, ::testing::ValuesIn(kFailedWrites),
                         [](const ::testing::TestParamInfo<FailedWrite>& i) { return std::string(i.param.name); });

TEST_F(Profiles, EachHandlerWritesItsFileOnce)
{
    Open(WindowsFile());
    Click("Clio");
    QStringList writes;
    // Records each temporary file a save creates, one per file written and none for a handler that
    // writes nothing.
    vcl::SetSaveFaultHook([&writes](vcl::SaveStep step, const QString& path) {
        if (step == vcl::SaveStep::CreateTemporary) writes << QFileInfo(path).fileName();
        return 0;
    });
    form->edVehName->setText("Nouvelle");
    form->btWmodifsClick(form->btWmodifs);
    EXPECT_EQ(writes, QStringList{"vehicules.ini"});
    form->Button22Click(form->Button22);
    // The export writes its own file and leaves vehicules.ini alone.
    EXPECT_EQ(writes, (QStringList{"vehicules.ini", "Nouvelle.ini"}));
    // Importing what is already there changes nothing and writes nothing.
    dialogs.openAnswers = {folder.Path("Nouvelle.ini")};
    form->lbVehClick(form->Button23);
    EXPECT_EQ(writes.size(), 2);
    // A different mass in the export file makes the next import write.
    folder.Write("Nouvelle.ini", "[export]\r\nnom=Nouvelle\r\n[Nouvelle]\r\nmasse=2000\r\n");
    dialogs.openAnswers = {folder.Path("Nouvelle.ini")};
    form->lbVehClick(form->Button23);
    EXPECT_EQ(writes.size(), 3);
    AddCurve(form->CurveStore, MakeCurve({0}));
    // Two Yes answers: the link takes the first, and the deletion below takes the second.
    dialogs.yesNoAnswers = {true, true};
    form->Button21Click(form->Button21);
    EXPECT_EQ(writes.size(), 4);
    form->Button7Click(form->Button7);  // the line still selected: "Clio"
    EXPECT_EQ(writes, (QStringList{"vehicules.ini", "Nouvelle.ini", "vehicules.ini", "vehicules.ini", "vehicules.ini"}));
    // A load writes nothing.
    Click("Nouvelle");
    EXPECT_EQ(writes.size(), 5);
    vcl::SetSaveFaultHook(nullptr);
}

TEST_F(Profiles, AProfileIsReadAndWrittenAsOneRecord)
{
    Open(WindowsFile());
    Click("Clio");
    // The edits as one profile: texts keep their text, and the three radio pairs become booleans.
    const VehicleProfile shown = form->ProfileFromEdits();
    EXPECT_EQ(shown.coupleConique, "4,06");
    EXPECT_EQ(shown.temperature, "18");
    EXPECT_EQ(shown.molE, "120");
    EXPECT_FALSE(shown.diesel);
    EXPECT_TRUE(shown.maf);
    EXPECT_FALSE(shown.clv);

    vcl::TIniFile ini(TForm1::VehicleFileName());
    VehicleProfile read;
    // A sentinel text shows which fields the read fills and which it leaves.
    read.masse = "gardée";
    ReadVehicleProfile(ini, "Citroën C2", read);
    EXPECT_EQ(read.coupleConique, "4");  // keys in other letter cases
    EXPECT_EQ(read.temperature, "25");
    // The section's mass replaces the sentinel.
    EXPECT_EQ(read.masse, "950");
    EXPECT_TRUE(read.diesel);
    EXPECT_FALSE(read.maf);
    VehicleProfile missing;
    missing.masse = "gardée";
    missing.diesel = false;
    // A section that is not there changes no text field.
    ReadVehicleProfile(ini, "absent", missing);
    EXPECT_EQ(missing.masse, "gardée");   // a missing text keeps what it had
    EXPECT_TRUE(missing.diesel);          // a missing boolean reads true

    // Written whole, in the order of the keys, into a file opened once.
    vcl::TIniFile out(folder.Path("copie.ini"), vcl::TIniFile::ForUpdate);
    WriteVehicleProfile(out, "Clio", shown);
    out.UpdateFile();
    const QString clio = ClioSection();
    // The written profile equals the first vehicle's section up to its curve keys, so key order
    // and spelling match the file's.
    EXPECT_EQ(vcl::FromAnsi(folder.Read("copie.ini")), clio.left(clio.indexOf("nbcoeff")));

    // The Part-named single-field step still moves one field.
    vcl::TIniFile one(folder.Path("copie.ini"));
    form->edVehName->setText("Clio");
    form->edMasse->setText("1");
    // With false, the field is read from the file into the edit: 1 becomes the copied 1050.
    form->TransferProfileField(one, form->edMasse, "masse", false);
    EXPECT_EQ(form->edMasse->text(), "1050");
}

// Two copies of the program saving different vehicles into one vehicules.ini at
// once: every save of each lands, none is lost. The copies are this test program
// run again on the worker case below.
constexpr int kWorkerSaves = 40;

TEST(TwoCopies, DISABLED_SaveWorker)
{
    // Runs only in a child process started below, which sets both variables; run directly, the
    // test skips.
    const QString where = qEnvironmentVariable("VARLIM_SAVE_WORKER_FOLDER");
    const QString name = qEnvironmentVariable("VARLIM_SAVE_WORKER_VEHICLE");
    if (where.isEmpty() || name.isEmpty()) GTEST_SKIP() << "started by TwoCopies.SavingAtOnceLoseNothing";
    // Points this copy at the shared folder, so both copies save into one vehicules.ini.
    vcl::SetApplicationFolder(where);
    ScriptedDialogs dialogs;
    TForm1 form;
    // Each of the 40 saves writes mass 1000 + i and temperature i, so the last save leaves 1039
    // and 39.
    for (int i = 0; i < kWorkerSaves; ++i) {
        form.edVehName->setText(name);
        form.edMasse->setText(QString::number(1000 + i));
        form.edTemp->setText(QString::number(i));
        form.btWmodifsClick(form.btWmodifs);
    }
    // No save of this copy was refused or failed.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(TwoCopies, SavingAtOnceLoseNothing)
{
    // A fresh folder holding the two-vehicle file for both copies to save into.
    TempProgramFolder folder;
    folder.Write("vehicules.ini", WindowsFile());
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const char* name : {"Alpha", "Beta"}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Sharding variables inherited from the parent could make the child's GoogleTest leave the
        // worker to another shard, so they are removed.
        env.remove("GTEST_TOTAL_SHARDS");
        env.remove("GTEST_SHARD_INDEX");
        env.insert("VARLIM_SAVE_WORKER_FOLDER", folder.Path(""));
        env.insert("VARLIM_SAVE_WORKER_VEHICLE", name);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The same test program, told to run the disabled worker alone.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=TwoCopies.DISABLED_SaveWorker"});
        copies.push_back(std::move(p));
    }
    for (auto& p : copies) {
        // Ten minutes at most for each copy; a copy that hangs fails the test.
        ASSERT_TRUE(p->waitForFinished(600000)) << "a copy did not end";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        // The merged output goes into the failure message when a copy exits nonzero.
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    vcl::TIniFile ini(folder.Path("vehicules.ini"));
    QStringList listed = ini.ReadSection("liste");
    // The first two list keys stay in file order; the copies' names follow in whichever order
    // their first saves landed.
    std::sort(listed.begin() + 2, listed.end());  // the two copies' own order
    EXPECT_EQ(listed, (QStringList{"Clio", "Citroën C2", "Alpha", "Beta"}));
    for (const char* name : {"Alpha", "Beta"}) {
        // Worked: 13 gear keys, 7 from jante to SCX, 7 from altitude to nbcyl, 6 from maxrich to
        // molE and 3 booleans make 36, all written by every save.
        EXPECT_EQ(ini.ReadSection(name).size(), 36) << name;
        EXPECT_EQ(ini.ReadString(name, "masse", ""), QString::number(1000 + kWorkerSaves - 1)) << name;
        EXPECT_EQ(ini.ReadString(name, "t°", ""), QString::number(kWorkerSaves - 1)) << name;
    }
    // The two vehicles of the original file are still there, whole and adjacent.
    EXPECT_TRUE(vcl::FromAnsi(folder.Read("vehicules.ini")).contains(ClioSection() + CitroenSection()));
    // No lock or temporary file is left beside it.
    EXPECT_EQ(QDir(folder.Path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"vehicules.ini"});
}

TEST_F(Profiles, NewVehicleTakesItsPlaceInTheSortedList)
{
    Open(WindowsFile());
    // Saved one after another, each new name is inserted into the sorted list.
    for (const char* name : {"Audi A3", "Élise", "zz Dernière", "Berlingo"}) {
        form->edVehName->setText(QString::fromUtf8(name));
        form->btWmodifsClick(form->btWmodifs);
    }
    // The accented name sits between the unaccented ones; plain code-point order would put it
    // after the lower-case zz.
    EXPECT_EQ(Items(), (QStringList{"Audi A3", "Berlingo", QString::fromUtf8("Citroën C2"), "Clio", QString::fromUtf8("Élise"),
                                    QString::fromUtf8("zz Dernière")}));
}

namespace {

// A mouse click on a line of the list, as the user makes it.
void MouseClickItem(QListWidget* list, const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    // The point is the line's centre in viewport coordinates, where the list takes its mouse
    // events.
    const QPointF at = list->visualItemRect(found[0]).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    // Press and release are sent straight to the viewport, with no event loop needed.
    QCoreApplication::sendEvent(list->viewport(), &press);
    QCoreApplication::sendEvent(list->viewport(), &release);
}

} // namespace

// A line deselected with Ctrl stays the list's current line; it is not the
// selection, so neither the load nor the deletion may take it.
TEST_F(Profiles, ADeselectedLineIsNeitherLoadedNorDeleted)
{
    const QByteArray original = WindowsFile();
    Open(original);
    form->show();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    MouseClickItem(form->lbVeh, "Clio");
    // A plain click loads the line.
    ASSERT_EQ(form->edVehName->text(), "Clio");
    form->edTemp->setText("30");
    // A second click with Ctrl unselects the line while it stays current.
    MouseClickItem(form->lbVeh, "Clio", Qt::ControlModifier);
    ASSERT_TRUE(form->lbVeh->selectedItems().isEmpty());
    ASSERT_GE(form->lbVeh->currentRow(), 0);  // still the current line
    EXPECT_EQ(form->edTemp->text(), "30");    // the click loaded nothing
    EXPECT_TRUE(dialogs.messages.empty());

    form->edVehName->setText("Autre");
    // With nothing selected, the load raises even though a current row exists, and the name edit
    // keeps what was typed.
    EXPECT_THROW(form->lbVehClick(form->lbVeh), vcl::Exception);
    // The name typed after the deselection stays.
    EXPECT_EQ(form->edVehName->text(), "Autre");

    dialogs.yesNoAnswers = {true};
    // The deletion also refuses the unselected current line after the Yes answer, and nothing is
    // removed.
    EXPECT_THROW(form->Button7Click(form->Button7), vcl::Exception);
    EXPECT_EQ(Ini(), original);
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));
}

// Each command runs its own handler when its button is clicked.
TEST_F(Profiles, ButtonsAndListRunTheirHandlers)
{
    Open(WindowsFile());
    TForm1& f = *form;
    f.show();
    f.PageControl1->setCurrentWidget(f.TabSheet2);

    // Each command is triggered through its widget rather than its handler, so a missing
    // connection fails here.
    MouseClickItem(f.lbVeh, "Clio");  // load
    EXPECT_EQ(f.edVehName->text(), "Clio");
    EXPECT_EQ(f.edTemp->text(), "18");

    f.edR6->setText("0,7");
    f.btVehSelec->click();  // selection
    // Selection completed the sixth gear's speed from its ratio.
    EXPECT_EQ(f.StatusBar->PanelText(0), QString::fromUtf8("Véhicule sélectionné : Clio"));
    EXPECT_NE(f.edRv6->text(), "0");

    f.Button22->click();  // export
    EXPECT_TRUE(Exists("Clio.ini"));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList({QString::fromUtf8("Exporté avec succès")}));

    dialogs.yesNoAnswers = {true};
    f.Button7->click();  // deletion
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2")}));

    // The export made above is imported back after the deletion.
    dialogs.openAnswers = {folder.Path("Clio.ini")};
    f.Button23->click();  // import
    EXPECT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_TRUE(Items().contains("Clio"));

    f.edVehName->setText("Copie");
    f.btWmodifs->click();  // save
    // The save under a new name lists it.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).contains("\r\nCopie=Copie\r\n"));
}

// A field that is not a number is loaded as typed; the constants then stop at
// it and their labels keep what they showed.
TEST_F(Profiles, LoadWithANonNumericFieldKeepsTheConstantLabels)
{
    QByteArray file = WindowsFile();
    // A point instead of the comma makes the SCx unreadable under the comma separator.
    file.replace("SCX=0,65", "SCX=0.65");
    Open(file);
    // The captions before the load, compared after the failure.
    const QString k1 = form->lbK1->text(), sae = form->lbSAE->text();
    form->lbVeh->setCurrentRow(form->lbVeh->row(form->lbVeh->findItems("Clio", Qt::MatchExactly).value(0)));
    // The load raises EConvertError when the constants reach the SCx.
    EXPECT_THROW(form->lbVehClick(form->lbVeh), vcl::EConvertError);
    EXPECT_EQ(form->edSCX->text(), "0.65");
    EXPECT_EQ(form->edRTrempl->text(), "85");   // the whole profile was read first
    EXPECT_TRUE(form->rbRTATP->isChecked());
    // The labels keep what they showed because the computation stopped before writing them.
    EXPECT_EQ(form->lbK1->text(), k1);
    EXPECT_EQ(form->lbSAE->text(), sae);
    // The steps before the bad one are already stored.
    EXPECT_NEAR(form->RoadLoadConstants.rho, 1013 * 2.9 / 8.314 / (18 + 273), 1e-5);
    // K1, computed after the SCx, keeps a default-built value.
    EXPECT_EQ(form->RoadLoadConstants.K1, TRoadLoadConstants().K1);
}

// The rolling coefficient is no part of a profile: the value typed last is the
// one the constants take, whichever vehicle is loaded.
TEST_F(Profiles, RollingCoefficientSurvivesALoadAndFeedsTheConstants)
{
    Open(WindowsFile());
    form->edF->setText("0,02");
    // The typed rolling coefficient is kept through both loads and is the one the constants use.
    Click("Clio");
    EXPECT_EQ(form->edF->text(), "0,02");
    EXPECT_EQ(form->RoadLoadConstants.f, 0.02f);
    Click(QString::fromUtf8("Citroën C2"));
    EXPECT_EQ(form->edF->text(), "0,02");
    EXPECT_EQ(form->RoadLoadConstants.f, 0.02f);
    // Nor is it written into the file.
    EXPECT_FALSE(vcl::FromAnsi(Ini()).contains("0,02"));
}

// The window's constants read each profile edit into its own place.
TEST_F(Profiles, ConstantsReadEachEditIntoItsPlace)
{
    Open();
    TForm1& f = *form;
    f.edAltitude->setText("1013");
    f.edTemp->setText("30");
    f.edSCX->setText("0,7");
    f.edMasse->setText("1200");
    f.edSMasse->setText("80");
    f.edF->setText("0,012");
    f.edPT->setText("18");
    f.edHumidite->setText("25");
    // The window's computation and the plain function, fed the same texts, must agree field by
    // field.
    f.ComputeRoadLoadConstants();
    RoadLoadInputs in;
    in.altitude = "1013";
    in.temp = "30";
    in.scx = "0,7";
    in.masse = "1200";
    in.smasse = "80";
    in.f = "0,012";
    in.pt = "18";
    in.humidite = "25";
    TRoadLoadConstants want;
    ::ComputeRoadLoadConstants(in, want);
    EXPECT_EQ(form->RoadLoadConstants.rho, want.rho);
    EXPECT_EQ(form->RoadLoadConstants.SCx, 0.7f);
    // Worked: m = masse + masseeqpt = 1200 + 80 = 1280, and the loss fraction is PT / 100 = 18 /
    // 100 = 0.18.
    EXPECT_EQ(form->RoadLoadConstants.m, 1280.f);
    EXPECT_EQ(form->RoadLoadConstants.f, 0.012f);
    EXPECT_EQ(form->RoadLoadConstants.K1, want.K1);
    EXPECT_EQ(form->RoadLoadConstants.K2, want.K2);
    EXPECT_EQ(form->RoadLoadConstants.LossFraction, 0.18f);
    EXPECT_EQ(form->RoadLoadConstants.SaeFactor, want.SaeFactor);
    // 1.18 * 990 / (1013 - 25) * sqrt(303 / 298) - 0.18
    EXPECT_NEAR(form->RoadLoadConstants.SaeFactor, 1.18 * 990 / 988 * std::sqrt(303.0 / 298) - 0.18, 1e-6);
}

namespace {

// A text no vehicle file can hold whole, typed or pasted into one field.
struct HostileField {
    const char* name;
    // A pointer to the window member holding the field's edit, applied to the window in Prepare.
    QLineEdit* TForm1::*edit;
    QString value;
    const char* caption;  // as the window shows it
    const char* problem;  // what the message says of it
};

void PrintTo(const HostileField& h, std::ostream* os) { *os << h.name; }

// Shared by the three line-break cases.
const char* const kLineBreak = "contient un retour à la ligne, que le fichier ne peut pas garder";

// Three line-break forms, each carrying text that would start a section or a key if written as is;
// a NUL inside a number; and a Cyrillic letter and an emoji, which the messages call unsaveable.
const HostileField kHostileFields[] = {
    {"LF", &TForm1::edRcc, QStringLiteral("4,06\n[Gamma]\nmasse=1"), "Couple conique", kLineBreak},
    {"CrLf", &TForm1::edR1, QStringLiteral("3,73\r\n[liste]\r\nGamma=Gamma"), "Rapports de boite / Première", kLineBreak},
    {"CR", &TForm1::edRv2, QStringLiteral("13,35\r[Gamma]"), "Vitesse à 1000tr (km/h) / Seconde", kLineBreak},
    {"Nul", &TForm1::edTemp, QStringLiteral("18") + QChar(0) + QStringLiteral("5"), "Température extérieure (°C)",
     "contient un caractère nul, que le fichier ne peut pas garder"},
    {"Cyrillic", &TForm1::edMasse, QString::fromUtf8("1100 Ж"), "Masse à vide (kg)",
     "contient « Ж », un caractère que le fichier ne peut pas enregistrer"},
    {"Emoji", &TForm1::edCyl, QString::fromUtf8("1390 \U0001F697"), "Cylindrée (cm^3)",
     "contient « \U0001F697 », un caractère que le fichier ne peut pas enregistrer"},
};

class HostileValue : public Profiles, public ::testing::WithParamInterface<HostileField> {
protected:
    // Clio loaded, the hostile text in its field, the export file of Clio made before.
    void Prepare()
    {
        Open(WindowsFile());
        Click("Clio");
        // An earlier export file, so the test can check that the export leaves it untouched.
        folder.Write("Clio.ini", "[export]\r\nnom=Clio\r\n");
        (form.get()->*GetParam().edit)->setText(GetParam().value);
        // Setting the text must keep it whole; if the edit dropped the control characters, the
        // case would test nothing.
        ASSERT_EQ((form.get()->*GetParam().edit)->text(), GetParam().value);
    }
    QString Refused(const char* command) const
    {
        // Worked: for the NUL case and the save, this reads as the save prefix, then le champ «
        // Température extérieure (°C) », then the NUL problem and a final point.
        return QString::fromUtf8(command) + QString::fromUtf8("le champ « ") + QString::fromUtf8(GetParam().caption) +
               QString::fromUtf8(" » ") + QString::fromUtf8(GetParam().problem) + QLatin1Char('.');
    }
};

} // namespace

TEST_P(HostileValue, IsRefusedBySaveAndExportWithItsCaption)
{
    Prepare();
    ClickAsTheUser(form->btWmodifs);
    // Under the loaded vehicle's own name, the save is refused and the file is unchanged.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{Refused("Données non enregistrées : ")});
    EXPECT_EQ(Ini(), WindowsFile());

    // Under a new name too: nothing listed, nothing written.
    dialogs.messages.clear();
    // Under a new name, the refusal also keeps the name out of the list.
    form->edVehName->setText("Gamma");
    ClickAsTheUser(form->btWmodifs);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{Refused("Données non enregistrées : ")});
    EXPECT_EQ(Ini(), WindowsFile());
    EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));

    dialogs.messages.clear();
    form->edVehName->setText("Clio");
    // Back to the real name for the export.
    ClickAsTheUser(form->Button22);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{Refused("Export refusé : ")});
    // The refused export leaves the earlier export file as it was.
    EXPECT_EQ(folder.Read("Clio.ini"), QByteArray("[export]\r\nnom=Clio\r\n"));
    EXPECT_EQ(Ini(), WindowsFile());
}

// The link writes the curve alone: a field it does not write cannot stop it,
// and it reaches the file nowhere.
TEST_P(HostileValue, NeverReachesTheFileThroughTheLink)
{
    Prepare();
    // The link writes only the curve keys over 1500 to 6500, so the hostile field neither blocks
    // it nor reaches the file.
    LinkOneCurveAsTheUser(*form, dialogs, {77}, 1500, 6500);
    EXPECT_TRUE(dialogs.messages.empty());
    QByteArray expected = WindowsFile();
    // Worked: the count becomes 1 and coeff0 becomes 77, while coeff1 and coeff2 stay from the old
    // three-coefficient curve.
    expected.replace("nbcoeff=3\r\nr0=1500\r\nrfin=6500\r\ncoeff0=-1,5E-6\r\n", "nbcoeff=1\r\nr0=1500\r\nrfin=6500\r\ncoeff0=77\r\n");
    EXPECT_EQ(Ini(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, HostileValue, ::testing::ValuesIn(kHostileFields),
                         [](const ::testing::TestParamInfo<HostileField>& i) { return std::string(i.param.name); });

// A line break pasted from the clipboard, as the user does it.
TEST_F(Profiles, APastedLineBreakIsRefused)
{
    Open(WindowsFile());
    Click("Clio");
    QGuiApplication::clipboard()->setText(QStringLiteral("4,06\n[Gamma]\nmasse=1"));
    // Platforms without a clipboard return empty text; the paste would then test nothing.
    if (QGuiApplication::clipboard()->text().isEmpty()) GTEST_SKIP() << "no clipboard on this platform";
    form->edRcc->selectAll();
    form->edRcc->paste();
    ASSERT_EQ(form->edRcc->text(), QStringLiteral("4,06\n[Gamma]\nmasse=1"));
    ClickAsTheUser(form->btWmodifs);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QString::fromUtf8("Données non enregistrées : le champ « Couple conique » ") +
                          QString::fromUtf8(kLineBreak) + QLatin1Char('.')});
    // The pasted text is refused like a typed one.
    EXPECT_EQ(Ini(), WindowsFile());
}

// Imported values the window could not show whole, or the file not hold.
TEST_F(Profiles, AnImportedValueThatCannotLandWholeIsRefusedAndChangesNothing)
{
    struct Case {
        const char* name;
        QByteArray value;
        QString problem;
        QByteArray vehicle = "Escort";
    };
    // QByteArray given a length keeps the NUL a C string would end at: six bytes, 1300, NUL, x.
    // 40000 characters is more than 32767, the longest text a QLineEdit holds by default.
    const Case cases[] = {
        {"Nul", QByteArray("1300\0x", 6),
         QString::fromUtf8("le champ « Masse à vide (kg) » contient un caractère nul, que le fichier ne peut pas garder")},
        {"TooLong", QByteArray(40000, '9'),
         QString::fromUtf8("le champ « Masse à vide (kg) » compte 40000 caractères, plus que les 32767 qu'il peut afficher")},
        // Cut by its edit, it would be saved under another name.
        {"NameTooLong", "1300",
         QString::fromUtf8("le champ « Enregistrer nouveau / modifications de » compte 40000 caractères, plus que les "
                           "32767 qu'il peut afficher"),
         QByteArray(40000, 'E')},
    };
    Open(WindowsFile());
    Click("Clio");
    const VehicleProfile shown = form->ProfileFromEdits();
    // A copy of the store, compared field by field after each refused import.
    const TCurveStore store = form->CurveStore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        // The header names the case's vehicle, so the long-name case also uses that name in the
        // section header.
        folder.Write("escort.ini", "[export]\r\nnom=" + c.vehicle + "\r\n[" + c.vehicle + "]\r\nmasse=" + c.value +
                                       "\r\nnbcoeff=1\r\ncoeff0=5\r\n");
        dialogs.openAnswers = {folder.Path("escort.ini")};
        ClickAsTheUser(form->Button23);
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString::fromUtf8("Import refusé : ") + c.problem + QLatin1Char('.')});
        // The refusal leaves the file, the list, the name, two text fields and the store as they
        // were.
        EXPECT_EQ(Ini(), WindowsFile());
        EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));
        EXPECT_EQ(form->edVehName->text(), "Clio");
        EXPECT_EQ(form->ProfileFromEdits().masse, shown.masse);
        EXPECT_EQ(form->ProfileFromEdits().temperature, shown.temperature);
        EXPECT_EQ(FieldsOf(form->CurveStore), FieldsOf(store));
    }
}

// A vehicle of a file edited by hand whose name or a text is longer than
// its edit is not loaded: cut there, it would be saved cut, or under another name.
TEST_F(Profiles, ALoadThatCannotShowTheVehicleWholeIsRefused)
{
    struct Case {
        const char* name;
        QByteArray vehicle, masse;
        const char* caption;
    };
    // Each case adds one hand-listed vehicle whose mass or name is 40000 characters long.
    const Case cases[] = {
        {"Text", "Longue", QByteArray(40000, '9'), "Masse à vide (kg)"},
        {"Name", QByteArray(40000, 'L'), "1300", "Enregistrer nouveau / modifications de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = WindowsFile();
        file.replace("[liste]\r\n", "[liste]\r\n" + c.vehicle + "=" + c.vehicle + "\r\n");
        Open(file + "[" + c.vehicle + "]\r\nmasse=" + c.masse + "\r\n");
        Click("Clio");
        const VehicleProfile shown = form->ProfileFromEdits();
        dialogs.messages.clear();
        // The long vehicle is clicked after the first one was loaded.
        Click(QString::fromLatin1(c.vehicle));
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString::fromUtf8("Chargement refusé : le champ « ") +
                                                      QString::fromUtf8(c.caption) +
                                                      QString::fromUtf8(" » compte 40000 caractères, plus que les 32767 "
                                                                        "qu'il peut afficher.")});
        // The refused load leaves the previous vehicle's name and mass in the edits.
        EXPECT_EQ(form->edVehName->text(), "Clio");
        EXPECT_EQ(form->ProfileFromEdits().masse, shown.masse);
    }
}

// A long text round-trips whole: saved, loaded, exported and imported back.
TEST_F(Profiles, ALongFieldRoundTripsWhole)
{
    Open(WindowsFile());
    Click("Clio");
    // The phrase is repeated until the text passes 5000 characters, then ended with fin, so a cut
    // would show.
    QString longText;
    while (longText.size() < 5000) longText += QString::fromUtf8("Trajet d'essai €, ");
    longText += QStringLiteral("fin");
    form->edRTrempl->setText(longText);
    ASSERT_EQ(form->edRTrempl->text(), longText);
    form->edVehName->setText("Longue");
    ClickAsTheUser(form->btWmodifs);
    ClickAsTheUser(form->Button22);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString::fromUtf8("Exporté avec succès")});
    // The save writes the long text in place, between the keys before and after it.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).endsWith(QString::fromUtf8("\r\ntxrempl=") + longText +
                                              "\r\nmolD=150\r\nmolE=120\r\ndiesel=0\r\nmaf=1\r\nclv=0\r\n"));
    // Loading another vehicle in between makes the reload of the long text a real read.
    Click("Clio");
    Click("Longue");
    EXPECT_EQ(form->edRTrempl->text(), longText);
    dialogs.yesNoAnswers = {true};
    // Deleting then importing the export file carries the text through the other two paths.
    form->Button7Click(form->Button7);
    Click("Clio");
    dialogs.openAnswers = {folder.Path("Longue.ini")};
    form->lbVehClick(form->Button23);
    // The imported text is shown whole and written whole again.
    EXPECT_EQ(form->edRTrempl->text(), longText);
    EXPECT_TRUE(vcl::FromAnsi(Ini()).contains(QString::fromUtf8("\r\ntxrempl=") + longText + "\r\n"));
}

// A file that names a vehicle it does not hold never overwrites the vehicle
// of that name with what the window shows.
TEST_F(Profiles, AnImportWithoutTheSectionItNamesIsRefused)
{
    Open(WindowsFile());
    Click("Clio");
    const VehicleProfile shown = form->ProfileFromEdits();
    AddCurve(form->CurveStore, MakeCurve({1, 2, 3, 4}), RpmRange{1234, 6000});
    // The store and the constants caption before the import, to compare after it.
    const TCurveStore store = form->CurveStore;
    const QString k2 = form->lbK2->text();
    for (const char* named : {"Escort", "Clio"}) {
        SCOPED_TRACE(named);
        dialogs.messages.clear();
        // The export header names a vehicle whose section the file lacks; only a section under
        // another name is present.
        folder.Write("partiel.ini", QByteArray("[export]\r\nnom=") + named + "\r\n[Autre]\r\nmasse=1\r\n");
        dialogs.openAnswers = {folder.Path("partiel.ini")};
        ClickAsTheUser(form->Button23);
        EXPECT_EQ(dialogs.MessageTexts(),
                  QStringList{QString::fromUtf8("Import refusé : le fichier ") + folder.Path("partiel.ini") +
                              QString::fromUtf8(" ne contient pas la section [") + QLatin1String(named) +
                              QString::fromUtf8("] du véhicule qu'il nomme.")});
        EXPECT_EQ(Ini(), WindowsFile());
        EXPECT_EQ(Items(), QStringList({QString::fromUtf8("Citroën C2"), "Clio"}));
        EXPECT_EQ(form->edVehName->text(), "Clio");
        const VehicleProfile now = form->ProfileFromEdits();
        // Every text field, two of the booleans and the store are compared to their state before
        // the import.
        for (const ProfileTextField& f : ProfileTextFields()) EXPECT_EQ(now.*f.text, shown.*f.text) << f.key.toStdString();
        EXPECT_EQ(now.diesel, shown.diesel);
        EXPECT_EQ(now.clv, shown.clv);
        EXPECT_EQ(FieldsOf(form->CurveStore), FieldsOf(store));
        EXPECT_EQ(form->lbK2->text(), k2);
    }
}

// A key the imported section lacks takes what a newly started window shows,
// never the value of the vehicle shown: two vehicles are never merged.
TEST_F(Profiles, AnImportedSectionWithMissingKeysTakesTheWindowsFirstValues)
{
    Open(WindowsFile());
    // What a new window shows before any vehicle is loaded.
    const VehicleProfile atStart = form->ProfileFromEdits();
    Click("Clio");
    folder.Write("escort.ini", "[export]\r\nnom=Escort\r\n[Escort]\r\nmasse=1300\r\nmaf=0\r\n");
    dialogs.openAnswers = {folder.Path("escort.ini")};
    ClickAsTheUser(form->Button23);
    EXPECT_TRUE(dialogs.messages.empty());
    // The expected profile is the new window's values with the two keys the file holds, and the
    // three booleans as the reads give them.
    VehicleProfile expected = atStart;
    expected.masse = "1300";
    expected.diesel = true;  // a missing boolean reads true
    expected.maf = false;
    expected.clv = true;
    const VehicleProfile now = form->ProfileFromEdits();
    for (const ProfileTextField& f : ProfileTextFields()) EXPECT_EQ(now.*f.text, expected.*f.text) << f.key.toStdString();
    // The name comes from the export header.
    EXPECT_EQ(form->edVehName->text(), "Escort");
    vcl::TIniFile ini(TForm1::VehicleFileName());
    VehicleProfile saved;
    // The saved section reads back as the expected profile.
    ReadVehicleProfile(ini, "Escort", saved);
    for (const ProfileTextField& f : ProfileTextFields()) EXPECT_EQ(saved.*f.text, expected.*f.text) << f.key.toStdString();
    EXPECT_TRUE(saved.diesel);
    EXPECT_FALSE(saved.maf);
    // The import appends the name to the list and leaves the two existing sections untouched.
    EXPECT_TRUE(vcl::FromAnsi(Ini()).startsWith(QString::fromUtf8("[liste]\r\nClio=Clio\r\nCitroën C2=Citroën C2\r\nEscort=Escort\r\n") +
                                                ClioSection() + CitroenSection()));
}

// A lock file left where the save wants its own is told with its name.
TEST_F(Profiles, ALockThatCannotBeTakenIsNamedInTheMessage)
{
    const QByteArray original = WindowsFile();
    Open(original);
    Click("Clio");
    // A directory already holding the lock's name blocks the save.
    QDir(folder.Path("")).mkdir("vehicules.ini.lock");
    form->edTemp->setText("30");
    ClickAsTheUser(form->btWmodifs);
    const QString lock = folder.Path("vehicules.ini.lock");
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Impossible d'écrire le fichier " + folder.Path("vehicules.ini") +
                          " : un dossier porte le nom de son verrou " + lock + ". Supprimez ce dossier, puis réessayez."});
    EXPECT_EQ(Ini(), original);

    // Removed, the next save lands; a lock left empty is taken over.
    QDir().rmdir(lock);
    // An empty file under the lock's name is taken over, and once the save lands it is removed.
    folder.Write("vehicules.ini.lock", "");
    dialogs.messages.clear();
    ClickAsTheUser(form->btWmodifs);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(vcl::FromAnsi(Ini()).contains(QString::fromUtf8("\r\nt°=30\r\n")));
    EXPECT_FALSE(Exists("vehicules.ini.lock"));
}

// An export name whose file fits but whose lock's name is too long.
TEST_F(Profiles, AnExportNameTooLongForItsLockSaysSo)
{
    Open(WindowsFile());
    Click("Clio");
    // Worked: 247 letters plus .ini make a 251-character file name, and .lock takes it to 256, one
    // past the common 255-character limit.
    const QString name(247, QLatin1Char('e'));
    form->edVehName->setText(name);
    ClickAsTheUser(form->Button22);
    const QString file = folder.Path(name + ".ini");
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Impossible d'écrire le fichier " + file + " : le nom de son verrou " + file +
                          ".lock est trop long."});
    // Neither the export file nor a lock was created.
    EXPECT_EQ(QDir(folder.Path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"vehicules.ini"});
}

// vehicules.ini, or an export file, that is a FIFO: the window neither blocks
// on it nor replaces it.
TEST_F(Profiles, AFifoWhereAProfileFileGoesIsNeitherOpenedNorReplaced)
{
    const QString vehicles = folder.Path("vehicules.ini");
    // Both the vehicle file and the export's file name are made FIFOs before the window opens.
    ASSERT_EQ(mkfifo(QFile::encodeName(vehicles).constData(), 0644), 0);
    const QString exported = folder.Path("Clio.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(exported).constData(), 0644), 0);
    FifoGuard guardList(vehicles);
    FifoGuard guardExport(exported);
    Open();
    // The window lists nothing from the FIFO.
    EXPECT_EQ(form->lbVeh->count(), 0);
    form->edVehName->setText("Clio");
    ClickAsTheUser(form->btWmodifs);
    ClickAsTheUser(form->Button22);
    // Save and export each report the named pipe at their own file's path.
    EXPECT_EQ(dialogs.MessageTexts(),
              (QStringList{"Impossible d'écrire le fichier " + vehicles + " : un tube nommé porte ce nom.",
                           "Impossible d'écrire le fichier " + exported + " : un tube nommé porte ce nom."}));
    // Imported, it holds nothing: no vehicle is named.
    dialogs.openAnswers = {exported};
    ClickAsTheUser(form->Button23);
    // The import reads nothing from the FIFO and names no vehicle.
    EXPECT_EQ(form->edVehName->text(), "Erreur import");
    EXPECT_FALSE(guardList.Fired());
    EXPECT_FALSE(guardExport.Fired());
    struct stat st {};
    for (const QString& path : {vehicles, exported}) {
        // lstat reports on the path itself: both are still FIFOs, not replaced by regular files.
        ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << path.toStdString();
    }
    EXPECT_EQ(form->lbVeh->count(), 0);
}

// A vehicle saved under one decimal separator and read under the other: the
// first of its numbers the program computes with stops the load, naming the
// number. Of the form's own figures that is the SCx, once every edit holds the
// file's text. A tyre size other than the one shown recomputes the gear speeds
// from the ratios as it is read: a ratio with the other separator stops the
// load there, and the edits after the tyres keep what they showed.
TEST_F(Profiles, AVehicleSavedUnderTheOtherSeparatorIsRefusedNamingItsNumber)
{
    struct Case {
        QChar saved, read;
        const char* firstRatio;   // typed before the save, or the form's own
        const char* rim;
        const char* scx;
        const char* message;
        const char* scxShown;     // SCx after the click
    };
    // Worked, third case: saved with points, the typed ratio 3.73 and a 15-inch rim go into the
    // file. Read with commas, the tyre size differs from the new window's, so the gear speeds are
    // recomputed from 3.73, which stops the load. The SCx then keeps the window's own 0,63 rather
    // than the file's 0.62.
    const Case cases[] = {
        {QLatin1Char('.'), QLatin1Char(','), nullptr, nullptr, nullptr,
         "'0.63' n'est pas une valeur en virgule flottante correcte.", "0.63"},
        {QLatin1Char(','), QLatin1Char('.'), nullptr, nullptr, nullptr,
         "'0,63' n'est pas une valeur en virgule flottante correcte.", "0,63"},
        {QLatin1Char('.'), QLatin1Char(','), "3.73", "15", "0.62",
         "'3.73' n'est pas une valeur en virgule flottante correcte.", "0,63"},
        {QLatin1Char(','), QLatin1Char('.'), "3,73", "15", "0,62",
         "'3,73' n'est pas une valeur en virgule flottante correcte.", "0.63"},
    };
    // Puts the comma back on every exit, including an ASSERT that returns early.
    struct Restore {
        ~Restore() { vcl::SetDecimalSeparator(QLatin1Char(',')); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts without a vehicle file.
        QFile::remove(folder.Path("vehicules.ini"));
        vcl::SetDecimalSeparator(c.saved);
        Open();
        form->edVehName->setText(QStringLiteral("Clio"));
        if (c.firstRatio) {
            form->edR1->setText(QString::fromLatin1(c.firstRatio));
            form->edJante->setText(QString::fromLatin1(c.rim));
            form->edSCX->setText(QString::fromLatin1(c.scx));
        }
        ClickAsTheUser(form->btWmodifs);
        // The save under the first separator must succeed.
        ASSERT_TRUE(dialogs.messages.empty());
        // The next window is built under the other separator.
        form.reset();

        vcl::SetDecimalSeparator(c.read);
        Open();
        ASSERT_EQ(Items(), QStringList{QStringLiteral("Clio")});
        // The click on the list, its error shown as the application shows it.
        try {
            // Click is expected to throw; reaching the next line is a failure.
            Click(QStringLiteral("Clio"));
            ADD_FAILURE() << "the vehicle loaded";
        } catch (const vcl::EConvertError&) {
            // The exception is shown the way the application shows an escaped one, so the message
            // text can be compared.
            vcl::ShowEscapedException(std::current_exception());
        }
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString::fromUtf8(c.message)});
        // The SCx shows the file's text, or the window's own when the load stopped earlier.
        EXPECT_EQ(form->edSCX->text(), QString::fromLatin1(c.scxShown));
        if (c.firstRatio) {
            EXPECT_EQ(form->edJante->text(), QString::fromLatin1(c.rim));
            // The first gear's speed stays 0, since the recomputation stopped at its ratio.
            EXPECT_EQ(form->edRv1->text(), QStringLiteral("0"));
        }
        dialogs.messages.clear();
        // Selection reads the same edits and stops on the same number, so the work tabs stay
        // hidden.
        ClickAsTheUser(form->btVehSelec);
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(vcl::TabVisible(form->PageControl1, form->tsPuissance));
        dialogs.messages.clear();
        form.reset();
    }
}
