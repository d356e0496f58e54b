// Interactive placement on the preview: the title by double click, the menu
// by right click, the timeout bar by dragging, and the mouse read-out.
#include "app/MainDiy.h"

#include "controls/EventLabel.h"
#include "platform/Dialogs.h"

#include <QCursor>

#include <cmath>

namespace {

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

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
    FSettings.TitleX = p.x() - Trunc(FSettings.PreviewOriginX);
    FSettings.TitleY = p.y() - Trunc(FSettings.PreviewOriginY);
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
}

void TForm5::img_DiyMouseMove()
{
    const QPoint p = CursorClientPoint();
    const int x = Trunc(p.x() * FSettings.CustomWidth / 800);
    const int y = Trunc((p.y() - 50) * FSettings.CustomHeight / 600);
    lbl_MouseXY->setText(QStringLiteral("(%1,%2)").arg(x).arg(y));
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
    const QPoint s = QCursor::pos();
    const int a = s.x() - Trunc(FSettings.TimeoutBarX + FSettings.PreviewOriginX);
    if (a >= 0 && a < 800 - Trunc(FSettings.TimeoutBarWidth))
        img_Bar->move(s.x() - Trunc(FSettings.TimeoutBarX), img_Bar->y());
    const int b = s.y() - Trunc(FSettings.TimeoutBarY + FSettings.PreviewOriginY);
    if (b >= 0 && b < 600 - FSettings.TimeoutBarHeight)
        img_Bar->move(img_Bar->x(), s.y() - Trunc(FSettings.TimeoutBarY));
}

void TForm5::img_BarMouseUp()
{
    FBarDragging = false;
    FSettings.TimeoutBarX = img_Bar->x();
    FSettings.TimeoutBarY = img_Bar->y();
}
