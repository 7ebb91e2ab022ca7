// Test main of the logic tests: Qt Core's application object alone, with the
// French decimal comma. No widget, no window system: what these tests pass,
// the core libraries do without the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>

#include "platform/sysutils.h"
#include "support/lsan_options.h"

int main(int argc, char** argv)
{
    // A file-size limit then makes a write fail with its message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    vcl::SetDecimalSeparator(QLatin1Char(','));
    return RUN_ALL_TESTS();
}
