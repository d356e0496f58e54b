// The title redraw and the boot screen size, as the main window uses them.
#include "gui/window/MainDiy.h"

#include "gui/preview/PreviewPane.h"

#include <QLineEdit>

void TForm5::RedrawTitle(bool restoreFactoryBackground)
{
    FPreview->ShowTitledPicture(FSession->redrawTitle(restoreFactoryBackground, edt_grldrTitle->text()));
}
