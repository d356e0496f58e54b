#pragma once

#include <QStringList>

namespace platform {

// Start failures that Qt reports only by aborting inside QApplication's
// constructor: no display to show the window on, or no usable platform
// plugin. Runs before the application object exists, prints what is wrong
// and the remedy on standard error, and returns false when the window cannot
// be shown. It also leaves a message hook that adds the remedy to Qt's own
// fatal report when a display is named but cannot be opened. Linux: X11 or
// Wayland and their plugins. Windows always has its window system.
bool checkWindowSystem(int argc, char** argv);

// The Qt platform for a program that paints text on pictures and shows no
// window (the sample-kit maker): Linux "offscreen", which needs no display;
// Windows "windows", whose font database holds the system's faces (Qt's
// offscreen platform finds no fonts there and paints boxes).
const char* headlessPlatform();

// The folders Qt's own translations (qtbase_<language>.qm) are looked for
// in, first to last. Linux: Qt's translations folder of the system
// (QLibraryInfo). Windows: the folder "translations" beside the program,
// where the installer puts them and the build copies them.
QStringList qtTranslationFolders();

// Text programs write to standard output and error reaches the console the
// program was started from. A Windows program built for the window
// subsystem starts without a console and its standard streams lead nowhere:
// it attaches to the parent's console when there is one and reopens the
// streams on it. Linux: nothing to do. Call before the first output.
void attachParentConsole();

// The program's command line, before the application object exists. Linux:
// argv as the file system's bytes. Windows: the wide command line the
// system keeps (argv holds it in the ANSI code page, which cannot carry every
// folder name).
QStringList commandLineArguments(int argc, char** argv);

} // namespace platform
