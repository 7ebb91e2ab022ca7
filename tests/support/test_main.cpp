// Test main of the window tests: an offscreen application object with the
// French decimal comma.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <csignal>

#include "platform/application.h"
#include "platform/sysutils.h"
#include "support/lsan_options.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A file-size limit then makes a write fail with its message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    vcl::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Varlim"));
    vcl::SetDecimalSeparator(QLatin1Char(','));
    return RUN_ALL_TESTS();
}
