#pragma once
// The main window's open dialog, shared by the run file, the profile import and
// the diagram's value file: it keeps the file name of its last use.
#include "platform/services.h"

// The run file kinds, offered by the open dialog and the run export alike.
QString RunFileFilter();

// Filter and default extension as the form sets them.
vcl::FileDialogRequest& OpenDialog1();

// Shows the dialog; a confirmed choice becomes its file name. Empty when cancelled.
// A file name that is a pattern ("*.ini") opens the dialog listing what it matches.
QString ExecuteOpenDialog1();
