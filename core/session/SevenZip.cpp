/*
 * Unpacks a 7-Zip archive by running the external 7zz program twice, first to list it and then to
 * extract it. The listing is parsed into one key/value map per item, and one refused item or a
 * total over the limits ends the call before the destination folder is made. The second run writes
 * the files, and the resulting tree is then checked on disk. Both runs share one ProgramRun, so
 * the password line and timeout set for the listing also serve the extraction.
 */
#include "core/session/SevenZip.h"
#include "core/platform/Paths.h"

#include "core/platform/Log.h"
#include "core/platform/Process.h"
#include "core/formats/CpioArchive.h"
#include "core/formats/MemberNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Applies to the listing and the extraction separately, so one call can take up to twice this
// long.
constexpr quint32 kSevenZipTimeoutMs = 5 * 60 * 1000;
// Limits of a catalogue (Config.ini and item pictures): the listing read from
// 7zz, the number of items and the bytes they unpack to. A listing cut at
// its limit could hide an item from the checks, so it is refused as a whole.
constexpr qint64 kMaxListingBytes = 16 << 20;
constexpr int kMaxItems = 10000;
// Compared with the sum of the sizes the listing states, before anything is unpacked.
constexpr qint64 kMaxUnpackedBytes = 512ll * 1024 * 1024;

// 7-Zip's own complaint from its standard error, without the password prompt
// and blank lines.
QString sevenZipMessage(const platform::ProgramOutcome& r)
{
    // The lines that remain are joined with spaces into one text, which is then searched for known
    // phrases. The first phrase that matches decides the message, so the order of the tests
    // matters.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(r.err).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QStringLiteral("Enter password")))
            continue;
        lines << t;
    }
    const QString text = lines.join(QLatin1Char(' '));
    // With nothing left on standard error, the exit code is the one fact there is to show.
    if (text.isEmpty())
        return QCoreApplication::translate("SevenZip", "7zz 以退出码 %1 结束").arg(r.exitCode);
    qCDebug(lcTrace) << "7-Zip:" << text;
    // 7-Zip's own words, where they are recognised, in the user's language;
    // its whole text goes to the trace. "Wrong password?" is 7-Zip saying it
    // cannot tell a wrong password from damaged data.
    auto has = [&text](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // Has to come before the CRC and data tests: a text such as "Data Error in encrypted file.
    // Wrong password?" contains both phrases, and the damaged-data message alone would hide that
    // the password may be wrong.
    if (has("Wrong password"))
        return QCoreApplication::translate("SevenZip", "密码错误或压缩包已损坏");
    if (has("Can not open the file as archive") || has("Cannot open the file as archive") || has("Is not archive"))
        return QCoreApplication::translate("SevenZip", "文件不是 7z 压缩包，或已损坏");
    if (has("Unexpected end of archive") || has("Unexpected end of data"))
        return QCoreApplication::translate("SevenZip", "压缩包不完整（提前结束）");
    if (has("Headers Error"))
        return QCoreApplication::translate("SevenZip", "压缩包的目录已损坏");
    if (has("CRC Failed"))
        return QCoreApplication::translate("SevenZip", "数据校验失败（CRC 错误），压缩包已损坏");
    if (has("Data Error"))
        return QCoreApplication::translate("SevenZip", "压缩包的数据已损坏");
    if (has("Unsupported Method"))
        return QCoreApplication::translate("SevenZip", "压缩包使用了不支持的压缩方法");
    if (has("No space left on device") || has("not enough space"))
        return QCoreApplication::translate("SevenZip", "磁盘空间不足");
    if (has("No such file or directory") || has("cannot find"))
        return QCoreApplication::translate("SevenZip", "找不到压缩包");
    if (has("Permission denied") || has("Access is denied"))
        return QCoreApplication::translate("SevenZip", "没有读写权限");
    // Words 7-Zip has that are not known here stay as it wrote them.
    return QCoreApplication::translate("SevenZip", "7-Zip 报告：%1").arg(text);
}

// Meant for a run that gave no outcome or did not succeed. The tests go from the outside in: r is
// dereferenced only once it is known to hold an outcome, and a timeout is reported before standard
// error, which may be cut short in a stopped run.
QString runFailure(const platform::Result<platform::ProgramOutcome>& r)
{
    if (!r)
        return r.error();
    if (r->timedOut)
        return QCoreApplication::translate("SevenZip", "7zz 没有按时结束，已被停止");
    return sevenZipMessage(*r);
}

// Why one listed item is refused, or empty when it is a plain file or folder
// with a relative name inside the destination.
QString itemProblem(const QMap<QString, QString>& item)
{
    const QString path = item.value(QStringLiteral("Path"));
    const QString shown = QLatin1Char('"') + path + QLatin1Char('"');
    if (path.isEmpty())
        return QCoreApplication::translate("SevenZip", "有一项没有名字");
    // A drive letter counts even without a separator after it: "C:x" is relative to the current
    // folder of drive C, not to the destination.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch())
        return QCoreApplication::translate("SevenZip", "%1 是绝对路径").arg(shown);
    // Both separators split the name on every platform, so "a\..\b" is refused just as "a/../b"
    // is.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString& part : path.split(separators)) {
        // Compares the whole part, so a name like "..a" passes here and is left to the Windows
        // name rule below.
        if (part == QStringLiteral(".."))
            return QCoreApplication::translate("SevenZip", "%1 的名字里有“..”").arg(shown);
    }
    for (const QString& part : path.split(separators)) {
        if (const QString problem = windowsNamePartProblem(part); !problem.isEmpty())
            return QCoreApplication::translate("SevenZip", "%1 的%2").arg(shown, problem);
    }
    // A key may be present with an empty value for an ordinary item, so the value is tested and
    // not the presence of the key.
    for (const char* key : {"Symbolic Link", "Hard Link", "Link"}) {
        if (!item.value(QLatin1String(key)).isEmpty())
            return QCoreApplication::translate("SevenZip", "%1 是链接").arg(shown);
    }
    // An anti-item tells 7-Zip to delete a file at the destination instead of writing one.
    if (item.value(QStringLiteral("Anti")) == QStringLiteral("+"))
        return QCoreApplication::translate("SevenZip", "%1 是删除标记").arg(shown);
    // Ten characters: the type, then three each for user, group and others. Attributes can hold
    // other tokens beside the mode, so they are split at spaces and each token is tested alone.
    static const QRegularExpression unixMode(QStringLiteral("^[-a-zA-Z][-rwxsStT]{9}$"));
    const QStringList tokens = item.value(QStringLiteral("Attributes")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (unixMode.match(token).hasMatch()) {
            const QChar type = token.at(0);
            if (type != QLatin1Char('-') && type != QLatin1Char('d'))
                return type == QLatin1Char('l') ? QCoreApplication::translate("SevenZip", "%1 是链接").arg(shown)
                                                : QCoreApplication::translate("SevenZip", "%1 不是普通文件或文件夹").arg(shown);
            // Positions 3 and 6 are the execute places of user and group. In "-rwsr-xr-x" position
            // 3 is "s", so the item is refused; a capital "S" is the same bit without execute
            // permission.
            const QChar u = token.at(3);
            const QChar g = token.at(6);
            if (u == QLatin1Char('s') || u == QLatin1Char('S') || g == QLatin1Char('s') || g == QLatin1Char('S'))
                return QCoreApplication::translate("SevenZip", "%1 带有 set-user 或 set-group 位").arg(shown);
        } else if (token.contains(QLatin1Char('L'))) {
            // Windows reparse point: a link or a junction.
            return QCoreApplication::translate("SevenZip", "%1 是链接").arg(shown);
        }
    }
    return {};
}

// Reads the item blocks of a "7zz l -slt" listing (they follow the line
// "----------"; each is a run of "Key = Value" lines).
QList<QMap<QString, QString>> parseListing(const QByteArray& out)
{
    // A small state machine: lines before the separator are skipped, then keys gather in current
    // until a blank line, a new Path or the end of the text closes the item. A key repeated within
    // one item keeps its last value.
    QList<QMap<QString, QString>> items;
    bool inItems = false;
    QMap<QString, QString> current;
    // An empty block adds nothing, so several blank lines in a row, or a blank line followed by
    // Path, do not create empty items.
    auto flush = [&] {
        if (!current.isEmpty())
            items << current;
        current.clear();
    };
    for (QString line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The part above the separator describes the archive itself and has a Path line too;
        // reading it would add the archive as an item.
        if (!inItems) {
            inItems = line == QStringLiteral("----------");
            continue;
        }
        if (line.isEmpty()) {
            flush();
            continue;
        }
        // Splits at the first " = ", so "Path = a = b" gives the key "Path" and the value "a = b".
        const int eq = line.indexOf(QStringLiteral(" = "));
        QString key;
        QString value;
        if (eq >= 0) {
            key = line.left(eq);
            value = line.mid(eq + 3);
        } else if (line.endsWith(QStringLiteral(" ="))) {
            // "Size =" loses its last two characters and becomes the key "Size" with an empty
            // value.
            key = line.left(line.size() - 2);
        } else {
            continue;
        }
        // Path opens an item, so a new one starts here even when no blank line came before it.
        if (key == QStringLiteral("Path"))
            flush();
        current.insert(key, value);
    }
    // The last item need not be followed by a blank line.
    flush();
    return items;
}

} // namespace

bool isSevenZipArchive(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Reads fewer than six bytes from a shorter file, which the size test then rejects.
    const QByteArray head = f.read(6);
    // Has no terminating zero, so the length is passed along with it when the byte array is built.
    static const char signature[] = {'7', 'z', char(0xBC), char(0xAF), char(0x27), char(0x1C)};
    return head.size() == 6 && head == QByteArray(signature, 6);
}

platform::Result<void> extractArchive(const QString& archive, const QString& destFolder, const QString& password)
{
    if (!isSevenZipArchive(archive))
        return platform::fail(QString());
    const QString sevenZip = platform::findProgram(QStringLiteral("7zz"));
    if (sevenZip.isEmpty())
        return platform::fail(QCoreApplication::translate("SevenZip", "没有安装程序 7zz（Debian 软件包 7zip）"));
    // The password is sent as one line, so a line break inside it would end the answer early and
    // leave the rest as further input.
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        return platform::fail(QCoreApplication::translate("SevenZip", "压缩包密码里不能有换行"));
    // 7zz asks for the password on its standard input when it needs it; the
    // input is closed after one line, so it can never wait for more.
    const QByteArray answer = password.toUtf8() + '\n';

    platform::ProgramRun run;
    run.program = sevenZip;
    // -slt asks for the "Key = Value" form that parseListing reads, -t7z keeps 7zz from trying
    // other formats, and "--" ends the switches, so an archive name beginning with "-" is not
    // taken for one.
    run.args = {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-t7z"), QStringLiteral("--"), archive};
    run.stdinData = answer;
    run.timeoutMs = kSevenZipTimeoutMs;
    run.maxOutput = kMaxListingBytes;
    const platform::Result<platform::ProgramOutcome> listing = platform::runProgram(run);
    if (!listing || !listing->succeeded())
        return platform::fail(runFailure(listing));
    // A listing of exactly the limit may have been cut there, so equality is refused as well.
    if (listing->out.size() >= kMaxListingBytes)
        return platform::fail(QCoreApplication::translate("SevenZip", "%1：压缩包列出的项太多，什么也没有解开").arg(platform::displayPath(archive)));
    const QList<QMap<QString, QString>> items = parseListing(listing->out);
    if (items.size() > kMaxItems)
        return platform::fail(QCoreApplication::translate("SevenZip", "%1：压缩包超过 %2 项，什么也没有解开")
                                .arg(platform::displayPath(archive))
                                .arg(kMaxItems));
    qint64 unpacked = 0;
    for (const auto& item : items) {
        const QString problem = itemProblem(item);
        if (!problem.isEmpty())
            return platform::fail(QCoreApplication::translate("SevenZip", "%1：%2，什么也没有解开").arg(platform::displayPath(archive), problem));
        bool sized = false;
        const qint64 size = item.value(QStringLiteral("Size")).toLongLong(&sized);
        // Clamping each size keeps the sum from overflowing, whatever size the listing states.
        // Before an addition the sum is at most 536870912 and the addend at most 536870913, so it
        // never passes 1073741825. Items without a readable size, such as folders, add nothing.
        if (sized && size > 0)
            unpacked += qMin(size, kMaxUnpackedBytes + 1);
        if (unpacked > kMaxUnpackedBytes)
            return platform::fail(QCoreApplication::translate("SevenZip", "%1：压缩包解开后超过 %2 MiB，什么也没有解开")
                                    .arg(platform::displayPath(archive))
                                    .arg(kMaxUnpackedBytes / (1024 * 1024)));
    }

    if (!QDir().mkpath(destFolder))
        return platform::fail(QCoreApplication::translate("SevenZip", "无法创建文件夹 %1").arg(platform::displayPath(destFolder)));
    // -snl- and -snh- switch off the handling of symbolic and hard links, and -y answers questions
    // so that the run does not stop for one. The folder is joined to -o because 7-Zip takes it
    // without a space between.
    run.args = {QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-snl-"), QStringLiteral("-snh-"),
                QStringLiteral("-y"), QStringLiteral("-o") + destFolder, QStringLiteral("--"), archive};
    // The output of the extraction is not parsed, so a smaller limit than the listing's is enough.
    run.maxOutput = 1 << 20;
    const platform::Result<platform::ProgramOutcome> extraction = platform::runProgram(run);
    if (!extraction || !extraction->succeeded())
        return platform::fail(runFailure(extraction));
    // Looks at what is really on disk, since the earlier checks saw only what the listing said. A
    // failure here leaves the unpacked files in destFolder, so clearing them is up to the caller.
    if (const platform::Result<void> tree = checkExtractedTree(destFolder); !tree)
        return platform::fail(QCoreApplication::translate("SevenZip", "%1：%2").arg(platform::displayPath(archive), tree.error()));
    qCDebug(lcTrace) << "unpacked" << items.size() << "items of" << archive;
    return {};
}
