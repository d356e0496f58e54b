// Test entry for display-free tests: a GUI application object on the
// offscreen platform is enough for QImage, QPainter and fonts. A platform
// given in QT_QPA_PLATFORM is kept: on Windows the offscreen platform has no
// fonts, and the Wine runs use the windows platform instead.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
