#pragma once
// The main window's save dialog, shared by the run export and the curve export:
// it keeps the file name the last export proposed.
#include "platform/services.h"

// Filter, default extension and overwrite confirmation as the form sets them.
vcl::FileDialogRequest& SaveDialog1();
