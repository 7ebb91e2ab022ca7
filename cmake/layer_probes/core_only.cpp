// expect: builds
#include <QString>
#include <QtCore/QStringList>

#include "link/link_engine.h"
#include "platform/sysutils.h"

QString Probe() { return vcl::FloatToStr(1.5) + QStringList{}.join(QString()); }
