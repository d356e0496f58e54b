// Interactive placement on the preview: the title by double click, the menu
// by right click, the timeout bar by dragging, and the mouse read-out.
#include "gui/window/MainDiy.h"

#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"

#include <QLineEdit>

void TForm5::img_DiyDblClick(QObject* sender, QPoint global)
{
    if (DesktopMode())
        return;
    if (sender) {
        FPreview->ShowTitledPicture(FSession->placeTitle(ClientPoint(global), edt_grldrTitle->text()));
        return;
    }
    const std::optional<QImage> titled = FSession->placeTitleAgain(edt_grldrTitle->text());
    if (!titled) {
        platform::dialogs::messageBox(this, tr("请先在图中双击鼠标左键定位标题。"), WindowTitle(),
                                      platform::dialogs::Icon::Information, platform::dialogs::Ok);
        return;
    }
    FPreview->ShowTitledPicture(*titled);
}

void TForm5::img_PreViewClick()
{
    img_DiyDblClick(nullptr, QPoint());
}

void TForm5::img_DiyMouseDown(Qt::MouseButton button, QPoint global)
{
    if (DesktopMode() || button != Qt::RightButton)
        return;
    FPreview->MoveMenu(FSession->placeMenu(ClientPoint(global)));
}

void TForm5::img_DiyMouseMove(QPoint global)
{
    FPreview->ShowReadout(FSession->readout(ClientPoint(global)));
}

void TForm5::img_BarMouseDown(QPoint global)
{
    FSession->beginBarDrag(global, FPreview->BarPlace());
}

void TForm5::img_BarMouseMove(QPoint global)
{
    FPreview->MoveBar(FSession->moveBar(global, FPreview->BarPlace()));
}

void TForm5::img_BarMouseUp()
{
    FSession->endBarDrag(FPreview->BarPlace());
    FPreview->BarDropped();
}
