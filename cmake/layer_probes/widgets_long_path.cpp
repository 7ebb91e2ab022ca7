// expect: guard
#include <QtWidgets/QWidget>
