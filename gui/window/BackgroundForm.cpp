// Background picture selection: a JPEG, BMP or PNG file (type by content)
// becomes the boot background, scaled to one of the two boot screen sizes and
// given the title, or in WinPE desktop mode the desktop picture as it is. The
// files and pictures are the editing session's; the window asks and shows.
#include "gui/window/MainWindow.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QLineEdit>

namespace dlg = platform::dialogs;

platform::Result<void> MainWindow::chooseBackgroundPicture()
{
    const QString chosen = dlg::openFileName(this, QCoreApplication::translate("TForm5", "打开图片文件"), QCoreApplication::translate("TForm5", "JPG图片文件|*.jpg|BMP图片文件|*.bmp|所有文件|*.*"));
    if (chosen.isEmpty())
        return {};
    // The mode decides what the picture becomes. chk_ImgQulity is offered
    // with the boot background mode; no step depends on it yet.
    // The two boxes act as radio choices: one of them is always checked.
    if (m_bootBackgroundBox->isChecked()) {
        if (const platform::Result<bool> adopted = adoptBootBackground(chosen); !adopted)
            return platform::fail(adopted.error());
    } else if (m_desktopBackgroundBox->isChecked()) {
        return adoptDesktopBackground(chosen);
    }
    return {};
}

platform::Result<bool> MainWindow::adoptBootBackground(const QString& chosen)
{
    platform::Result<BackgroundChoice> chosenPicture =
        m_session->chooseBackground(chosen, BackgroundTarget::Boot, m_titleEdit->text());
    if (!chosenPicture)
        return platform::fail(chosenPicture.error());
    BackgroundChoice choice = std::move(chosenPicture).value();
    if (choice.step == BackgroundChoice::Step::NotAPicture) {
        dlg::messageBox(this, QCoreApplication::translate("TForm5", "您选择的图片不是bmp、jpg或png格式，请重新选择。"), windowCaption(),
                        dlg::Icon::Information, dlg::Ok);
        return false;
    }
    if (choice.step == BackgroundChoice::Step::AskConversion) {
        const QString question = QCoreApplication::translate("TForm5", "你选择了") + choice.sizeText + QCoreApplication::translate("TForm5", "分辨率图片，建议使用800 x 600分辨率的图片！")
            + QStringLiteral("\n\n") + QCoreApplication::translate("TForm5", "单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。");
        const bool yes = dlg::messageBox(this, question, QCoreApplication::translate("TForm5", "信息提示"), dlg::Icon::Information, dlg::Yes | dlg::No)
            == dlg::Yes;
        choice = m_session->answerConversion(yes, m_titleEdit->text());
    }
    if (choice.step == BackgroundChoice::Step::ScaleFailed) {
        dlg::messageBox(this, QCoreApplication::translate("TForm5", "无法生成背景图片，请重新选择。"), windowCaption(), dlg::Icon::Error, dlg::Ok);
        return false;
    }
    if (choice.step != BackgroundChoice::Step::Adopted)
        return false;
    m_preview->showTitledPicture(choice.shown);
    if (platform::Result<void> fitted = m_preview->fitToScreenSize(); !fitted)
        return platform::fail(fitted.error());
    return true;
}

platform::Result<void> MainWindow::adoptDesktopBackground(const QString& chosen)
{
    const platform::Result<BackgroundChoice> choice =
        m_session->chooseBackground(chosen, BackgroundTarget::Desktop, QString());
    if (!choice)
        return platform::fail(choice.error());
    if (choice->step == BackgroundChoice::Step::NotAPicture) {
        dlg::messageBox(this, QCoreApplication::translate("TForm5", "您选择的图片不是bmp、jpg或png格式，请重新选择。"), windowCaption(),
                        dlg::Icon::Information, dlg::Ok);
        return {};
    }
    m_preview->showPreviewPicture(choice->shown);
    return {};
}
