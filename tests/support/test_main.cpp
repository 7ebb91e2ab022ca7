// Test main: an offscreen application object with the French decimal comma.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <csignal>

#include "platform/application.h"
#include "platform/sysutils.h"

// The leak checker reads its suppressions from lsan.supp however the test
// program is started; LSAN_OPTIONS set by hand still come on top.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VARLIM_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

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
