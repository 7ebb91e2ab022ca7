// expect: missing
#include <QWidget>
