#include "gui/controls/ResourcePictures.h"

#include "gui/controls/EventLabel.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Resource paths are case-sensitive, so a miss on the exact name leads to a scan of the folder
// ignoring case. Empty when nothing matches.
QString resourcePath(const QString& name)
{
    const QString exact = QStringLiteral(":/res/") + name;
    if (QFile::exists(exact))
        return exact;
    const QStringList entries = QDir(QStringLiteral(":/res")).entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral(":/res/") + e;
    return {};
}

// The window move for platforms without an interactive move of their own:
// watches every mouse event of the application and keeps the window at the
// same offset from the cursor until the button is released.
class ManualWindowMove final : public QObject {
public:
    ManualWindowMove(QWidget* window, QPoint pressGlobal)
        : QObject(window)
        , m_window(window)
        , m_offset(pressGlobal - window->pos())
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            // A move with no button held means the release went unseen, so the drag ends here as
            // well.
            if (!m_window || me->buttons() == Qt::NoButton)
                finish();
            else
                m_window->move(me->globalPosition().toPoint() - m_offset);
            break;
        }
        case QEvent::MouseButtonRelease:
            finish();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        // Deferred because this runs inside the object's own eventFilter, which still uses the
        // object afterwards.
        deleteLater();
    }

    QPointer<QWidget> m_window;
    // Cursor minus window position at the press: (500, 300) with the window at (400, 280) gives
    // (100, 20), so a cursor at (520, 310) puts the window at (420, 290).
    QPoint m_offset;
};

QPointer<ManualWindowMove> g_manualMove;

} // namespace

platform::Result<QPixmap> resourcePicture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name.toLower();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QString path = resourcePath(name);
    QPixmap pm;
    if (path.isEmpty() || !pm.load(path))
        return platform::fail(QCoreApplication::translate("Errors", "程序里缺少图片资源 %1。").arg(name));
    cache.insert(key, pm);
    return pm;
}

QPixmap chromePicture(const QString& name)
{
    const platform::Result<QPixmap> picture = resourcePicture(name);
    if (!picture)
        qFatal("%s", qUtf8Printable(picture.error()));
    return picture.value();
}

void setHandCursor()
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::PointingHandCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
}

void resetCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void attachHoverPictures(EventLabel* picture, const QString& normalName, const QString& hoverName)
{
    picture->setPicture(chromePicture(normalName));
    const auto hover = [picture, hoverName] {
        picture->setPicture(chromePicture(hoverName));
        setHandCursor();
    };
    QObject::connect(picture, &EventLabel::entered, picture, hover);
    QObject::connect(picture, &EventLabel::mouseMoved, picture, hover);
    QObject::connect(picture, &EventLabel::left, picture, [picture, normalName] {
        picture->setPicture(chromePicture(normalName));
        resetCursor();
    });
}

bool moveWindowWithMouse(QWidget* window, QPoint pressGlobal)
{
    if (!window)
        return false;
    window = window->window();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return true;
    // No interactive move on this platform: the window follows the mouse.
    delete g_manualMove;
    g_manualMove = new ManualWindowMove(window, pressGlobal);
    return true;
}
