// Test entry for window tests: real widgets on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#ifdef KESTOVAN_OFFSCREEN_SCREENS
    // The screens this test's windows are placed on (the offscreen
    // platform's configuration file), instead of its one 800x800 screen.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KESTOVAN_OFFSCREEN_SCREENS);
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
