// Interactive placement on the preview: the title by double click, the menu
// by right click, the timeout bar by dragging, and the mouse read-out.
#include "app/MainDiy.h"

#include "controls/EventLabel.h"
#include "platform/Dialogs.h"
#include "theme/PreviewGeometry.h"

#include <QCursor>

void TForm5::img_DiyDblClick(QObject* sender)
{
    if (DesktopMode())
        return;
    if (!sender && (FLastTitlePoint.x() == -1 || FLastTitlePoint.y() == -1)) {
        platform::dialogs::messageBox(this, tr("请先在图中双击鼠标左键定位标题。"), WindowTitle(), platform::dialogs::Icon::Information,
                                      platform::dialogs::Ok);
        return;
    }
    const QPoint p = sender ? CursorClientPoint() : FLastTitlePoint;
    if (sender)
        FLastTitlePoint = p;
    const QPoint title = TitlePointFromClient(p, FSettings);
    FSettings.TitleX = title.x();
    FSettings.TitleY = title.y();
    RedrawTitle(true);
}

void TForm5::img_PreViewClick()
{
    img_DiyDblClick(nullptr);
}

void TForm5::img_DiyMouseDown(Qt::MouseButton button)
{
    if (DesktopMode())
        return;
    const QPoint p = CursorClientPoint();
    if (button != Qt::RightButton)
        return;
    FLabelX = p.x();
    FLabelY = p.y();
    FSettings.MenuX = FLabelX;
    FSettings.MenuY = FLabelY;
    lbl_grldrMenu->move(Trunc(FLabelX), Trunc(FLabelY));
    PlaceMenuMark(MenuMarkBand());
}

void TForm5::img_DiyMouseMove()
{
    const QPoint p = MouseReadout(CursorClientPoint(), FSettings);
    lbl_MouseXY->setText(QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()));
    lbl_MouseXY->adjustSize();
}

void TForm5::img_BarMouseDown()
{
    FBarDragging = true;
    const QPoint s = QCursor::pos();
    // While the drag lasts the two fields hold the grab offset.
    FSettings.TimeoutBarX = s.x() - img_Bar->x();
    FSettings.TimeoutBarY = s.y() - img_Bar->y();
}

void TForm5::img_BarMouseMove()
{
    if (!FBarDragging)
        return;
    // Each axis on its own: a move beyond the preview leaves that axis as it was.
    const QPoint s = QCursor::pos();
    if (const std::optional<int> left = BarDragLeft(s.x(), FSettings))
        img_Bar->move(*left, img_Bar->y());
    if (const std::optional<int> top = BarDragTop(s.y(), FSettings))
        img_Bar->move(img_Bar->x(), *top);
}

void TForm5::img_BarMouseUp()
{
    FBarDragging = false;
    FSettings.TimeoutBarX = img_Bar->x();
    FSettings.TimeoutBarY = img_Bar->y();
}
