#pragma once
#include "core/platform/ExitCodes.h"

#include <QString>
#include <QStringList>

// The editor's command line. It is read before anything needs a display, so
// --help, --version and a wrong kit folder are answered on the terminal even
// without one. Qt's own options (-platform, -display, -style, ...) are let
// through for QApplication.
//
// Adding an option: one row in the option table of StartOptions.cpp (its
// names, value name and help text) and its reading in parseStartOptions.


struct StartOptions {
    enum class Action { Run, BootPreview, Help, Version, Fail };
    Action action = Action::Run;
    // --kit (or the folder after --boot-preview): the kit folder to work on,
    // absolute and ending with "/"; empty means the data folder.
    QString kitFolder;
    // What Help and Version print on standard output and Fail on standard
    // error, ending with a line break.
    QString output;
    int exitCode = 0; // for Help, Version and Fail
};

// Reads the arguments (the program name first). The texts come in the user's
// language once the translations are installed; before that, in Chinese.
StartOptions parseStartOptions(const QStringList& arguments);

// The program's arguments as given, for reading before QApplication exists.
QStringList rawArguments(int argc, char** argv);

// The kit data folder used without --kit: $XDG_DATA_HOME/Kestovan/.
QString defaultKitFolder();
