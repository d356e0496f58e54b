// Program entry: the main window, then the item dialog, then the event loop.
#include "app/MainDiy.h"
#include "app/StartCheck.h"
#include "items/Select.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    // No display or no platform plugin: say so and how to fix it, instead of
    // letting QApplication abort.
    if (!CheckWindowSystem(argc, argv))
        return 1;
    QApplication app(argc, argv);
    // The taskbar and window switchers show the program's own icon and find
    // its menu entry by this name.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/icon256")));
    QGuiApplication::setDesktopFileName(QStringLiteral("kestovan-theme"));
    TForm5 form;
    // Logout, shutdown and Ctrl+C end the editor as closing it does.
    form.EndOnTerminationSignals();
    if (!form.FormCreate())
        return 0;
    // The item dialog lives as long as the main window, which owns it.
    form.setSelectDialog(new Tfrm_Select(&form));
    form.show();
    return app.exec();
}
