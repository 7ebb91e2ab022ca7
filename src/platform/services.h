#pragma once
// Services behind which message boxes, file dialogs, the beep and the clock sit,
// so that tests can script answers and inspect what the user would have seen.
#include <QString>
#include <QStringList>
#include <functional>

namespace vcl {

enum class MsgKind { Information, Warning, Error };

struct FileDialogRequest {
    QString title;
    QString filter;        // "Texte (*.txt)|*.txt|Tous (*.*)|*.*", class-library style
    int filterIndex = 1;
    QString initialDir;
    QString fileName;
    QString defaultExt;
    bool overwritePrompt = false;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Message box with an OK button.
    virtual void ShowMessage(const QString& text, const QString& caption, MsgKind kind) = 0;
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString OpenFile(const FileDialogRequest& request) = 0;
    virtual QString SaveFile(const FileDialogRequest& request) = 0;
};

class BeepService {
public:
    virtual ~BeepService() = default;
    virtual void Beep() = 0;
};

class ClockService {
public:
    virtual ~ClockService() = default;
    virtual double Now() = 0;   // TDateTime
};

DialogService& Dialogs();
BeepService& Beeper();
ClockService& Clock();
// Install a replacement (tests); nullptr restores the real one. Not owned.
void SetDialogs(DialogService* service);
void SetBeeper(BeepService* service);
void SetClock(ClockService* service);

// The real message boxes, file dialogs and beep need widgets, so they live in
// the widget layer: the application object installs them, with the source of
// its title, when it is built. Until then a message goes to standard error, a
// question answers No and a file dialog is cancelled. Not owned.
struct ServiceDefaults {
    DialogService* dialogs = nullptr;
    BeepService* beeper = nullptr;
    QString (*title)() = nullptr;
};
void InstallServiceDefaults(const ServiceDefaults& defaults);

// Title shown on message boxes; the program's or "" before the application exists.
QString ApplicationTitle();

// The text a message box lays out: at most MessageBoxTextLimit characters,
// then "…", so that the box shows at once whatever text reaches it.
constexpr int MessageBoxTextLimit = 2000;
QString MessageBoxText(const QString& text);

// Shorthands the handlers use.
void ShowMessage(const QString& text);                      // caption: application title
bool AskYesNo(const QString& text);                         // caption "Attention"
void MessageBeep();

// The extension a Qt filter such as "Fichier CSV (*.csv)" names, or fallback
// when it names none ("Tous les fichiers (*)").
QString FilterExtension(const QString& qtFilter, const QString& fallback);

// Parses a class-library filter ("Desc|*.a|Desc2|*.b") into Qt's form. An
// entry whose description is its pattern shows the pattern alone.
QString ToQtFilter(const QString& vclFilter);

// A file name that is a wildcard pattern ("*.ini") asks the dialog to list the
// files it matches: the request to show has that pattern as its chosen filter,
// the entry of the filter with exactly that pattern, else one added at the end.
// Any other request is returned as it is.
FileDialogRequest NamePatternAsFilter(FileDialogRequest request);

} // namespace vcl
