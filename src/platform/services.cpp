#include "platform/services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/application.h"
#include "platform/sysutils.h"

namespace vcl {

namespace {

class RealDialogs : public DialogService {

public:
    void ShowMessage(const QString& text, const QString& caption, MsgKind kind) override
    {
        QMessageBox box(kind == MsgKind::Error ? QMessageBox::Critical
                        : kind == MsgKind::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                        caption, MessageBoxText(text), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    bool AskYesNo(const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Question, caption, MessageBoxText(text), QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
        return box.exec() == QMessageBox::Yes;
    }
    QString OpenFile(const FileDialogRequest& r) override { return Run(r, QFileDialog::AcceptOpen); }
    QString SaveFile(const FileDialogRequest& r) override { return Run(r, QFileDialog::AcceptSave); }

private:
    static QString Run(const FileDialogRequest& r, QFileDialog::AcceptMode mode)
    {
        QFileDialog dlg(QApplication::activeWindow(), r.title, r.initialDir);
        dlg.setAcceptMode(mode);
        dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        const QStringList filters = ToQtFilter(r.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        dlg.setNameFilters(filters);
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
        QString ext = r.defaultExt;
        ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
        if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
        // A name typed without an extension takes the chosen filter's, when it names one.
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, ext](const QString& filter) {
            dlg.setDefaultSuffix(FilterExtension(filter, ext));
        });
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.setDefaultSuffix(FilterExtension(filters[r.filterIndex - 1], ext));
        if (!r.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        return dlg.selectedFiles().first();
    }
};

class RealBeep : public BeepService {
public:
    void Beep() override { QApplication::beep(); }
};

class RealClock : public ClockService {
public:
    double Now() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    }
};

RealDialogs g_realDialogs;
RealBeep g_realBeep;
RealClock g_realClock;
DialogService* g_dialogs = &g_realDialogs;
BeepService* g_beep = &g_realBeep;
ClockService* g_clock = &g_realClock;

} // namespace

DialogService& Dialogs() { return *g_dialogs; }
BeepService& Beeper() { return *g_beep; }
ClockService& Clock() { return *g_clock; }
void SetDialogs(DialogService* s) { g_dialogs = s ? s : &g_realDialogs; }
void SetBeeper(BeepService* s) { g_beep = s ? s : &g_realBeep; }
void SetClock(ClockService* s) { g_clock = s ? s : &g_realClock; }

QString MessageBoxText(const QString& text) { return Abbreviate(text, MessageBoxTextLimit); }

void ShowMessage(const QString& text) { Dialogs().ShowMessage(text, ApplicationTitle(), MsgKind::Information); }
bool AskYesNo(const QString& text) { return Dialogs().AskYesNo(text, QStringLiteral("Attention")); }
void MessageBeep() { Beeper().Beep(); }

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
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + pattern + QLatin1Char(')');
        else desc = desc.left(desc.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace vcl
