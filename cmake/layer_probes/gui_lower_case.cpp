// expect: guard
#include <QtGui/qpainter.h>
