// Test main: an offscreen application object with the French decimal comma.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "platform/application.h"
#include "platform/sysutils.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    vcl::TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Varlim"));
    vcl::SetDecimalSeparator(QLatin1Char(','));
    return RUN_ALL_TESTS();
}
