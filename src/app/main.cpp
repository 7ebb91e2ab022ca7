#include "app/main1.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Varlim"));
    // A file-size limit then makes a write fail with its message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const int rc = RunApplication(argc, argv);
    return rc;
}
