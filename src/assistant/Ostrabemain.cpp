/*
 * Reads vehicle figures for the assistant window. Brands come from liste.dat beside the program,
 * while each brand's models and figures come from an INI file in the db folder. The constructor
 * fills the brand box; choosing a brand reloads the model box, and choosing a model fills four
 * read-only edits. The four help buttons share one handler that tells them apart by sender.
 * RunAssistant creates the window through CreateMainWindow, runs the loop and clears the global
 * pointer afterwards.
 */
#include "assistant/Ostrabemain.h"

#include <QFile>

#include "platform/application.h"
#include "platform/encoding.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "platform/sysutils.h"

namespace ostrabe {

// Also the default of each ReadString, so a missing key shows this text in its edit.
const char* const kReadError = "Erreur lecture";

// Set by CreateMainWindow only after the window is fully built.
TForm1* Form1 = nullptr;

// --- data files ------------------------------------------------------------

QStringList SplitIndexLines(const QByteArray& ansiBytes)
{
    // The bytes are decoded as ANSI first, so line ends are found in the decoded text.
    const QString text = vcl::FromAnsi(ansiBytes);
    QStringList lines;
    QString cur;
    bool open = false;   // characters seen since the last line end
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            open = false;
            // A CR directly followed by LF is one line end: "a\r\nb" gives "a","b", while "a\r\rb"
            // gives "a","","b".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            cur += c;
            open = true;
        }
    }
    // Text after the last line end becomes a final line. "a\n" gives just "a", and an empty input
    // gives no lines.
    if (open) lines << cur;
    return lines;
}

QStringList ReadBrandIndex()
{
    const QString path = vcl::ApplicationFolder() + QStringLiteral("liste.dat");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw vcl::EInOutError(QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path));
    const QByteArray bytes = f.readAll();
    // A read error after a successful open also throws, so a partial index is never returned.
    if (f.error() != QFileDevice::NoError)
        throw vcl::EInOutError(QStringLiteral("Erreur de lecture du fichier %1").arg(path));
    return SplitIndexLines(bytes);
}

bool IsSafeBrandName(const QString& brand)
{
    // Both separators are refused on every platform, so "a/b" and "a\b" are rejected alike. An
    // empty brand passes and names db/.dat.
    if (brand.contains(QLatin1Char('/')) || brand.contains(QLatin1Char('\\'))) return false;
    // Without separators the brand is one path component.
    return brand != QLatin1String("..");
}

QString BrandDataPath(const QString& brand)
{
    if (!IsSafeBrandName(brand)) return QString();
    return vcl::ApplicationFolder() + QStringLiteral("db/") + brand + QStringLiteral(".dat");
}

QStringList ReadModelNames(const QString& brand)
{
    const QString path = BrandDataPath(brand);
    // A refused brand gives an empty list without any file being read.
    if (path.isEmpty()) return {};
    QStringList names = vcl::TIniFile(path).ReadSections();
    // The first section describes the file, not a model.
    if (!names.isEmpty()) names.removeFirst();
    return names;
}

ModelFigures ReadModelFigures(const QString& brand, const QString& model)
{
    const QString def = QString::fromLatin1(kReadError);
    const QString path = BrandDataPath(brand);
    // A refused brand shows the error text in all four figures.
    if (path.isEmpty()) return {def, def, def, def};
    const vcl::TIniFile ini(path);
    ModelFigures f;
    // Each key falls back on its own, so a model with only some keys shows the error text just for
    // the missing ones.
    f.cx = ini.ReadString(model, QStringLiteral("cx"), def);
    f.kg = ini.ReadString(model, QStringLiteral("kg"), def);
    f.rpm = ini.ReadString(model, QStringLiteral("rpm"), def);
    f.pn = ini.ReadString(model, QStringLiteral("pn"), def);
    return f;
}

HelpText HelpForField(int field)
{
    // The numbers match the buttons as Button1Click maps them; any other number gives an empty
    // caption and text.
    switch (field) {
    case 1:
        return {QStringLiteral("SCx"),
                QStringLiteral("Sélectionner l'onglet Aérodynamique, puis choisir une option en fonction des "
                               "informations disponibles, respectivement Surface frontale, Cx et SCx.")};
    case 2:
        return {QStringLiteral("Poids"),
                QStringLiteral("Sélectionner l'onglet Infos véhicule, puis entrer la masse du véhicule.")};
    case 3:
        return {QStringLiteral("Boite de vitesse"),
                QStringLiteral("Les valeurs sont données respectivement du premier jusqu'au septième rapport le cas "
                               "échéant. Sélectionner l'onglet Boîte à vitesse. Cliquer sur Evaluer Rapports. "
                               "Brenvola n'acceptant pas la même précision que les données de la base, il faut ruser "
                               "et entrer la vitesse à 10000tr/mn, et donc entrer les vitesses en les multipliant "
                               "par 10. Au cas où la vitesse dépasserait 300km/h à 10000tr/mn, Brenvola n'accepte "
                               "pas non plus la valeur. Un bon compromis dans ce cas est de prendre la vitesse à "
                               "5000tr/mn, donc à multiplier par 5 la vitesse à 1000tr/mn d'origine.")};
    case 4:
        return {QStringLiteral("Pneumatiques"),
                QStringLiteral("Sélectionner l'onglet roues motrices, et remplir selon le schéma suivant : par "
                               "exemple à 205/45 R16 correspondent Largeur Pneu : 205, Aspect : 45, Diametre : 16.")};
    default:
        return {};
    }
}

QString AboutText()
{
    return QStringLiteral("Ostrabe v1\nRevision base de données : 1");
}

// --- window ----------------------------------------------------------------

namespace {

// A figure: label above, an edit the user can select and copy from but not change.
QLineEdit* MakeFigure(QWidget* parent, const char* name, const char* labelName, const QString& caption,
                      int x, int y, int w, QLabel** label)
{
    *label = vcl::MakeLabel(parent, labelName, caption, x, y, w, 17);
    // The edit starts 18 px below the label's top, just under its 17 px height.
    QLineEdit* e = vcl::MakeEdit(parent, name, QString(), x, y + 18, w, 24, *label);
    e->setReadOnly(true);
    return e;
}

} // namespace

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent)
{
    setWindowFlags(Qt::Tool);
    // Qt leaves tool windows out of the last-window-closed rule; this is the only window.
    setAttribute(Qt::WA_QuitOnClose, true);
    SetCaption(QStringLiteral("Ostrabe : assistance au parametrage de la dynamometrie embarquee"));
    SetFixedClientSize(457, 348);

    GroupBox1 = vcl::MakeGroup(this, "GroupBox1", QStringLiteral("Sélection véhicule"), 8, 6, 441, 76);
    Label1 = vcl::MakeLabel(GroupBox1, "Label1", QStringLiteral("Marque :"), 12, 24, 150, 17);
    cb1 = vcl::MakeCombo(GroupBox1, "cb1", {}, 12, 42, 150, 26, Label1);
    Label2 = vcl::MakeLabel(GroupBox1, "Label2", QStringLiteral("Modèle :"), 176, 24, 253, 17);
    cb2 = vcl::MakeCombo(GroupBox1, "cb2", {}, 176, 42, 253, 26, Label2);

    GroupBox2 = vcl::MakeGroup(this, "GroupBox2", QStringLiteral("Paramètres"), 8, 88, 441, 214);
    const int editW = 270, buttonX = 290, buttonW = 139;
    struct Row {
        const char* edit;
        const char* label;
        const char* button;
        QString caption;
        QLineEdit** editPtr;
        QLabel** labelPtr;
        QPushButton** buttonPtr;
    };
    const Row rows[] = {
        {"le1", "le1Label", "Button1", QStringLiteral("Surface frontale - Cx - SCx (m²)"), &le1, &le1Label, &Button1},
        {"le2", "le2Label", "Button2", QStringLiteral("Poids (kg)"), &le2, &le2Label, &Button2},
        {"le3", "le3Label", "Button3", QStringLiteral("Vitesse à 1000tr/mn (km/h)"), &le3, &le3Label, &Button3},
        {"le4", "le4Label", "Button4", QStringLiteral("Dimension pneumatiques"), &le4, &le4Label, &Button4},
    };
    int y = 22;
    for (const Row& r : rows) {
        *r.editPtr = MakeFigure(GroupBox2, r.edit, r.label, r.caption, 12, y, editW, r.labelPtr);
        *r.buttonPtr = vcl::MakeButton(GroupBox2, r.button, QStringLiteral("Comment exploiter ?"), buttonX, y + 17,
                                       buttonW, 26);
        // Each row takes 47 px, so rows start at y 22, 69, 116 and 163. The button sits 17 px
        // below the row top, level with its edit.
        y += 47;
    }

    Button5 = vcl::MakeButton(this, "Button5", QStringLiteral("A propos"), 281, 312, 80, 28);
    Button6 = vcl::MakeButton(this, "Button6", QStringLiteral("Quitter"), 369, 312, 80, 28);

    // activated: the user's choice, also when the same item is chosen again.
    QObject::connect(cb1, qOverload<int>(&QComboBox::activated), this, [this](int) { cb1Change(cb1); });
    QObject::connect(cb2, qOverload<int>(&QComboBox::activated), this, [this](int) { cb2Change(cb2); });
    // All four help buttons share Button1Click; each lambda passes its own button as sender so the
    // handler can tell them apart.
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        QObject::connect(b, &QPushButton::clicked, this, [this, b] { Button1Click(b); });
    QObject::connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(Button5); });
    QObject::connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(Button6); });

    CenterOnScreen();

    // A missing index is reported first. ReadBrandIndex still runs and throws, so the constructor
    // fails with vcl::EInOutError after the message.
    if (!vcl::FileExists(vcl::ApplicationFolder() + QStringLiteral("liste.dat")))
        vcl::ShowMessage(QStringLiteral("Erreur : index marques manquant"));
    cb1->addItems(ReadBrandIndex());
    // No brand starts selected, so no model file is read until the user picks one.
    cb1->setCurrentIndex(-1);
}

void TForm1::cb1Change(QObject*)
{
    // The figure edits are not cleared here; they keep the last model's values until another model
    // is chosen.
    cb2->clear();
    cb2->addItems(ReadModelNames(cb1->currentText()));
    cb2->setCurrentIndex(-1);
}

void TForm1::cb2Change(QObject*)
{
    const ModelFigures f = ReadModelFigures(cb1->currentText(), cb2->currentText());
    le1->setText(f.cx);
    le2->setText(f.kg);
    le3->setText(f.rpm);
    le4->setText(f.pn);
    // Moving each cursor to the start makes a long value show its beginning.
    for (QLineEdit* e : {le1, le2, le3, le4}) e->setCursorPosition(0);
}

void TForm1::Button1Click(QObject* Sender)
{
    int field = 0;
    if (Sender == Button1) field = 1;
    else if (Sender == Button2) field = 2;
    else if (Sender == Button3) field = 3;
    else if (Sender == Button4) field = 4;
    // Any other sender leaves field at 0, and nothing is shown.
    if (field == 0) return;
    const HelpText h = HelpForField(field);
    vcl::Dialogs().ShowMessage(h.text, h.caption, vcl::MsgKind::Information);
}

void TForm1::Button5Click(QObject*)
{
    vcl::ShowMessage(AboutText());
}

void TForm1::Button6Click(QObject*)
{
    // With WA_QuitOnClose set on this only window, closing it ends the message loop.
    close();
}

// --- entry point -----------------------------------------------------------

std::unique_ptr<TForm1> CreateMainWindow()
{
    // Form1 is set only after construction succeeds. A throwing constructor, such as one with an
    // unreadable liste.dat, leaves it null, and the error is shown here.
    try {
        auto form = std::make_unique<TForm1>();
        Form1 = form.get();
        return form;
    } catch (...) {
        Form1 = nullptr;
        vcl::ShowEscapedException(std::current_exception());
        return nullptr;
    }
}

int RunAssistant(int argc, char** argv)
{
    vcl::TApplication app(argc, argv);
    std::unique_ptr<TForm1> form = CreateMainWindow();
    // A failed creation also returns 0, the same as a normal run.
    if (!form) return 0;
    try {
        form->show();
        app.exec();
    } catch (...) {
        vcl::ShowEscapedException(std::current_exception());
    }
    // Cleared before form is destroyed as the function returns.
    Form1 = nullptr;
    return 0;
}

} // namespace ostrabe
