// The title redraw and the boot screen size, as the main window uses them.
#include "gui/window/MainDiy.h"

#include "gui/controls/EventLabel.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/Rendering.h"

#include <QLineEdit>

void TForm5::RedrawTitle(bool restoreFactoryBackground)
{
    ShowTitledPicture(FSession->redrawTitle(restoreFactoryBackground, edt_grldrTitle->text()));
}

void TForm5::ShowTitledPicture(const QImage& titled)
{
    // The preview shows the titled picture as it was written (what the save
    // takes), decoded as the boot loader decodes it.
    if (titled.isNull())
        return;
    if (const platform::Result<QImage> written = LoadBootPicture(Files().tempBackgroundNew))
        img_Diy->setPicture(QPixmap::fromImage(*written));
}

void TForm5::ShowPreviewPicture(const QImage& picture)
{
    if (!picture.isNull())
        img_Diy->setPicture(QPixmap::fromImage(picture));
}

QString TForm5::PictureSizeText(const QString& file)
{
    ThemeSettings& s = Settings();
    return ::PictureSizeText(file, &s.CustomWidth, &s.CustomHeight);
}
