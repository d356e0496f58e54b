#pragma once
#include "core/platform/Paths.h"
#include "core/platform/Result.h"

#include <QCoreApplication>
#include <QString>

// The failure texts shared by the readers and writers: a text in the user's
// language naming the file (as the system writes paths), then the system's own reason when there is one
// (such as "No space left on device").
inline QString unableToWriteText(const QString& file, const QString& reason = QString())
{
    return reason.isEmpty() ? QCoreApplication::translate("Errors", "无法写入文件 %1。").arg(platform::displayPath(file))
                            : QCoreApplication::translate("Errors", "无法写入文件 %1：%2").arg(platform::displayPath(file), reason);
}

inline QString unableToReadText(const QString& file, const QString& reason)
{
    return QCoreApplication::translate("Errors", "无法读取文件 %1：%2").arg(platform::displayPath(file), reason);
}

inline QString unableToRemoveText(const QString& file, const QString& reason)
{
    return QCoreApplication::translate("Errors", "无法删除 %1：%2").arg(platform::displayPath(file), reason);
}

// A file another program holds open without sharing it (a picture viewer, an
// editor, a virus scan): what to do about it, naming the file.
inline QString fileInUseText(const QString& file)
{
    return QCoreApplication::translate("Errors", "文件 %1 正被另一个程序占用，无法使用。请关闭占用它的程序，然后再试一次。")
        .arg(platform::displayPath(file));
}

inline QString tooLargeText(const QString& file)
{
    return QCoreApplication::translate("Errors", "文件 %1 太大。").arg(platform::displayPath(file));
}

inline QString cannotCreateFolderText(const QString& folder)
{
    return QCoreApplication::translate("Errors", "无法创建文件夹 %1。").arg(platform::displayPath(folder));
}

// A text that should hold a whole number and does not.
inline QString notAnIntegerText(const QString& text)
{
    return QCoreApplication::translate("Errors", "“%1”不是有效的整数。").arg(text);
}

// The failure of a write: unableToWriteText, or, when the writer said why,
// its own text (which names the file and the reason, such as a full disk).
inline platform::Failure unableToWrite(const QString& file, const QString& writerError = QString())
{
    return platform::fail(writerError.isEmpty() ? unableToWriteText(file) : writerError);
}
