// Interactive placement on the preview: the title by double click, the menu
// by right click, the timeout bar by dragging, and the mouse read-out.
#include "gui/window/MainDiy.h"

#include "gui/controls/Dialogs.h"
#include "gui/preview/PreviewPane.h"

#include <QCursor>
#include <QLineEdit>

void TForm5::img_DiyDblClick(QObject* sender)
{
    if (DesktopMode())
        return;
    if (sender) {
        FPreview->ShowTitledPicture(FSession->placeTitle(CursorClientPoint(), edt_grldrTitle->text()));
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
    img_DiyDblClick(nullptr);
}

void TForm5::img_DiyMouseDown(Qt::MouseButton button)
{
    if (DesktopMode() || button != Qt::RightButton)
        return;
    FPreview->MoveMenu(FSession->placeMenu(CursorClientPoint()));
}

void TForm5::img_DiyMouseMove()
{
    FPreview->ShowReadout(FSession->readout(CursorClientPoint()));
}

void TForm5::img_BarMouseDown()
{
    FSession->beginBarDrag(QCursor::pos(), FPreview->BarPlace());
}

void TForm5::img_BarMouseMove()
{
    FPreview->MoveBar(FSession->moveBar(QCursor::pos(), FPreview->BarPlace()));
}

void TForm5::img_BarMouseUp()
{
    FSession->endBarDrag(FPreview->BarPlace());
}
