/*
 * Keeps one dialog request for the whole program, built on first use. A confirmed choice is stored
 * as its file name, while a cancel leaves the last name in place.
 */
#include "app/open_dialog.h"

QString RunFileFilter()
{
    return QStringLiteral("Fichier texte (*.txt)|*.txt|Fichier CSV (*.csv)|*.csv|"
                          "Fichier RPM (*.rpm)|*.rpm|Tous les fichiers (*.*)|*.*");
}

vcl::FileDialogRequest& OpenDialog1()
{
    static vcl::FileDialogRequest dialog = [] {
        vcl::FileDialogRequest r;
        r.filter = RunFileFilter();
        // Filter entries are description|pattern pairs, so index 1 selects the first pair, text
        // files.
        r.filterIndex = 1;
        r.defaultExt = QStringLiteral("*.*");
        return r;
    }();
    return dialog;
}

QString ExecuteOpenDialog1()
{
    vcl::FileDialogRequest& dialog = OpenDialog1();
    const QString path = vcl::Dialogs().OpenFile(vcl::NamePatternAsFilter(dialog));
    if (!path.isEmpty()) dialog.fileName = path;
    return path;
}
