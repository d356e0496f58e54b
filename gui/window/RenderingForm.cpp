// The title redraw and the boot screen size, as the main window uses them.
#include "gui/window/MainDiy.h"

#include "gui/preview/PreviewPane.h"
#include "core/pictures/Rendering.h"

#include <QLineEdit>

void TForm5::RedrawTitle(bool restoreFactoryBackground)
{
    FPreview->ShowTitledPicture(FSession->redrawTitle(restoreFactoryBackground, edt_grldrTitle->text()));
}

QString TForm5::PictureSizeText(const QString& file)
{
    ThemeSettings& s = Settings();
    return ::PictureSizeText(file, &s.CustomWidth, &s.CustomHeight);
}
