#include "core/session/SevenZip.h"

#include "core/platform/Log.h"
#include "core/platform/Process.h"
#include "core/formats/CpioArchive.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr quint32 kSevenZipTimeoutMs = 5 * 60 * 1000;
// Limits of a catalogue (Config.ini and item pictures): the listing read from
// 7zz, the number of items and the bytes they unpack to. A listing cut at
// its limit could hide an item from the checks, so it is refused as a whole.
constexpr qint64 kMaxListingBytes = 16 << 20;
constexpr int kMaxItems = 10000;
constexpr qint64 kMaxUnpackedBytes = 512ll * 1024 * 1024;

// 7-Zip's own complaint from its standard error, without the password prompt
// and blank lines.
QString sevenZipMessage(const platform::ProgramOutcome& r)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(r.err).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QStringLiteral("Enter password")))
            continue;
        lines << t;
    }
    QString text = lines.join(QLatin1Char(' '));
    if (text.isEmpty())
        text = QStringLiteral("7zz ended with exit code %1").arg(r.exitCode);
    // "Wrong password?" is 7-Zip saying it cannot tell a wrong password from
    // damaged data.
    if (text.contains(QStringLiteral("Wrong password?"), Qt::CaseInsensitive))
        return QStringLiteral("wrong password or damaged archive (7-Zip: %1)").arg(text);
    return text;
}

QString runFailure(const platform::Result<platform::ProgramOutcome>& r)
{
    if (!r)
        return r.error();
    if (r->timedOut)
        return QStringLiteral("7zz did not finish in time and was stopped");
    return sevenZipMessage(*r);
}

// Why one listed item is refused, or empty when it is a plain file or folder
// with a relative name inside the destination.
QString itemProblem(const QMap<QString, QString>& item)
{
    const QString path = item.value(QStringLiteral("Path"));
    const QString shown = QLatin1Char('"') + path + QLatin1Char('"');
    if (path.isEmpty())
        return QStringLiteral("an item has no name");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch())
        return QStringLiteral("item %1 has an absolute name").arg(shown);
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString& part : path.split(separators)) {
        if (part == QStringLiteral(".."))
            return QStringLiteral("item %1 has a \"..\" part in its name").arg(shown);
    }
    for (const char* key : {"Symbolic Link", "Hard Link", "Link"}) {
        if (!item.value(QLatin1String(key)).isEmpty())
            return QStringLiteral("item %1 is a link").arg(shown);
    }
    if (item.value(QStringLiteral("Anti")) == QStringLiteral("+"))
        return QStringLiteral("item %1 is a deletion mark").arg(shown);
    static const QRegularExpression unixMode(QStringLiteral("^[-a-zA-Z][-rwxsStT]{9}$"));
    const QStringList tokens = item.value(QStringLiteral("Attributes")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (unixMode.match(token).hasMatch()) {
            const QChar type = token.at(0);
            if (type != QLatin1Char('-') && type != QLatin1Char('d'))
                return type == QLatin1Char('l') ? QStringLiteral("item %1 is a link").arg(shown)
                                                : QStringLiteral("item %1 is not a plain file or folder").arg(shown);
            const QChar u = token.at(3);
            const QChar g = token.at(6);
            if (u == QLatin1Char('s') || u == QLatin1Char('S') || g == QLatin1Char('s') || g == QLatin1Char('S'))
                return QStringLiteral("item %1 has the set-user or set-group bit").arg(shown);
        } else if (token.contains(QLatin1Char('L'))) {
            // Windows reparse point: a link or a junction.
            return QStringLiteral("item %1 is a link").arg(shown);
        }
    }
    return {};
}

// Reads the item blocks of a "7zz l -slt" listing (they follow the line
// "----------"; each is a run of "Key = Value" lines).
QList<QMap<QString, QString>> parseListing(const QByteArray& out)
{
    QList<QMap<QString, QString>> items;
    bool inItems = false;
    QMap<QString, QString> current;
    auto flush = [&] {
        if (!current.isEmpty())
            items << current;
        current.clear();
    };
    for (QString line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inItems) {
            inItems = line == QStringLiteral("----------");
            continue;
        }
        if (line.isEmpty()) {
            flush();
            continue;
        }
        const int eq = line.indexOf(QStringLiteral(" = "));
        QString key;
        QString value;
        if (eq >= 0) {
            key = line.left(eq);
            value = line.mid(eq + 3);
        } else if (line.endsWith(QStringLiteral(" ="))) {
            key = line.left(line.size() - 2);
        } else {
            continue;
        }
        if (key == QStringLiteral("Path"))
            flush();
        current.insert(key, value);
    }
    flush();
    return items;
}

} // namespace

bool IsSevenZipArchive(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(6);
    static const char signature[] = {'7', 'z', char(0xBC), char(0xAF), char(0x27), char(0x1C)};
    return head.size() == 6 && head == QByteArray(signature, 6);
}

platform::Result<void> ExtractArchive(const QString& archive, const QString& destFolder, const QString& password)
{
    if (!IsSevenZipArchive(archive))
        return platform::fail(QString());
    const QString sevenZip = platform::FindProgram(QStringLiteral("7zz"));
    if (sevenZip.isEmpty())
        return platform::fail(QStringLiteral("the program 7zz is not installed (Debian package 7zip)"));
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        return platform::fail(QStringLiteral("the archive password must not contain a line break"));
    // 7zz asks for the password on its standard input when it needs it; the
    // input is closed after one line, so it can never wait for more.
    const QByteArray answer = password.toUtf8() + '\n';

    platform::ProgramRun run;
    run.program = sevenZip;
    run.args = {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-t7z"), QStringLiteral("--"), archive};
    run.stdinData = answer;
    run.timeoutMs = kSevenZipTimeoutMs;
    run.maxOutput = kMaxListingBytes;
    const platform::Result<platform::ProgramOutcome> listing = platform::RunProgram(run);
    if (!listing || !listing->succeeded())
        return platform::fail(runFailure(listing));
    if (listing->out.size() >= kMaxListingBytes)
        return platform::fail(QStringLiteral("%1: the archive lists too many items, nothing was unpacked").arg(archive));
    const QList<QMap<QString, QString>> items = parseListing(listing->out);
    if (items.size() > kMaxItems)
        return platform::fail(QStringLiteral("%1: the archive holds more than %2 items, nothing was unpacked")
                                .arg(archive)
                                .arg(kMaxItems));
    qint64 unpacked = 0;
    for (const auto& item : items) {
        const QString problem = itemProblem(item);
        if (!problem.isEmpty())
            return platform::fail(QStringLiteral("%1: %2, nothing was unpacked").arg(archive, problem));
        bool sized = false;
        const qint64 size = item.value(QStringLiteral("Size")).toLongLong(&sized);
        if (sized && size > 0)
            unpacked += qMin(size, kMaxUnpackedBytes + 1);
        if (unpacked > kMaxUnpackedBytes)
            return platform::fail(QStringLiteral("%1: the archive unpacks to more than %2 MiB, nothing was unpacked")
                                    .arg(archive)
                                    .arg(kMaxUnpackedBytes / (1024 * 1024)));
    }

    if (!QDir().mkpath(destFolder))
        return platform::fail(QStringLiteral("the folder %1 cannot be created").arg(destFolder));
    run.args = {QStringLiteral("x"), QStringLiteral("-t7z"), QStringLiteral("-snl-"), QStringLiteral("-snh-"),
                QStringLiteral("-y"), QStringLiteral("-o") + destFolder, QStringLiteral("--"), archive};
    run.maxOutput = 1 << 20;
    const platform::Result<platform::ProgramOutcome> extraction = platform::RunProgram(run);
    if (!extraction || !extraction->succeeded())
        return platform::fail(runFailure(extraction));
    if (const platform::Result<void> tree = CheckExtractedTree(destFolder); !tree)
        return platform::fail(QStringLiteral("%1: %2").arg(archive, tree.error()));
    qCDebug(lcTrace) << "unpacked" << items.size() << "items of" << archive;
    return {};
}
