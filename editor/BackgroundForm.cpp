// Background picture selection: a JPEG, BMP or PNG file (type by content)
// becomes the boot background, scaled to one of the two boot screen sizes and
// given the title, or in WinPE desktop mode the desktop picture as it is.
#include "app/MainDiy.h"

#include "controls/EventLabel.h"
#include "editor/Pictures.h"
#include "editor/Rendering.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "theme/PreviewGeometry.h"
#include "workspace/uCommonFunction.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace dlg = platform::dialogs;

namespace {

// JPEG pictures are saved at this quality when made from BMP or PNG ones.
constexpr int kConvertQuality = 90;

// The file name part of a new unique temporary name that is free in folder.
QString FreshName(const QString& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QFileInfo(MakeTempFileName(QString(), false)).fileName();
        if (name.isEmpty())
            break;
        if (!QFileInfo::exists(folder + name) && !QFileInfo::exists(folder + name + QStringLiteral(".jpg"))
            && !QFileInfo::exists(folder + name + QStringLiteral(".bmp"))
            && !QFileInfo::exists(folder + name + QStringLiteral(".png")))
            return name;
    }
    throw AppError(QCoreApplication::translate("TForm5", "无法在临时文件夹 %1 中创建文件。").arg(folder));
}

QString WithExtension(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    const QString dir = path.left(path.size() - info.fileName().size());
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return dir + stem + ext;
}

// Removes the temporary copies when the handler ends, however it ends.
class RemoveOnExit final {
public:
    explicit RemoveOnExit(QStringList* files)
        : m_files(files)
    {
    }
    ~RemoveOnExit()
    {
        for (const QString& f : *m_files)
            QFile::remove(f);
    }

private:
    QStringList* m_files;
};

// A chosen picture that cannot be used: the reason names the file the user
// chose, not the temporary copy.
[[noreturn]] void Unusable(const QString& chosen, const QString& copy, QString reason)
{
    reason.replace(copy, chosen);
    throw AppError(QCoreApplication::translate("TForm5", "所选图片无法使用，请重新选择。") + QStringLiteral("\n\n") + reason);
}

} // namespace

void TForm5::img_SelectImageClick()
{
    const QString chosen = dlg::openFileName(this, tr("打开图片文件"), tr("JPG图片文件|*.jpg|BMP图片文件|*.bmp|所有文件|*.*"));
    if (chosen.isEmpty())
        return;

    // The type comes from the first bytes, in this order.
    enum class Kind { Jpeg, Bmp, Png };
    Kind kind;
    if (IsJpegFile(chosen))
        kind = Kind::Jpeg;
    else if (IsBmpFile(chosen))
        kind = Kind::Bmp;
    else if (IsPngFile(chosen))
        kind = Kind::Png;
    else {
        dlg::messageBox(this, tr("您选择的图片不是bmp、jpg或png格式，请重新选择。"), WindowTitle(),
                        dlg::Icon::Information, dlg::Ok);
        return;
    }

    // Copies live under fresh names in the private temporary folder.
    QStringList temporary;
    const RemoveOnExit cleanup(&temporary);
    const QString base = FTempPath + FreshName(FTempPath);

    QByteArray data;
    QString error;
    // Only a regular file: a name that turned into a named pipe or a device
    // since the type test must not hold the window.
    if (!platform::readWholeFile(chosen, kMaxPictureFileBytes, true).moveTo(&data, &error))
        Unusable(chosen, chosen, error);

    QString pic;
    if (kind == Kind::Jpeg) {
        // A JPEG is taken as it is, once it is known to decode (a large
        // photo is checked at a reduced scale).
        pic = WithExtension(base, QStringLiteral(".jpg"));
        temporary << pic;
        if (!platform::writeFileAtomic(pic, data).report(&error))
            throw AppError(error);
        QImage check;
        if (!LoadPicture(pic, &check, &error, QSize(kPreviewWidth, kPreviewHeight)))
            Unusable(chosen, pic, error);
    } else {
        // BMP and PNG pictures become JPEG pictures of their own size.
        const QString copy = WithExtension(base, kind == Kind::Bmp ? QStringLiteral(".bmp") : QStringLiteral(".png"));
        temporary << copy;
        if (!platform::writeFileAtomic(copy, data).report(&error))
            throw AppError(error);
        data.clear();
        // Decoded (bounded), put on white where transparent and encoded at
        // quality 90 in one pass; an opaque PNG is decoded while its finished
        // rows are already being encoded.
        pic = FTempPath + FreshName(FTempPath);
        temporary << pic;
        if (!ConvertPictureFile(copy, pic, kConvertQuality, &error))
            Unusable(chosen, copy, error);
    }

    // The mode decides what the picture becomes. chk_ImgQulity is
    // offered with the boot background mode; no step depends on it yet.
    if (QFile::exists(pic) && chk_StartupBackground->isChecked()) {
        if (AdoptBootBackground(pic))
            FCustomBackground = true;
    }
    if (QFile::exists(pic) && chk_PEbackground->isChecked())
        AdoptDesktopBackground(pic);
}

bool TForm5::AdoptBootBackground(const QString& pic)
{
    const double oldWidth = FSettings.CustomWidth;
    const double oldHeight = FSettings.CustomHeight;

    // Also takes the picture's size as the boot screen size.
    const QString sizeText = PictureSizeText(pic);

    // Two sizes are taken as they are; any other is offered a conversion.
    int width = 800;
    int height = 600;
    if (sizeText == QLatin1String("1024x768")) {
        width = 1024;
        height = 768;
    } else if (sizeText != QLatin1String("800x600")) {
        const QString question = tr("你选择了") + sizeText + tr("分辨率图片，建议使用800 x 600分辨率的图片！")
            + QStringLiteral("\n\n") + tr("单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。");
        if (dlg::messageBox(this, question, tr("信息提示"), dlg::Icon::Information, dlg::Yes | dlg::No)
            != dlg::Yes) {
            FSettings.CustomWidth = oldWidth;
            FSettings.CustomHeight = oldHeight;
            return false;
        }
    }
    // The scaled picture replaces the working background in one step, so a
    // failed scaling leaves the old one (and everything that goes with it).
    if (!ScalePictureFile(pic, FTempBackground, width, height)) {
        FSettings.CustomWidth = oldWidth;
        FSettings.CustomHeight = oldHeight;
        dlg::messageBox(this, tr("无法生成背景图片，请重新选择。"), WindowTitle(), dlg::Icon::Error,
                        dlg::Ok);
        return false;
    }
    FSettings.CustomWidth = width;
    FSettings.CustomHeight = height;

    // The title on the new background.
    QFile::remove(FTempBackgroundNew);
    RedrawTitle(false);

    // The timeout bar for the new size.
    img_Bar->setGeometry(BarRect(FSettings));

    // The menu label for the new size; no change of text or font follows,
    // so it keeps this width and height.
    const MenuLabelBox box = MenuLabelLayout(FSettings);
    QFont font = lbl_grldrMenu->font();
    font.setPixelSize(std::max(1, int(std::lround(box.points * 96.0 / 72.0))));
    lbl_grldrMenu->setFont(font);
    FLabelX = box.x;
    FLabelY = box.y;
    lbl_grldrMenu->setGeometry(box.rect());
    // With the boot font at hand the label shows its glyphs at the new scale.
    ShowBootMenu();
    return true;
}

void TForm5::AdoptDesktopBackground(const QString& pic)
{
    QString error;
    if (!platform::copyFileAtomic(pic, FTempDesktopNew).report(&error))
        throw AppError(error);
    // The preview shows 800 x 600: a large photo is decoded at a reduced scale.
    QImage shown;
    if (!LoadPicture(FTempDesktopNew, &shown, &error, QSize(kPreviewWidth, kPreviewHeight)))
        throw AppError(error);
    img_Diy->setPicture(QPixmap::fromImage(shown));
}
