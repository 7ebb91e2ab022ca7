// expect: guard
#include "QtWidgets/qwidget.h"
