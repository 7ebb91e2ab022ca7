// expect: builds
#include <QString>
#include <QtCore/QStringList>

#include "platform/sysutils.h"

// Uses only QtCore types and the platform's float formatting, so it is expected to build.
QString Probe() { return vcl::FloatToStr(1.5) + QStringList{}.join(QString()); }
