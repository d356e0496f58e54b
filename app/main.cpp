// Program entry: the main window, then the item dialog, then the event loop.
#include "app/MainDiy.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TForm5 form;
    if (!form.FormCreate())
        return 0;
    form.show();
    return app.exec();
}
