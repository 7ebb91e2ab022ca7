#include "assistant/Ostrabemain.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char** argv)
{
    // The program's name, which message boxes show as their caption.
    QCoreApplication::setApplicationName(QStringLiteral("Ostrabe"));
    // A file-size limit then makes a write fail with its message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return ostrabe::RunAssistant(argc, argv);
}
