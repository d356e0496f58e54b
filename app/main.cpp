// Program entry: the main window, then the item dialog, then the event loop.
#include "app/BootPreview.h"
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
    // kestovan-theme --boot-preview [KIT FOLDER]: only the boot preview.
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--boot-preview")); at > 0) {
        const QString kit = args.value(at + 1);
        return RunBootPreview(kit.startsWith(QLatin1Char('-')) ? QString() : kit);
    }
    TForm5 form;
    if (!form.FormCreate())
        return 0;
    // The item dialog lives as long as the main window, which owns it.
    form.setSelectDialog(new Tfrm_Select(&form));
    form.show();
    return app.exec();
}
