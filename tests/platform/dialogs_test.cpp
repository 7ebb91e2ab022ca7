// The real message boxes and file dialogs: Qt's own texts in French, and a
// file name that is a pattern listing the files it matches.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/application.h"
#include "platform/services.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

using namespace vcl;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kRunFilter = QStringLiteral("Fichier texte (*.txt)|*.txt|Fichier CSV (*.csv)|*.csv|"
                                          "Fichier RPM (*.rpm)|*.rpm|Tous les fichiers (*.*)|*.*");

// Shows a dialog through show(), hands the modal dialog to inspect while it is
// up, then cancels it. False when no dialog of that kind came up.
template <class Dialog>
bool WhileShown(const std::function<void()>& show, const std::function<void(Dialog&)>& inspect)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        seen = true;
        inspect(*dialog);
        dialog->reject();
    });
    poll.start();
    show();
    return seen;
}

QString ButtonText(QFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QPushButton* b = box ? box->button(which) : nullptr;
    return b ? b->text() : QStringLiteral("<no button>");
}

QString LabelText(QFileDialog& dialog, const char* name)
{
    auto* l = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no label>");
}

// The names the dialog's list shows in its current folder, once its folder
// has been read (the list fills in the background).
QStringList ListedOnceHolding(QFileDialog& dialog, const QString& expected)
{
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return {QStringLiteral("<no list>")};
    QStringList names;
    WaitUntil([&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        return names.contains(expected);
    });
    return names;
}

} // namespace

TEST(QtTexts, StandardButtonsOfMessageBoxesInFrench)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Attention"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Save);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Non"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(box.button(QMessageBox::Save)->text(), QStringLiteral("Enregistrer"));
}

TEST(QtTexts, TheProgramsQuestionAnswersOuiOrNon)
{
    SetDialogs(nullptr);
    QStringList buttons;
    EXPECT_TRUE(WhileShown<QMessageBox>([] { (void)AskYesNo(QStringLiteral("Confirmer la suppression du véhicule ?")); },
                                        [&](QMessageBox& box) {
                                            for (QAbstractButton* b : box.buttons()) buttons << b->text();
                                        }));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Non"), QStringLiteral("&Oui")}));
}

TEST(QtTexts, FileDialogsInFrench)
{
    SetDialogs(nullptr);
    TempProgramFolder folder;
    FileDialogRequest r;
    r.filter = kRunFilter;
    r.initialDir = ApplicationFolder();

    EXPECT_TRUE(WhileShown<QFileDialog>([&] { (void)Dialogs().OpenFile(r); }, [](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Ouvrir"));
        EXPECT_EQ(ButtonText(d, QDialogButtonBox::Open), QStringLiteral("&Ouvrir"));
        EXPECT_EQ(ButtonText(d, QDialogButtonBox::Cancel), QStringLiteral("Annuler"));
        EXPECT_EQ(LabelText(d, "lookInLabel"), QStringLiteral("Voir dans :"));
        EXPECT_EQ(LabelText(d, "fileTypeLabel"), QStringLiteral("Fichiers de type :"));
    }));
    EXPECT_TRUE(WhileShown<QFileDialog>([&] { (void)Dialogs().SaveFile(r); }, [](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Enregistrer sous"));
        EXPECT_EQ(ButtonText(d, QDialogButtonBox::Save), QStringLiteral("&Enregistrer"));
        EXPECT_EQ(ButtonText(d, QDialogButtonBox::Cancel), QStringLiteral("Annuler"));
    }));
}

TEST(FilePattern, ShownAsTheChosenFilter)
{
    struct Case {
        const char* fileName;
        QString filter;      // of the request shown
        int filterIndex;
    };
    const QString withIni = kRunFilter + QStringLiteral("|*.ini|*.ini");
    const Case cases[] = {
        // A pattern the list lacks is added at its end and chosen.
        {"*.ini", withIni, 5},
        // A pattern the list holds chooses its entry, whatever its letter case.
        {"*.csv", kRunFilter, 2},
        {"*.RPM", kRunFilter, 3},
        {"*.*", kRunFilter, 4},
        {"/home/moi/*.ini", withIni, 5},
        {"essai?.txt", kRunFilter + QStringLiteral("|essai?.txt|essai?.txt"), 5},
        // A plain name or none leaves the request as it was.
        {"", kRunFilter, 1},
        {"essai.txt", kRunFilter, 1},
        {"/home/moi/Clio.ini", kRunFilter, 1},
    };
    for (const Case& c : cases) {
        FileDialogRequest r;
        r.filter = kRunFilter;
        r.filterIndex = 1;
        r.fileName = QString::fromUtf8(c.fileName);
        r.initialDir = QStringLiteral("/data");
        const FileDialogRequest shown = NamePatternAsFilter(r);
        EXPECT_EQ(shown.filter, c.filter) << c.fileName;
        EXPECT_EQ(shown.filterIndex, c.filterIndex) << c.fileName;
        EXPECT_EQ(shown.fileName, r.fileName) << c.fileName;
        EXPECT_EQ(shown.initialDir, r.initialDir) << c.fileName;
    }
    // A dialog without a filter gets the pattern alone.
    FileDialogRequest bare;
    bare.fileName = QStringLiteral("*.ini");
    EXPECT_EQ(NamePatternAsFilter(bare).filter, QStringLiteral("*.ini|*.ini"));
    EXPECT_EQ(NamePatternAsFilter(bare).filterIndex, 1);
    // The added entry reads as the pattern alone in the dialog.
    EXPECT_EQ(ToQtFilter(withIni).section(QStringLiteral(";;"), 4), QStringLiteral("*.ini"));
}

TEST(FilePattern, TheRealOpenDialogListsTheFilesItMatches)
{
    SetDialogs(nullptr);
    TempProgramFolder folder;
    folder.Write("Clio.ini", "[export]\r\nnom=Clio\r\n");
    folder.Write("essai.txt", "0;2217\r\n");
    FileDialogRequest r;
    r.filter = kRunFilter;
    r.initialDir = ApplicationFolder();
    r.fileName = QStringLiteral("*.ini");

    QString filter;
    QStringList listed;
    EXPECT_TRUE(WhileShown<QFileDialog>([&] { (void)Dialogs().OpenFile(NamePatternAsFilter(r)); }, [&](QFileDialog& d) {
        filter = d.selectedNameFilter();
        listed = ListedOnceHolding(d, QStringLiteral("Clio.ini"));
    }));
    EXPECT_EQ(filter, QStringLiteral("*.ini"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("Clio.ini")});

    // Without the pattern the run files are listed, as before.
    r.fileName.clear();
    EXPECT_TRUE(WhileShown<QFileDialog>([&] { (void)Dialogs().OpenFile(NamePatternAsFilter(r)); }, [&](QFileDialog& d) {
        filter = d.selectedNameFilter();
        listed = ListedOnceHolding(d, QStringLiteral("essai.txt"));
    }));
    EXPECT_EQ(filter, QStringLiteral("Fichier texte (*.txt)"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("essai.txt")});
}
