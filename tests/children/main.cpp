// The test helper program: kestovan-test-child <entry point>.
#include "Children.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so this must come first;
    // set later it would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* entry = argc > 1 ? argv[1] : "";
    if (std::strcmp(entry, "save-driver") == 0)
        return runSaveDriver();
    std::fprintf(stderr, "usage: %s save-driver\n", argv[0]);
    return 2;
}
