// The theme the Windows build saves, through the editing session under Wine,
// against the Linux build's save of the same edits (kestovan-save-edits, one
// source built for both systems): the members of the saved theme archive
// (back.jpg, gfxboot.cfg, 16x16.fnt) and the menu file byte for byte, and both
// saved themes booted in QEMU with GRUB4DOS to the same boot screen, pixel
// for pixel. The figures are printed.
#include "archives.h"
#include "kit.h"

#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "core/platform/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kWindowsBuild = QString::fromUtf8(KESTOVAN_WINDOWS_BUILD_DIR);

QString windowsDriver()
{
    return kWindowsBuild + QStringLiteral("/tests/kestovan-save-edits.exe");
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A background with detail everywhere, so any change of the encoding shows.
void writeBackground(const QString& path)
{
    QImage img(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 3 + y) & 0xFF, (y * 2) & 0xFF, ((x ^ y) * 5) & 0xFF));
    }
    QPainter p(&img);
    p.fillRect(QRect(100, 80, 200, 120), QColor(20, 160, 60));
    p.fillRect(QRect(500, 380, 180, 90), QColor(230, 230, 240));
    p.end();
    ASSERT_TRUE(img.save(path, "PNG"));
}

// The wine-run.sh runner with this test's own Wine prefix.
platform::Result<platform::ProgramOutcome> wine(const QString& prefix, const QStringList& args, quint32 limitMs)
{
    const QString sdk = kWindowsBuild + QStringLiteral("/sdk/kestovan-windows-sdk");
    qputenv("KESTOVAN_WINEPREFIX", QFile::encodeName(prefix));
    qputenv("KESTOVAN_WINE64", KESTOVAN_WINE64);
    qputenv("KESTOVAN_WINESERVER", KESTOVAN_WINESERVER);
    // A Chinese user's Windows, as every Wine test has it: code page 936 and
    // the profile (AppData, Temp) under a Chinese account name. Only the
    // runner's environment changes; this process keeps its own locale.
    qputenv("LANG", "zh_CN.UTF-8");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("USER", "张三");
    qputenv("LOGNAME", "张三");
    qputenv("KESTOVAN_WINE_DLL_DIRS",
            QFile::encodeName(sdk + QStringLiteral("/qt6-mingw/bin:") + sdk
                              + QStringLiteral("/prefix/bin:/usr/lib/gcc/x86_64-w64-mingw32/12-posix:"
                                               "/usr/x86_64-w64-mingw32/lib")));
    platform::ProgramRun run;
    run.program = QStringLiteral("bash");
    run.args = QStringList{QString::fromUtf8(KESTOVAN_SOURCE_DIR) + QStringLiteral("/tests/scripts/wine-run.sh")} + args;
    // The runner ends the program at its own limit; this one is the last
    // resort.
    run.timeoutMs = limitMs;
    return platform::runProgram(run);
}

QMap<QString, QByteArray> members(const QString& archive, const QString& folder)
{
    QDir().mkpath(folder);
    platform::ProgramRun run;
    run.program = QStringLiteral("cpio");
    run.args = {QStringLiteral("-i"), QStringLiteral("--no-absolute-filenames"), QStringLiteral("-H"),
                QStringLiteral("bin")};
    run.workFolder = folder;
    run.stdinFile = archive;
    run.timeoutMs = 60000;
    const auto r = platform::runProgram(run);
    EXPECT_TRUE(r && r->succeeded()) << (r ? r->err.toStdString() : r.error().toStdString());
    return folderFiles(folder);
}

struct Booted {
    QImage frame;
    qint64 shownMs = 0;
};

Booted boot(const QString& kit, const QString& work)
{
    Booted b;
    const platform::Result<boot::SavedTheme> saved = boot::findSavedTheme(kit);
    EXPECT_TRUE(saved) << saved.error().toStdString();
    if (!saved)
        return b;
    // The saved menu booted as the kit boots it, with GRUB4DOS; its countdown
    // is left out, so the screen settles and stays.
    const platform::Result<QString> grldr = boot::findGrldr(QString::fromUtf8(KESTOVAN_GRLDR_DEFAULT));
    EXPECT_TRUE(grldr) << grldr.error().toStdString();
    if (!grldr)
        return b;
    QFile menuFile(saved->menuPath);
    EXPECT_TRUE(menuFile.open(QIODevice::ReadOnly)) << saved->menuPath.toStdString();
    const QByteArray menu = menuFile.readAll();
    const boot::BootTools tools = boot::findBootTools();
    const QString iso = work + QStringLiteral("/boot.iso");
    const platform::Result<void> made =
        boot::makeGrub4dosDisc(tools, *grldr, saved->archivePath, boot::menuWithoutCountdown(menu), iso);
    EXPECT_TRUE(made) << made.error().toStdString();
    if (!made)
        return b;
    boot::BootMachine machine;
    const platform::Result<void> started = machine.start(tools, iso);
    EXPECT_TRUE(started) << started.error().toStdString();
    if (!started)
        return b;
    const boot::BootMachine::Wait w = machine.waitForScreen(60000);
    machine.stop();
    EXPECT_TRUE(w.stable) << w.error.toStdString();
    b.frame = w.frame;
    b.shownMs = w.firstShownMs;
    return b;
}

TEST(WindowsSave, BootsExactlyAsTheLinuxSaveOfTheSameEdits)
{
    if (!QFileInfo(windowsDriver()).isFile())
        GTEST_SKIP() << "the Windows build has not been made (scripts/windows): " << windowsDriver().toStdString();

    KitFolder env(false);
    const QString root = env.root();
    const QString linuxKit = root + QStringLiteral("/linux/Kestovan");
    const QString windowsKit = root + QStringLiteral("/windows/Kestovan");
    ASSERT_TRUE(copyTree(sampleKitTemplate(), linuxKit));
    ASSERT_TRUE(copyTree(sampleKitTemplate(), windowsKit));
    const QString background = root + QStringLiteral("/background.png");
    writeBackground(background);

    QElapsedTimer t;
    t.start();
    QByteArray out;
    ASSERT_EQ(toolSucceeds(QString::fromUtf8(KESTOVAN_SAVE_EDITS_EXE), {linuxKit, background}, QString(), &out), 0);
    say(QStringLiteral("Linux save: %1 ms").arg(t.restart()));

    const QString prefix = root + QStringLiteral("/wine-prefix");
    const auto prepared = wine(prefix, {QStringLiteral("--prepare")}, 300000);
    ASSERT_TRUE(prepared && prepared->succeeded()) << (prepared ? prepared->err.toStdString() : prepared.error().toStdString());
    say(QStringLiteral("Wine prefix: %1 ms").arg(t.restart()));
    const auto saved = wine(prefix,
                            {QStringLiteral("300"), windowsDriver(), QStringLiteral("Z:") + windowsKit,
                             QStringLiteral("Z:") + background},
                            330000);
    // Ends the prefix's wineserver whatever the save did; its own result
    // says nothing about the save.
    (void)wine(prefix, {QStringLiteral("--stop")}, 60000);
    ASSERT_TRUE(saved) << saved.error().toStdString();
    ASSERT_TRUE(saved->succeeded()) << "exit code " << saved->exitCode << ": " << saved->err.toStdString();
    say(QStringLiteral("Windows save under Wine: %1 ms").arg(t.restart()));

    // The saved archives, member for member, and the menu files.
    const QMap<QString, QByteArray> linuxMembers =
        members(linuxKit + QStringLiteral("/msg.ok"), root + QStringLiteral("/linux-members"));
    const QMap<QString, QByteArray> windowsMembers =
        members(windowsKit + QStringLiteral("/msg.ok"), root + QStringLiteral("/windows-members"));
    EXPECT_EQ(linuxMembers.keys(), windowsMembers.keys());
    for (const QString& name : {QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"), QStringLiteral("16x16.fnt")}) {
        ASSERT_TRUE(linuxMembers.contains(name)) << name.toStdString();
        EXPECT_EQ(linuxMembers.value(name), windowsMembers.value(name)) << name.toStdString() << " differs";
        say(QStringLiteral("%1: %2 bytes, %3").arg(name).arg(linuxMembers.value(name).size())
                .arg(linuxMembers.value(name) == windowsMembers.value(name) ? QStringLiteral("the same bytes")
                                                                            : QStringLiteral("DIFFERENT")));
    }
    EXPECT_EQ(readTestFile(linuxKit + QStringLiteral("/Custom/MENU.LST")),
              readTestFile(windowsKit + QStringLiteral("/Custom/MENU.LST")));

    // Both saved themes booted: the same settled boot screen.
    const QString linuxWork = root + QStringLiteral("/boot-linux");
    const QString windowsWork = root + QStringLiteral("/boot-windows");
    QDir().mkpath(linuxWork);
    QDir().mkpath(windowsWork);
    const Booted fromLinux = boot(linuxKit, linuxWork);
    const Booted fromWindows = boot(windowsKit, windowsWork);
    ASSERT_FALSE(fromLinux.frame.isNull());
    ASSERT_FALSE(fromWindows.frame.isNull());
    ASSERT_EQ(fromLinux.frame.size(), fromWindows.frame.size());
    qint64 differing = 0;
    for (int y = 0; y < fromLinux.frame.height(); ++y) {
        for (int x = 0; x < fromLinux.frame.width(); ++x)
            differing += fromLinux.frame.pixel(x, y) != fromWindows.frame.pixel(x, y);
    }
    say(QStringLiteral("boot screens %1x%2: %3 pixels differ; settled %4 ms (Linux save) and %5 ms (Windows save) "
                       "after QEMU started")
            .arg(fromLinux.frame.width())
            .arg(fromLinux.frame.height())
            .arg(differing)
            .arg(fromLinux.shownMs)
            .arg(fromWindows.shownMs));
    EXPECT_EQ(differing, 0);
    if (differing != 0) {
        fromLinux.frame.save(QDir::currentPath() + QStringLiteral("/windows_save_test-linux.png"));
        fromWindows.frame.save(QDir::currentPath() + QStringLiteral("/windows_save_test-windows.png"));
    }
}

} // namespace
