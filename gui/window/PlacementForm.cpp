// Interactive placement on the preview: the title by double click, the menu
// by right click, the timeout bar by dragging, and the mouse read-out.
#include "gui/window/MainDiy.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"

#include <QCursor>
#include <QLineEdit>

void TForm5::img_DiyDblClick(QObject* sender)
{
    if (DesktopMode())
        return;
    if (sender) {
        ShowTitledPicture(FSession->placeTitle(CursorClientPoint(), edt_grldrTitle->text()));
        return;
    }
    const std::optional<QImage> titled = FSession->placeTitleAgain(edt_grldrTitle->text());
    if (!titled) {
        platform::dialogs::messageBox(this, tr("请先在图中双击鼠标左键定位标题。"), WindowTitle(),
                                      platform::dialogs::Icon::Information, platform::dialogs::Ok);
        return;
    }
    ShowTitledPicture(*titled);
}

void TForm5::img_PreViewClick()
{
    img_DiyDblClick(nullptr);
}

void TForm5::img_DiyMouseDown(Qt::MouseButton button)
{
    if (DesktopMode() || button != Qt::RightButton)
        return;
    lbl_grldrMenu->move(FSession->placeMenu(CursorClientPoint()));
    PlaceMenuMark(MenuMarkBand());
}

void TForm5::img_DiyMouseMove()
{
    const QPoint p = FSession->readout(CursorClientPoint());
    lbl_MouseXY->setText(QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()));
    lbl_MouseXY->adjustSize();
}

void TForm5::img_BarMouseDown()
{
    FSession->beginBarDrag(QCursor::pos(), img_Bar->pos());
}

void TForm5::img_BarMouseMove()
{
    img_Bar->move(FSession->moveBar(QCursor::pos(), img_Bar->pos()));
}

void TForm5::img_BarMouseUp()
{
    FSession->endBarDrag(img_Bar->pos());
}
