// Saves on a full file system and with read-only files. The kit's data folder
// lies on a small tmpfs (made by the test, which needs root for the mount),
// nearly filled before the save; the save must fail with a clear message and
// leave every file either as it was or as a completed save makes it, and a
// save after space was freed must work. Read-only gfxboot.cfg, MENU.LST and
// Custom (permission bits, and for root immutable files) either behave as a
// save normally does or stop the save with a message naming the file.
#include "controls.h"
#include "gui/window/MainWindow.h"
#include "gui/window/FontChooser.h"
#include "gui/controls/EventLabel.h"
#include "form_fixture.h"
#include "gui/controls/Dialogs.h"
#include "tests/support/archives.h"
#include "tests/support/reliability.h"
#include "core/formats/ThemeConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dlg = platform::dialogs;

namespace {

// Files the save replaces, relative to the data folder, and the archives
// among them (compared by what they unpack to: their bytes hold times).
const QStringList kTracked{QStringLiteral("MENU.LST"),           QStringLiteral("MYSET"),
                           QStringLiteral("msg.ok"),             QStringLiteral("DeskTop.jpg"),
                           QStringLiteral("Modify/gfxboot.cfg"), QStringLiteral("Modify/back.jpg"),
                           QStringLiteral("Modify/16x16.fnt"),   QStringLiteral("Custom/MESSAGE"),
                           QStringLiteral("Custom/MENU.LST"),    QStringLiteral("Custom/Desk.jpg"),
                           QStringLiteral("Custom/MYSET")};
const QStringList kArchives{QStringLiteral("msg.ok"), QStringLiteral("Custom/MESSAGE")};

using Files = QMap<QString, QByteArray>; // absent files are left out

Files readFiles(const QString& data)
{
    Files f;
    for (const QString& n : kTracked) {
        if (QFileInfo(data + n).isFile())
            f.insert(n, readTestFile(data + n));
    }
    return f;
}

bool runTool(const QString& program, const QStringList& args)
{
    return toolSucceeds(program, args) == 0;
}

// The kit's data folder moved onto a tmpfs of the given size for the life of
// this object.
class SmallDisk final {
public:
    SmallDisk(const QString& dataFolder, const QString& aside, qint64 bytes)
        : m_folder(dataFolder)
    {
        if (!copyTree(dataFolder, aside))
            return;
        QDir(dataFolder).removeRecursively();
        QDir().mkpath(dataFolder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(dataFolder).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
        if (!copyTree(aside, dataFolder))
            m_error = QStringLiteral("the kit could not be copied onto the tmpfs");
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool ok() const { return m_mounted && m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Fills the file system so that about `left` bytes stay free.
    bool fill(qint64 left)
    {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0)
            return false;
        const qint64 avail = qint64(st.f_bavail) * qint64(st.f_frsize);
        const qint64 size = avail - left;
        if (size <= 0)
            return true;
        // Close-on-exec: the editor runs programs on worker threads (the preview
        // font), and a child started while this is open would keep the space.
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::posix_fallocate(fd, 0, size) == 0;
        ::close(fd);
        return ok;
    }
    void unfill() { QFile::remove(fillerPath()); }
    qint64 freeBytes() const
    {
        struct statvfs st {};
        ::statvfs(QFile::encodeName(m_folder).constData(), &st);
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/filler.bin"); }
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

class FullDiskTest : public ::testing::Test {
protected:
    // The edits of every save here: menu font 13 points (so the boot font is
    // rebuilt), timeout 7, second entry.
    static void edit(FormFixture& fx)
    {
        const ThemeSettings& s = fx.form().settings();
        quint32 bgr = 0xFFFFFF;
        colorFromHexString(s.menuTextColor, &bgr);
        FontChoice choice;
        choice.family = s.menuFont;
        choice.pointSize = 13;
        choice.color = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        dlg::queueFont(choice);
        ASSERT_TRUE(fx.form().fonts()->chooseMenuFont());
        control<QLineEdit>(fx.form(), "edt_timeout")->setText(QStringLiteral("7"));
        control<QLineEdit>(fx.form(), "edt_defaultItem")->setText(QStringLiteral("2"));
    }

    // Clicks the save button as a person would; returns the messages shown.
    static QList<dlg::Shown> save(FormFixture& fx)
    {
        dlg::takeShownMessages();
        dlg::queueMessageAnswer(dlg::Ok);
        dlg::queueMessageAnswer(dlg::No);
        QTest::mouseClick(control<EventLabel>(fx.form(), "img_SaveSetting"), Qt::LeftButton);
        waitForSaveEnd(fx.form());
        return dlg::takeShownMessages();
    }

    static bool completed(const QList<dlg::Shown>& shown)
    {
        return !shown.isEmpty() && shown.back().text.startsWith(QStringLiteral("保存操作完成"));
    }

    static QString errorsOf(const QList<dlg::Shown>& shown)
    {
        QStringList out;
        for (const dlg::Shown& m : shown) {
            if (m.icon == dlg::Icon::Error)
                out << m.text;
        }
        return out.join(QStringLiteral("\n---\n"));
    }

    // Every tracked file is as before the save or as a completed save makes it.
    void expectOldOrNew(const QString& data, const Files& before, const Files& after, const QString& scratch)
    {
        for (const QString& n : kTracked) {
            SCOPED_TRACE(qPrintable(n));
            const bool exists = QFileInfo(data + n).isFile();
            const QByteArray now = exists ? readTestFile(data + n) : QByteArray("<absent>");
            if (now == before.value(n, "<absent>") || now == after.value(n, "<absent>"))
                continue;
            if (kArchives.contains(n) && exists && after.contains(n)) {
                QMap<QString, QByteArray> members, expected;
                EXPECT_EQ(cpioMembers(data + n, scratch, &members), QString());
                EXPECT_EQ(cpioMembers(m_referenceData + n, scratch, &expected), QString());
                EXPECT_TRUE(members == expected) << "neither the old nor a complete new archive";
                continue;
            }
            ADD_FAILURE() << "neither the old nor the new file (" << now.size() << " bytes)";
        }
        // Only the save's own names: no partial file left beside them.
        for (const QString& dir : {QString(), QStringLiteral("Custom/")}) {
            for (const QString& f : QDir(data + dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (f.startsWith(QLatin1Char('.')))
                    ADD_FAILURE() << "a temporary file was left behind: " << qPrintable(dir + f);
            }
        }
    }

    QString m_referenceData;
};

TEST_F(FullDiskTest, SaveOnAFullDiskFailsClearlyAndKeepsEveryFileWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting the small tmpfs that holds the kit (mount -t tmpfs -o size=...) needs root";

    // A completed save on the same kind of disk: the new state.
    FormFixture reference;
    SmallDisk refDisk(reference.kit().dataPath(), reference.kit().root() + QStringLiteral("/aside"), 32 << 20);
    ASSERT_TRUE(refDisk.ok()) << qPrintable(refDisk.error());
    ASSERT_TRUE(reference.start());
    const Files before = readFiles(reference.kit().dataPath());
    edit(reference);
    const qint64 freeBefore = refDisk.freeBytes();
    const QList<dlg::Shown> refShown = save(reference);
    ASSERT_TRUE(completed(refShown)) << qPrintable(errorsOf(refShown));
    const Files after = readFiles(reference.kit().dataPath());
    const qint64 used = freeBefore - refDisk.freeBytes();
    m_referenceData = reference.kit().dataPath();
    std::printf("a completed save takes %lld KiB more space\n", qlonglong(used / 1024));

    // The same save with less and less room left.
    const qint64 kib = 1024;
    int failed = 0;
    for (const qint64 left : {qint64(0), 16 * kib, 128 * kib, 320 * kib, 480 * kib, 640 * kib, 1024 * kib, 1536 * kib}) {
        SCOPED_TRACE(QStringLiteral("%1 KiB left").arg(left / kib).toStdString());
        FormFixture fx;
        SmallDisk disk(fx.kit().dataPath(), fx.kit().root() + QStringLiteral("/aside"), 32 << 20);
        ASSERT_TRUE(disk.ok()) << qPrintable(disk.error());
        ASSERT_TRUE(fx.start());
        const QString data = fx.kit().dataPath();
        ASSERT_EQ(readFiles(data), before);
        edit(fx);
        ASSERT_TRUE(disk.fill(left));
        const QList<dlg::Shown> shown = save(fx);
        const QString errors = errorsOf(shown);
        std::printf("  %5lld KiB left: %s\n", qlonglong(left / kib),
                    completed(shown) ? "saved" : qPrintable(QStringLiteral("refused: ") + errors.left(160)));
        if (!completed(shown)) {
            ++failed;
            // A clear message: the failed step with the program's own words,
            // or the file that could not be written.
            EXPECT_FALSE(errors.isEmpty()) << "the save neither completed nor said why";
            EXPECT_TRUE(errors.contains(QStringLiteral("No space left on device"))
                        || errors.contains(QStringLiteral("无法写入文件 ") + data))
                << qPrintable(errors);
        }
        disk.unfill();
        expectOldOrNew(data, before, after, fx.kit().root() + QStringLiteral("/scratch"));

        // With room again, the same window saves.
        const QList<dlg::Shown> again = save(fx);
        EXPECT_TRUE(completed(again)) << qPrintable(errorsOf(again));
        expectOldOrNew(data, after, after, fx.kit().root() + QStringLiteral("/scratch"));
    }
    EXPECT_GE(failed, 4) << "too few of the fill levels made the save fail";
}

// Read-only by permission bits: the INI writer gives gfxboot.cfg its write
// permission back; files are replaced through their folder; for an ordinary
// user a Custom folder that cannot be written stops the save with its name.
// Root is not held back by permission bits, so there the save completes.
TEST_F(FullDiskTest, ReadOnlyPermissionsBehaveAsASaveOrGiveAClearMessage)
{
    FormFixture reference;
    ASSERT_TRUE(reference.start());
    edit(reference);
    ASSERT_TRUE(completed(save(reference)));
    const Files after = readFiles(reference.kit().dataPath());
    m_referenceData = reference.kit().dataPath();

    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString data = fx.kit().dataPath();
    QDir().mkpath(data + QStringLiteral("Custom"));
    ASSERT_TRUE(writeTestFile(data + QStringLiteral("Custom/MYSET"), readTestFile(data + QStringLiteral("MYSET"))));
    const Files before = readFiles(data);
    for (const char* f : {"Modify/gfxboot.cfg", "MENU.LST", "Custom/MYSET"})
        ASSERT_EQ(::chmod(QFile::encodeName(data + QString::fromLatin1(f)).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + QStringLiteral("Custom")).constData(), 0555), 0);
    edit(fx);
    const QList<dlg::Shown> shown = save(fx);
    ::chmod(QFile::encodeName(data + QStringLiteral("Custom")).constData(), 0755);
    const QString errors = errorsOf(shown);
    // gfxboot.cfg got its write permission back as the INI writer does it.
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("Modify/gfxboot.cfg")).permissions() & QFile::WriteOwner);
    if (::geteuid() == 0) {
        EXPECT_TRUE(completed(shown)) << qPrintable(errors);
        EXPECT_EQ(readFiles(data).value(QStringLiteral("MENU.LST")), after.value(QStringLiteral("MENU.LST")));
    } else {
        EXPECT_FALSE(completed(shown));
        EXPECT_TRUE(errors.contains(data + QStringLiteral("Custom/"))) << qPrintable(errors);
    }
    expectOldOrNew(data, before, after, fx.kit().root() + QStringLiteral("/scratch"));
}

// Read-only for everyone, root included: immutable files (chattr +i). The
// save stops at the step that writes the file, with a message naming it;
// every file stays old or new.
TEST_F(FullDiskTest, ImmutableFilesStopTheSaveWithTheirName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files immutable (chattr +i) needs root";
    FormFixture reference;
    ASSERT_TRUE(reference.start());
    edit(reference);
    ASSERT_TRUE(completed(save(reference)));
    const Files after = readFiles(reference.kit().dataPath());
    m_referenceData = reference.kit().dataPath();

    struct Case {
        const char* what;
        QString locked;   // relative to the data folder
        QString expected; // in the message
    };
    const QList<Case> cases{
        {"gfxboot.cfg", QStringLiteral("Modify/gfxboot.cfg"), QStringLiteral("无法写入文件")},
        {"MENU.LST", QStringLiteral("MENU.LST"), QStringLiteral("无法写入文件")},
        {"the Custom folder", QStringLiteral("Custom"), QStringLiteral("Custom/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        const QString data = fx.kit().dataPath();
        QDir().mkpath(data + QStringLiteral("Custom"));
        const Files before = readFiles(data);
        const QString locked = data + c.locked;
        if (!runTool(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}))
            GTEST_SKIP() << "this file system has no immutable files (chattr +i failed)";
        edit(fx);
        const QList<dlg::Shown> shown = save(fx);
        runTool(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});
        const QString errors = errorsOf(shown);
        EXPECT_FALSE(completed(shown));
        EXPECT_TRUE(errors.contains(c.expected)) << qPrintable(errors);
        EXPECT_TRUE(errors.contains(c.locked == QStringLiteral("Custom") ? QStringLiteral("Custom") : locked))
            << qPrintable(errors);
        expectOldOrNew(data, before, after, fx.kit().root() + QStringLiteral("/scratch"));
        // Unlocked, the same window saves.
        EXPECT_TRUE(completed(save(fx)));
    }
}

} // namespace
