// The title redraw and the boot screen size, as the main window uses them.
#include "app/MainDiy.h"

#include "controls/EventLabel.h"
#include "editor/Pictures.h"
#include "editor/Rendering.h"
#include "items/uCustomDiyClass.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QLineEdit>

// Draws the title from FTempBackground into the separate file FTempBackgroundNew, so repeated
// redraws do not stack titles on each other. The factory picture is put back first only when asked
// for and when no custom background is in use.
void TForm5::RedrawTitle(bool restoreFactoryBackground)
{
    const QString factory = FCustomDiyClass->AppDataPath() + QStringLiteral("Back.tmp");
    if (restoreFactoryBackground && !FCustomBackground && platform::fileExistsCi(factory))
        (void)platform::copyFileAtomic(factory, FTempBackground); // failing, the title goes on the current one
    // With the old result gone, the file's existence after drawing shows that this call produced
    // it.
    QFile::remove(FTempBackgroundNew);
    DrawTextOnPicture(FTempBackground, FSettings.TitleFont, FSettings.TitleFontSize, FSettings.TitleColor,
                      FSettings.TitleStyle, FSettings.TitleX, FSettings.TitleY, 0, 0, edt_grldrTitle->text(),
                      FTempBackgroundNew);
    if (QFile::exists(FTempBackgroundNew)) {
        QImage img;
        QString error;
        if (LoadBootPicture(FTempBackgroundNew, &img, &error))
            img_Diy->setPicture(QPixmap::fromImage(img));
    }
}

QString TForm5::PictureSizeText(const QString& file)
{
    // The leading :: picks the free function; without it the name would find this member instead.
    return ::PictureSizeText(file, &FSettings.CustomWidth, &FSettings.CustomHeight);
}
