/*
 * Turns resource names into pictures and swaps them on a label as the mouse comes and goes.
 * AttachHoverPictures ties the label's signals to ResourcePicture, whose cache spares each later
 * swap the lookup and decoding, and to the two functions that set and clear the application-wide
 * cursor.
 */
#include "controls/ResourcePictures.h"

#include "controls/EventLabel.h"
#include "platform/Errors.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>

namespace {

QString resourcePath(const QString& name)
{
    const QString exact = QStringLiteral(":/res/") + name;
    if (QFile::exists(exact))
        return exact;
    // Resource paths are case sensitive, so a name in another letter case is found only by
    // comparing it with the listing.
    const QStringList entries = QDir(QStringLiteral(":/res")).entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral(":/res/") + e;
    return {};
}

} // namespace

QPixmap ResourcePicture(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name.toLower();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QString path = resourcePath(name);
    QPixmap pm;
    if (path.isEmpty() || !pm.load(path))
        throw AppError(QStringLiteral("Resource %1 not found").arg(name));
    cache.insert(key, pm);
    return pm;
}

void SetHandCursor()
{
    // Repeated mouse moves replace the top cursor, so the override stack does not grow with them.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::PointingHandCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
}

void ResetCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void AttachHoverPictures(EventLabel* picture, const QString& normalName, const QString& hoverName)
{
    // A missing normal picture throws here, while hoverName is first looked up when the mouse
    // arrives.
    picture->setPicture(ResourcePicture(normalName));
    const auto hover = [picture, hoverName] {
        picture->setPicture(ResourcePicture(hoverName));
        SetHandCursor();
    };
    QObject::connect(picture, &EventLabel::entered, picture, hover);
    QObject::connect(picture, &EventLabel::mouseMoved, picture, hover);
    QObject::connect(picture, &EventLabel::left, picture, [picture, normalName] {
        picture->setPicture(ResourcePicture(normalName));
        ResetCursor();
    });
}
