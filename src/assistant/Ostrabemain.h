#pragma once
// Ostrabe: the vehicle data assistant. The user picks a brand, then a model, and
// reads four figures of that model from the brand's data file.
#include <QByteArray>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/forms.h"

namespace ostrabe {

// Shown in place of a figure whose key (or section, or file) is missing.
extern const char* const kReadError;

// --- data files ------------------------------------------------------------

// The brand index as lines: CR LF, a lone LF or a lone CR end a line; an empty
// line is an empty brand; the final line end does not add a line.
QStringList SplitIndexLines(const QByteArray& ansiBytes);

// Brands of the program folder's liste.dat, in file order. Raises
// vcl::EInOutError when the file cannot be read.
QStringList ReadBrandIndex();

// A brand names a file inside the db folder only; anything that would reach
// outside it is refused.
bool IsSafeBrandName(const QString& brand);

// <folder>/db/<brand>.dat, or an empty string for a refused brand.
QString BrandDataPath(const QString& brand);

// Model names of a brand: every section after the first, in file order.
// Empty when the file is missing, holds at most one section, or the brand is refused.
QStringList ReadModelNames(const QString& brand);

struct ModelFigures {
    QString cx;   // frontal area, Cx and SCx
    QString kg;   // mass
    QString rpm;  // km/h at 1000 rpm per gear
    QString pn;   // tyre size
};

// The four figures of a model, each "Erreur lecture" when missing.
ModelFigures ReadModelFigures(const QString& brand, const QString& model);

struct HelpText {
    QString caption;
    QString text;
};

// Help of the field beside "Comment exploiter ?" button 1..4.
HelpText HelpForField(int field);

QString AboutText();

// --- window ----------------------------------------------------------------

class TForm1 : public vcl::TForm {
public:
    // Raises vcl::EInOutError when liste.dat cannot be read.
    explicit TForm1(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cb1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cb2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* le1Label = nullptr;
    QLineEdit* le1 = nullptr;
    QLabel* le2Label = nullptr;
    QLineEdit* le2 = nullptr;
    QLabel* le3Label = nullptr;
    QLineEdit* le3 = nullptr;
    QLabel* le4Label = nullptr;
    QLineEdit* le4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;

    void cb1Change(QObject* Sender);
    void cb2Change(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void Button6Click(QObject* Sender);
};

// The one window of the program.
extern TForm1* Form1;

// Creates the window; an exception escaping its creation is shown and the
// result is null.
std::unique_ptr<TForm1> CreateMainWindow();

// Entry point: application object, window, message loop.
int RunAssistant(int argc, char** argv);

} // namespace ostrabe
