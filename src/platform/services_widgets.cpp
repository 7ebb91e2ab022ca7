/*
 * Supplies the widget versions of the dialog and beep services, and InstallWidgetServices hands
 * them to InstallServiceDefaults with a title source that reads the application object; before
 * that call the fallbacks of services.cpp answer. Each box or dialog is modal, parented to the
 * active window, and message text passes through MessageBoxText. File dialogs turn a
 * FileDialogRequest into Qt filters, a chosen filter, a default suffix and an overwrite option,
 * and return the chosen path or empty.
 */
#include "platform/services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/application.h"

// The widget-based services: message boxes, file dialogs and the beep.
namespace vcl {

namespace {

class RealDialogs : public DialogService {

public:
    void ShowMessage(const QString& text, const QString& caption, MsgKind kind) override
    {
        // Error shows the critical icon, Warning the warning icon, Information no icon.
        QMessageBox box(kind == MsgKind::Error ? QMessageBox::Critical
                        : kind == MsgKind::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                        caption, MessageBoxText(text), QMessageBox::Ok, QApplication::activeWindow());
        // Messages quote file contents: shown as written, never as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    bool AskYesNo(const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Question, caption, MessageBoxText(text), QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        // French button labels; '&' marks the letter used as keyboard shortcut. Only Yes gives
        // true.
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
        // Opening needs an existing file; saving accepts any name.
        dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        const QStringList filters = ToQtFilter(r.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        dlg.setNameFilters(filters);
        // filterIndex is 1-based; a value outside the list leaves Qt's own choice.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
        QString ext = r.defaultExt;
        // "*.txt" and ".txt" both become "txt"; an empty result sets no suffix.
        ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
        if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
        // A name typed without an extension takes the chosen filter's, when it names one.
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, ext](const QString& filter) {
            // Each filter switch takes that filter's extension, or the request's when the filter
            // names none, such as "*".
            dlg.setDefaultSuffix(FilterExtension(filter, ext));
        });
        // Applies the same rule to the filter chosen at the start.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.setDefaultSuffix(FilterExtension(filters[r.filterIndex - 1], ext));
        // Qt asks before overwriting by default; the question is turned off unless requested.
        if (!r.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        // Cancelling, or accepting with nothing selected, returns empty: cancelled.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        return dlg.selectedFiles().first();
    }
};

class RealBeep : public BeepService {
public:
    void Beep() override { QApplication::beep(); }
};

RealDialogs g_realDialogs;
RealBeep g_realBeep;

QString TitleOfApplicationObject()
{
    // Empty while no application object exists.
    if (TApplication* app = TApplication::Instance()) return app->Title();
    return QString();
}

} // namespace

void InstallWidgetServices()
{
    ServiceDefaults defaults;
    defaults.dialogs = &g_realDialogs;
    defaults.beeper = &g_realBeep;
    defaults.title = &TitleOfApplicationObject;
    InstallServiceDefaults(defaults);
}

} // namespace vcl
