#include "core/formats/IniValue.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/Paths.h"

#include "core/platform/Errors.h"
#include "core/platform/Log.h"
#include "core/formats/IniFile.h"
#include "core/formats/Numbers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Day 0 of the floating-point date-time form a default may be given in.
const QDateTime& dateTimeEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return epoch;
}

QDateTime dateTimeFromVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(dateTimeEpoch().date(), v.toTime());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double days = v.toDouble();
        return dateTimeEpoch().addMSecs(qint64(days * 86400000.0));
    }
    default:
        return v.toDateTime();
    }
}

QDateTime parseDateTime(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

bool parseIniInteger(const QString& text, qint32* value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < t.size() && t[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        hex = true;
        i += 2;
    } else if (i < t.size() && (t[i] == u'x' || t[i] == u'X')) {
        hex = true;
        ++i;
    }
    if (i >= t.size())
        return false;
    quint64 acc = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return false;
        acc = acc * (hex ? 16 : 10) + quint64(digit);
        if (acc > 0xFFFFFFFFull)
            return false;
    }
    qint64 v = 0;
    if (hex) {
        v = qint64(qint32(quint32(acc))); // eight hex digits may spell a negative number
    } else {
        if (acc > (negative ? 2147483648ull : 2147483647ull))
            return false;
        v = qint64(acc);
    }
    if (negative)
        v = -v;
    if (v < -2147483648ll || v > 2147483647ll)
        return false;
    *value = qint32(v);
    return true;
}

QVariant readIniValue(const QString& fileName, const QString& section, const QString& key, IniValueType type,
                      const QVariant& def)
{
    // On this platform a path with ".." is read directly: no temporary copy is
    // needed and none is left behind.
    IniFile ini;
    if (!ini.load(fileName))
        qCDebug(lcTrace) << "ReadIniValue: cannot read" << fileName;
    const bool present = ini.hasKey(section, key);
    const QString text = present ? ini.read(section, key, QString()) : QString();

    switch (type) {
    case IniValueType::Integer: {
        qint32 v = 0;
        if (present && parseIniInteger(text, &v))
            return QVariant(int(v));
        return QVariant(def.toInt());
    }
    case IniValueType::Bool: {
        qint32 v = 0;
        if (present && parseIniInteger(text, &v))
            return QVariant(v != 0);
        return QVariant(def.toBool());
    }
    case IniValueType::Float: {
        double v = 0;
        if (present && parseNumber(text, &v))
            return QVariant(v);
        return QVariant(def.toDouble());
    }
    case IniValueType::String:
        return QVariant(present ? text : def.toString());
    case IniValueType::DateTime: {
        const QDateTime dt = present ? parseDateTime(text) : QDateTime();
        return QVariant(dt.isValid() ? dt : dateTimeFromVariant(def));
    }
    case IniValueType::Date: {
        const QDateTime dt = present ? parseDateTime(text) : QDateTime();
        return QVariant(dt.isValid() ? dt.date() : dateTimeFromVariant(def).date());
    }
    case IniValueType::Time: {
        QTime t = present ? QTime::fromString(text, Qt::ISODate) : QTime();
        if (!t.isValid() && present) {
            const QDateTime dt = parseDateTime(text);
            if (dt.isValid())
                t = dt.time();
        }
        return QVariant(t.isValid() ? t : dateTimeFromVariant(def).time());
    }
    }
    return QVariant();
}

platform::Result<void> writeIniValue(const QString& fileName, const QString& section, const QString& key,
                                     const QVariant& value, IniValueType type)
{
    const QString& path = fileName;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return platform::fail(QCoreApplication::translate("Errors", "无法为文件 %2 创建文件夹 %1。").arg(platform::displayPath(folder), platform::displayPath(fileName)));

    QString text;
    switch (type) {
    case IniValueType::Integer: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok)
            return platform::fail(notAnIntegerText(value.toString()));
        text = QString::number(v);
        break;
    }
    case IniValueType::Bool:
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case IniValueType::Float: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return platform::fail(QCoreApplication::translate("Errors", "“%1”不是有效的数值。").arg(value.toString()));
        text = formatNumber(v);
        break;
    }
    case IniValueType::String:
        text = value.toString();
        break;
    case IniValueType::DateTime:
        text = dateTimeFromVariant(value).toString(Qt::ISODate);
        break;
    case IniValueType::Date:
        text = dateTimeFromVariant(value).date().toString(Qt::ISODate);
        break;
    case IniValueType::Time:
        text = dateTimeFromVariant(value).time().toString(Qt::ISODate);
        break;
    default:
        return {};
    }

    clearFileAttributes(path, 1);
    IniFile ini;
    if (const platform::Result<void> loaded = ini.load(path); !loaded)
        return unableToWrite(fileName, loaded.error());
    ini.write(section, key, text);
    if (const platform::Result<void> saved = ini.save(path); !saved)
        return unableToWrite(fileName, saved.error());
    return {};
}
