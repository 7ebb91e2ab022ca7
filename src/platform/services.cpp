/*
 * Routes message boxes, questions, file dialogs, the beep and the clock through replaceable
 * service objects, and converts class-library filter strings into Qt's form. Dialogs and the beep
 * are looked up in order: a replacement set by SetDialogs or SetBeeper, then the defaults given to
 * InstallServiceDefaults, then built-in fallbacks that print to standard error, answer No, cancel
 * or stay silent. The clock has only two sources, a replacement or the real clock.
 */
#include "platform/services.h"

#include <QDateTime>
#include <cstdio>

#include "platform/sysutils.h"

namespace vcl {

namespace {

// Stands in for the dialogs until the widget layer installs its own.
class FallbackDialogs : public DialogService {
public:
    void ShowMessage(const QString& text, const QString& caption, MsgKind) override
    {
        // Prints one line, caption then text; the kind is ignored.
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    // No to every question, and an empty path, which callers read as a cancelled dialog.
    bool AskYesNo(const QString&, const QString&) override { return false; }
    QString OpenFile(const FileDialogRequest&) override { return QString(); }
    QString SaveFile(const FileDialogRequest&) override { return QString(); }
};

class SilentBeep : public BeepService {
public:
    void Beep() override {}
};

class RealClock : public ClockService {
public:
    double Now() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        // Local time to the millisecond, as days since 30 December 1899 with the time as fraction.
        return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    }
};

FallbackDialogs g_fallbackDialogs;
SilentBeep g_silentBeep;
RealClock g_realClock;
// Holds copies of the installed pointers; the services themselves are not owned.
ServiceDefaults g_defaults;
// A replacement a test installed, or none.
DialogService* g_dialogs = nullptr;
BeepService* g_beep = nullptr;
// Starts on the real clock so Clock() always has an object; SetClock(nullptr) points back here.
ClockService* g_clock = &g_realClock;

} // namespace

DialogService& Dialogs()
{
    // A test's replacement wins over the installed default, which wins over the fallback.
    if (g_dialogs) return *g_dialogs;
    return g_defaults.dialogs ? *g_defaults.dialogs : g_fallbackDialogs;
}
BeepService& Beeper()
{
    if (g_beep) return *g_beep;
    return g_defaults.beeper ? *g_defaults.beeper : g_silentBeep;
}
ClockService& Clock() { return *g_clock; }
void SetDialogs(DialogService* s) { g_dialogs = s; }
void SetBeeper(BeepService* s) { g_beep = s; }
void SetClock(ClockService* s) { g_clock = s ? s : &g_realClock; }

// Replaces all three fields at once, so a later call with null fields brings back the fallbacks.
void InstallServiceDefaults(const ServiceDefaults& defaults) { g_defaults = defaults; }
QString ApplicationTitle() { return g_defaults.title ? g_defaults.title() : QString(); }
QString MessageBoxText(const QString& text) { return Abbreviate(text, MessageBoxTextLimit); }

void ShowMessage(const QString& text) { Dialogs().ShowMessage(text, ApplicationTitle(), MsgKind::Information); }
bool AskYesNo(const QString& text) { return Dialogs().AskYesNo(text, QStringLiteral("Attention")); }
void MessageBeep() { Beeper().Beep(); }

// "Fichier CSV (*.csv)" gives "csv"; "Images (*.png *.jpg)" gives "png", the first pattern; "(*)"
// and "(*.*)" give fallback, since "*" lacks "*." and "*" itself holds a star; without parentheses
// the whole string is read as the patterns.
QString FilterExtension(const QString& qtFilter, const QString& fallback)
{
    const int open = qtFilter.lastIndexOf(QLatin1Char('('));
    QString patterns = open < 0 ? qtFilter : qtFilter.mid(open + 1);
    if (patterns.endsWith(QLatin1Char(')'))) patterns.chop(1);
    const QString first = patterns.section(QLatin1Char(' '), 0, 0);
    if (first.startsWith(QStringLiteral("*."))) {
        const QString ext = first.mid(2);
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('*'))) return ext;
    }
    return fallback;
}

QString ToQtFilter(const QString& vclFilter)
{
    const QStringList parts = vclFilter.split(QLatin1Char('|'));
    QStringList out;
    // Walks description/pattern pairs; an odd last item has no pattern and is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        // Compared with the raw pattern, before the ';' and "*.*" rewrites: "Texte (*.txt)|*.txt"
        // stays "Texte (*.txt)", "Tous|*.*" becomes "Tous (*)", "*.ini|*.ini" becomes "*.ini".
        if (desc == parts[i + 1]) desc = pattern;
        else if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + pattern + QLatin1Char(')');
        else desc = desc.left(desc.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

FileDialogRequest NamePatternAsFilter(FileDialogRequest request)
{
    // Only the last path part counts; a name without '*' or '?' leaves the request unchanged.
    const QString pattern = request.fileName.section(QLatin1Char('/'), -1);
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) return request;
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i + 1].compare(pattern, Qt::CaseInsensitive) == 0) {
            // filterIndex is 1-based: the pair starting at part 2 is entry 2.
            request.filterIndex = i / 2 + 1;
            return request;
        }
    }
    if (!request.filter.isEmpty()) request.filter += QLatin1Char('|');
    // Added as pattern|pattern so ToQtFilter shows the pattern alone; with two pairs already there
    // it becomes entry 3.
    request.filter += pattern + QLatin1Char('|') + pattern;
    request.filterIndex = static_cast<int>(parts.size() / 2) + 1;
    return request;
}

} // namespace vcl
