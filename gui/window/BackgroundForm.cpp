// Background picture selection: a JPEG, BMP or PNG file (type by content)
// becomes the boot background, scaled to one of the two boot screen sizes and
// given the title, or in WinPE desktop mode the desktop picture as it is. The
// files and pictures are the editing session's; the window asks and shows.
#include "gui/window/MainDiy.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"

#include <QCheckBox>
#include <QLineEdit>

namespace dlg = platform::dialogs;

platform::Result<void> TForm5::img_SelectImageClick()
{
    const QString chosen = dlg::openFileName(this, tr("打开图片文件"), tr("JPG图片文件|*.jpg|BMP图片文件|*.bmp|所有文件|*.*"));
    if (chosen.isEmpty())
        return {};
    // The mode decides what the picture becomes. chk_ImgQulity is offered
    // with the boot background mode; no step depends on it yet.
    // The two boxes act as radio choices: one of them is always checked.
    if (chk_StartupBackground->isChecked()) {
        if (const platform::Result<bool> adopted = AdoptBootBackground(chosen); !adopted)
            return platform::fail(adopted.error());
    } else if (chk_PEbackground->isChecked()) {
        return AdoptDesktopBackground(chosen);
    }
    return {};
}

platform::Result<bool> TForm5::AdoptBootBackground(const QString& chosen)
{
    platform::Result<BackgroundChoice> chosenPicture =
        FSession->chooseBackground(chosen, BackgroundTarget::Boot, edt_grldrTitle->text());
    if (!chosenPicture)
        return platform::fail(chosenPicture.error());
    BackgroundChoice choice = std::move(chosenPicture).value();
    if (choice.step == BackgroundChoice::Step::NotAPicture) {
        dlg::messageBox(this, tr("您选择的图片不是bmp、jpg或png格式，请重新选择。"), WindowTitle(),
                        dlg::Icon::Information, dlg::Ok);
        return false;
    }
    if (choice.step == BackgroundChoice::Step::AskConversion) {
        const QString question = tr("你选择了") + choice.sizeText + tr("分辨率图片，建议使用800 x 600分辨率的图片！")
            + QStringLiteral("\n\n") + tr("单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。");
        const bool yes = dlg::messageBox(this, question, tr("信息提示"), dlg::Icon::Information, dlg::Yes | dlg::No)
            == dlg::Yes;
        choice = FSession->answerConversion(yes, edt_grldrTitle->text());
    }
    if (choice.step == BackgroundChoice::Step::ScaleFailed) {
        dlg::messageBox(this, tr("无法生成背景图片，请重新选择。"), WindowTitle(), dlg::Icon::Error, dlg::Ok);
        return false;
    }
    if (choice.step != BackgroundChoice::Step::Adopted)
        return false;
    FPreview->ShowTitledPicture(choice.shown);
    if (platform::Result<void> fitted = FPreview->FitToScreenSize(); !fitted)
        return platform::fail(fitted.error());
    return true;
}

platform::Result<void> TForm5::AdoptDesktopBackground(const QString& chosen)
{
    const platform::Result<BackgroundChoice> choice =
        FSession->chooseBackground(chosen, BackgroundTarget::Desktop, QString());
    if (!choice)
        return platform::fail(choice.error());
    if (choice->step == BackgroundChoice::Step::NotAPicture) {
        dlg::messageBox(this, tr("您选择的图片不是bmp、jpg或png格式，请重新选择。"), WindowTitle(),
                        dlg::Icon::Information, dlg::Ok);
        return {};
    }
    FPreview->ShowPreviewPicture(choice->shown);
    return {};
}
