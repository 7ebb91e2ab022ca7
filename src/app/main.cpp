#include "app/main1.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Varlim"));
    InitMainUnitGlobals();
    const int rc = RunApplication(argc, argv);
    FinalizeMainUnitGlobals();
    return rc;
}
