// Program entry: the command line, the main window, then the item dialog,
// then the event loop.
#include "gui/preview/BootPreview.h"
#include "gui/window/MainWindow.h"
#include "core/platform/WindowSystem.h"
#include "app/StartOptions.h"
#include "gui/items/ItemDialog.h"
#include "core/platform/Translations.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // The command line first: --help, --version and a wrong kit folder are
    // answered on the terminal, with no display needed.
    StartOptions options = parseStartOptions(rawArguments(argc, argv));
    if (options.action != StartOptions::Action::Run && options.action != StartOptions::Action::BootPreview) {
        // On Windows the editor is a window program: these answers go to the
        // console it was typed into.
        platform::attachParentConsole();
        QCoreApplication app(argc, argv);
        platform::installTranslations();
        options = parseStartOptions(rawArguments(argc, argv));
        std::fputs(options.output.toLocal8Bit().constData(),
                   options.action == StartOptions::Action::Fail ? stderr : stdout);
        return options.exitCode;
    }
    // No display or no platform plugin: say so and how to fix it, instead of
    // letting QApplication abort.
    if (!platform::checkWindowSystem(argc, argv))
        return kExitStartFailed;
    QApplication app(argc, argv);
    // Chinese texts, or the translation the settings file asks for.
    platform::installTranslations();
    // The taskbar and window switchers show the program's own icon and find
    // its menu entry by this name.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/icon256")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestovan-theme"));
    // kestovan-theme --boot-preview [KIT FOLDER]: only the boot preview.
    if (options.action == StartOptions::Action::BootPreview)
        return runBootPreview(options.kitFolder);
    MainWindow form;
    form.setKitFolder(options.kitFolder);
    // Logout, shutdown and Ctrl+C end the editor as closing it does.
    form.endOnTerminationSignals();
    if (!form.runStartupChecks())
        return kExitStartFailed;
    // The item dialog lives as long as the main window, which owns it.
    form.createItemDialog();
    form.show();
    return app.exec();
}
