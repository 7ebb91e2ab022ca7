#include "assistant/Ostrabemain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // The program's name, which message boxes show as their caption.
    QCoreApplication::setApplicationName(QStringLiteral("Ostrabe"));
    return ostrabe::RunAssistant(argc, argv);
}
