// The boot preview: F5 in the editor boots the last saved theme in QEMU and
// shows the live boot screen in a window of its own, passing keys on; a
// missing package is named instead. The window's layout does not change. It
// boots with the kit's own loader when the settings name one (or the kit's
// stick has one at its root), else with the GRUB4DOS the program ships; the
// caption says which. QEMU is started, asked and read on a thread of the
// preview's own, never on the window's. Closing the window or ending the
// editor ends QEMU through its handle (never a process that has its id
// since) and waits for the preview's thread, so nothing of it is left in the
// temporary folder.
#include "archives.h"
#include "controls.h"
#include "editor_helpers.h"

#include "gui/preview/BootPreview.h"
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "boot/BootRunner.h"
#include "gui/controls/Dialogs.h"
#include "core/formats/MenuFile.h"
#include "core/platform/Process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sys/mount.h>

namespace dlg = platform::dialogs;

namespace {

BootPreviewWindow* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<BootPreviewWindow*>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

// Waits until the preview shows a boot screen that stays the same for half
// a second and differs from before (when given); returns it.
QImage settledScreen(BootPreviewWindow* window, const QImage& before = {})
{
    auto* label = window->findChild<QLabel*>(QStringLiteral("lbl_BootScreen"));
    QImage last;
    QElapsedTimer since;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 30000) {
        QTest::qWait(100);
        const QImage now = label->pixmap().toImage();
        if (now.isNull() || now.width() < 800 || now == before) {
            last = QImage();
            continue;
        }
        if (now != last) {
            last = now;
            since.start();
        } else if (since.elapsed() > 500) {
            return now;
        }
    }
    return {};
}

// Every step the boot machines take while it lives (QEMU started, a QMP
// command, a screen dump), with the thread that took it.
class MachineSteps {
public:
    using Step = boot::BootMachine::Step;
    MachineSteps()
    {
        boot::BootMachine::setStepObserver([this](Step step) {
            std::lock_guard lock(m_lock);
            m_steps.push_back({step, QThread::currentThread()});
        });
    }
    ~MachineSteps() { boot::BootMachine::setStepObserver({}); }
    int count(Step step) const
    {
        std::lock_guard lock(m_lock);
        return int(std::count_if(m_steps.begin(), m_steps.end(), [&](const Taken& t) { return t.step == step; }));
    }
    // The steps taken on that thread.
    int on(const QThread* thread) const
    {
        std::lock_guard lock(m_lock);
        return int(std::count_if(m_steps.begin(), m_steps.end(), [&](const Taken& t) { return t.thread == thread; }));
    }

private:
    struct Taken {
        Step step;
        const QThread* thread;
    };
    mutable std::mutex m_lock;
    std::vector<Taken> m_steps;
};

// Waits until the preview shows a frame of the machine's screen.
bool showsAFrame(BootPreviewWindow* window)
{
    auto* label = window->findChild<QLabel*>(QStringLiteral("lbl_BootScreen"));
    QElapsedTimer t;
    t.start();
    while (label->pixmap().isNull() && t.elapsed() < 30000)
        QTest::qWait(50);
    return !label->pixmap().isNull();
}

// Waits until the preview shows the boot screen program's own screen (a
// picture, not the loader's plain text screen), then a moment more for the
// menu, which follows the background.
bool showsTheBootScreen(BootPreviewWindow* window)
{
    auto* label = window->findChild<QLabel*>(QStringLiteral("lbl_BootScreen"));
    auto drawn = [label] {
        const QImage img = label->pixmap().toImage();
        return img.width() >= 800 && img.pixel(400, 300) != img.pixel(10, 10);
    };
    QElapsedTimer t;
    t.start();
    while (!drawn() && t.elapsed() < 30000)
        QTest::qWait(100);
    if (!drawn())
        return false;
    QTest::qWait(1500);
    return true;
}

// What a boot preview leaves in a temporary folder: its boot disc's folder
// and the machine's screen dump folder.
QStringList previewLeftovers(const QString& tempFolder)
{
    return QDir(tempFolder).entryList({QStringLiteral("kestovan-preview-*"), QStringLiteral("kestovan-boot-*")},
                                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// True once no process has that id any more (ended and reaped).
bool reaped(qint64 pid)
{
    QElapsedTimer t;
    t.start();
    while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) && t.elapsed() < 30000)
        QTest::qWait(20);
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Starts a long-running program that gets the process id pid, as a program
// started after QEMU ended could: root sets the id the kernel hands out
// next. Null when this system does not let the test choose.
std::unique_ptr<QProcess> processWithId(qint64 pid)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!last.open(QIODevice::WriteOnly) || last.write(QByteArray::number(pid - 1)) < 0 || !last.flush())
            return nullptr;
        last.close();
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("sleep"), {QStringLiteral("300")});
        if (!p->waitForStarted())
            return nullptr;
        if (p->processId() == pid)
            return p;
        // Another program took the id first.
        p->kill();
        p->waitForFinished();
    }
    return nullptr;
}

// The boot of the kit's saved theme as the preview makes it, with the
// GRUB4DOS the program ships.
boot::BootPlan planFor(const QString& kitDir)
{
    boot::BootPlan plan;
    plan.tools = boot::findBootTools();
    plan.loader = boot::bundledLoader();
    const platform::Result<boot::SavedTheme> theme = boot::findSavedTheme(kitDir);
    if (!theme)
        return plan;
    plan.archivePath = theme->archivePath;
    if (const platform::Result<QByteArray> menu = readMenuFileBytes(theme->menuPath))
        plan.menuBytes = *menu;
    plan.workDir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestovan-preview-XXXXXX"));
    return plan;
}

// QEMU's process id once the preview's machine runs.
qint64 machinePid(BootPreviewWindow* window)
{
    QElapsedTimer t;
    t.start();
    while (window->machinePid() == 0 && t.elapsed() < 30000)
        QTest::qWait(20);
    return window->machinePid();
}

// Whether QEMU has ended, waiting for it as long as a hung run would take.
bool machineEnded(qint64 pid)
{
    QElapsedTimer t;
    t.start();
    while (platform::processRunning(pid) && t.elapsed() < 30000)
        QTest::qWait(20);
    return !platform::processRunning(pid);
}

} // namespace

TEST(BootPreview, F5ShowsTheSavedThemeBootingAndPassesKeysOn)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    MainWindow& f = fx.form();
    const QRect layout = f.geometry();

    // The disc is made, QEMU started, asked and read off the window's thread,
    // so the window never waits for the machine.
    MachineSteps steps;
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    BootPreviewWindow* window = openPreview();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(f.geometry(), layout);
    // Until the first frame the preview says it is starting.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lbl_BootScreen"))->text(), QStringLiteral("正在启动……"));
    const qint64 pid = machinePid(window);
    ASSERT_GT(pid, 0);
    // No loader of the kit's own: the GRUB4DOS the program ships (beside it),
    // and the caption says so.
    EXPECT_EQ(window->loader(), boot::bundledLoader());
    EXPECT_FALSE(window->loader().isEmpty());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("本程序自带的 GRUB4DOS")))
        << window->windowTitle().toStdString();

    // The kit's theme counts down, so its screen keeps changing until a key
    // stops the countdown: wait for the boot screen program's screen, then
    // Down settles it, and Up moves the selection back.
    ASSERT_TRUE(showsTheBootScreen(window));
    QTest::keyClick(window, Qt::Key_Down);
    const QImage down = settledScreen(window);
    ASSERT_FALSE(down.isNull());
    EXPECT_EQ(down.size(), QSize(800, 600));
    QTest::keyClick(window, Qt::Key_Up);
    const QImage up = settledScreen(window, down);
    ASSERT_FALSE(up.isNull());
    // The change lies in the menu, not in the picture's corners.
    EXPECT_EQ(up.copy(0, 0, 100, 100), down.copy(0, 0, 100, 100));

    window->close();
    EXPECT_TRUE(machineEnded(pid)) << "QEMU still runs after the window closed";
    // QEMU started, the keys and the screen dumps went through QMP, and none
    // of it on the window's thread.
    EXPECT_GE(steps.count(MachineSteps::Step::Start), 1);
    EXPECT_GE(steps.count(MachineSteps::Step::Command), 3) << "qmp_capabilities, the screen dumps and the two keys";
    EXPECT_GE(steps.count(MachineSteps::Step::ScreenDump), 2);
    EXPECT_EQ(steps.on(QApplication::instance()->thread()), 0) << "the window waited for the virtual machine";
}

TEST(BootPreview, ClosingAfterQemuEndedLeavesTheProgramThatHasItsIdAlone)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QTest::keyClick(&fx.form(), Qt::Key_F5);
    BootPreviewWindow* window = openPreview();
    ASSERT_NE(window, nullptr);
    const qint64 pid = machinePid(window);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(showsAFrame(window));

    // QEMU crashes (killed from outside); the preview notices and QEMU is
    // reaped, so its id is free. Another program then starts with that id.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(reaped(pid));
    std::unique_ptr<QProcess> stranger = processWithId(pid);
    if (!stranger)
        GTEST_SKIP() << "choosing the next process id needs root";

    // Closing the preview ends the machine it ran, which has ended: the other
    // program runs on.
    window->close();
    QTest::qWait(200);
    EXPECT_TRUE(platform::processRunning(pid)) << "closing the preview killed another program";
    EXPECT_EQ(stranger->state(), QProcess::Running);
    stranger->kill();
    stranger->waitForFinished();
}

// Five previews, four closed by hand and one still open when the editor
// ends (the process ends at once after that): nothing of them is left in
// the temporary folder, which the fixture makes fresh for the test.
TEST(BootPreview, NothingOfFivePreviewsIsLeftInTheTemporaryFolderWhenTheEditorEnds)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    const QString temp = fx.kit().tempPath();
    ASSERT_EQ(QDir::tempPath(), temp);
    for (int i = 0; i < 5; ++i) {
        // Back to the editor's window, as a person clicks it, then F5.
        fx.form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fx.form())) << i;
        QTest::keyClick(&fx.form(), Qt::Key_F5);
        BootPreviewWindow* window = openPreview();
        ASSERT_NE(window, nullptr) << i;
        ASSERT_GT(machinePid(window), 0) << i;
        // The disc is made and the screen read: its files are there now.
        ASSERT_TRUE(showsAFrame(window)) << i;
        EXPECT_EQ(previewLeftovers(temp).size(), 2) << previewLeftovers(temp).join(u' ').toStdString();
        if (i < 4)
            window->close();
    }
    // A save whose closing question is answered "Yes" returns to the main
    // interface: the editor ends there.
    dlg::queueMessageAnswer(dlg::Ok);
    dlg::queueMessageAnswer(dlg::Yes);
    fx.click(fx.centerOf(control<EventLabel>(fx.form(), "img_SaveSetting")));
    waitForSaveEnd(fx.form());
    ASSERT_EQ(fx.exitCode(), 0);
    EXPECT_TRUE(previewLeftovers(temp).isEmpty()) << previewLeftovers(temp).join(u' ').toStdString();
}

// kestovan-theme --boot-preview: the window closed, the call returns with
// the preview's files gone.
TEST(BootPreview, TheBootPreviewAloneLeavesNothingInTheTemporaryFolder)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    KitFolder kit;
    const QString temp = kit.tempPath();
    bool framed = false;
    QTimer closer;
    closer.setInterval(50);
    QElapsedTimer t;
    t.start();
    QObject::connect(&closer, &QTimer::timeout, [&] {
        BootPreviewWindow* window = openPreview();
        if (!window)
            return;
        const QLabel* screen = window->findChild<QLabel*>(QStringLiteral("lbl_BootScreen"));
        framed = !screen->pixmap().isNull() && previewLeftovers(temp).size() == 2;
        if (framed || t.elapsed() > 60000)
            window->close();
    });
    closer.start();
    EXPECT_EQ(runBootPreview(kit.dataPath()), 0);
    closer.stop();
    EXPECT_TRUE(framed) << "the preview never showed the machine's screen";
    EXPECT_TRUE(previewLeftovers(temp).isEmpty()) << previewLeftovers(temp).join(u' ').toStdString();
}

// QEMU's answers on QMP carry the id of their command: a command that gave
// up waiting leaves its answer behind, and the next command gets its own.
TEST(BootMachine, AnAnswerThatComesLateDoesNotAnswerTheNextCommand)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    KitFolder kit;
    const boot::BootPlan plan = planFor(kit.dataPath());
    ASSERT_TRUE(plan.workDir) << "the sample kit has no saved theme";
    const QString iso = plan.workDir->path() + QStringLiteral("/boot.iso");
    const platform::Result<void> disc = boot::makeGrub4dosDisc(plan.tools, plan.loader, plan.archivePath, plan.menuBytes, iso);
    ASSERT_TRUE(disc) << disc.error().toStdString();
    boot::BootMachine machine;
    const platform::Result<void> started = machine.start(plan.tools, iso);
    ASSERT_TRUE(started) << started.error().toStdString();

    // A screen dump that waits for nothing gives up before QEMU answers.
    const QString dump = plan.workDir->path() + QStringLiteral("/late.ppm");
    const platform::Result<QJsonObject> gaveUp =
        machine.command(QStringLiteral("screendump"), QJsonObject{{QStringLiteral("filename"), dump}}, 0);
    ASSERT_FALSE(gaveUp) << "QEMU answered at once";
    // The next commands get their own answers, not the screen dump's.
    const platform::Result<QJsonObject> status = machine.command(QStringLiteral("query-status"));
    ASSERT_TRUE(status) << status.error().toStdString();
    EXPECT_TRUE(status->contains(QStringLiteral("status"))) << QJsonDocument(*status).toJson().toStdString();
    const platform::Result<QJsonObject> version = machine.command(QStringLiteral("query-version"));
    ASSERT_TRUE(version) << version.error().toStdString();
    EXPECT_TRUE(version->contains(QStringLiteral("qemu"))) << QJsonDocument(*version).toJson().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dump)) << "the screen dump was made all the same";
    // An unknown command's error answers that command.
    EXPECT_FALSE(machine.command(QStringLiteral("no-such-command")));
    EXPECT_TRUE(machine.command(QStringLiteral("query-status")));
}

// The preview's runner: QEMU crashes at its first screen dump; the reason is
// told once, and no later poll tells another.
TEST(BootRunner, AFailedFirstPollTellsItsOwnReasonOnce)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    KitFolder kit;
    boot::BootPlan plan = planFor(kit.dataPath());
    ASSERT_TRUE(plan.workDir) << "the sample kit has no saved theme";
    auto machine = std::make_shared<boot::BootMachine>();
    std::atomic<bool> killed{false};
    boot::BootMachine::setStepObserver([&](boot::BootMachine::Step step) {
        if (step == boot::BootMachine::Step::ScreenDump && !killed.exchange(true))
            ::kill(pid_t(machine->pid()), SIGKILL);
    });
    QThread thread;
    auto* runner = new boot::BootRunner(std::move(plan), machine);
    runner->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, runner, &boot::BootRunner::run);
    QObject::connect(&thread, &QThread::finished, runner, &QObject::deleteLater);
    QSignalSpy failed(runner, &boot::BootRunner::failed);
    QSignalSpy frames(runner, &boot::BootRunner::frameShown);
    thread.start();
    EXPECT_TRUE(failed.wait(60000));
    // Ten turns of the runner's poll timer.
    QTest::qWait(1000);
    boot::BootMachine::setStepObserver({});
    machine->end();
    thread.quit();
    thread.wait();
    EXPECT_TRUE(killed);
    EXPECT_EQ(frames.size(), 0);
    ASSERT_EQ(failed.size(), 1);
    const QString why = failed.front().front().toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("虚拟机已停止：QMP"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("screendump"))) << why.toStdString();
}

TEST(BootPreview, F5BootsWithTheKitsOwnLoaderTheSettingsName)
{
    const platform::Result<QString> grldr = boot::findGrldr(QString::fromUtf8(KESTOVAN_GRLDR_DEFAULT));
    ASSERT_TRUE(grldr) << grldr.error().toStdString();
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    FormFixture fx;
    // The settings file as the editor reads it (Qt keeps the folder it found
    // first in a process); the key goes again when the test ends.
    struct BootLoaderSetting {
        explicit BootLoaderSetting(const QString& path) { settings().setValue(QStringLiteral("BootLoader"), path); }
        ~BootLoaderSetting() { settings().remove(QStringLiteral("BootLoader")); }
        static QSettings& settings()
        {
            static QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestovan"),
                               QStringLiteral("ThemeEditor"));
            return s;
        }
    } setting(*grldr);
    BootLoaderSetting::settings().sync();
    ASSERT_TRUE(fx.start());

    QTest::keyClick(&fx.form(), Qt::Key_F5);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    BootPreviewWindow* window = openPreview();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->loader(), *grldr);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("GRUB4DOS"))) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().contains(*grldr)) << window->windowTitle().toStdString();
    const qint64 pid = machinePid(window);
    ASSERT_GT(pid, 0);

    // GRUB4DOS shows the theme's boot screen and counts down; a key stops
    // the countdown and moves the selection.
    ASSERT_TRUE(showsTheBootScreen(window));
    QTest::keyClick(window, Qt::Key_Down);
    const QImage down = settledScreen(window);
    ASSERT_FALSE(down.isNull());
    EXPECT_EQ(down.size(), QSize(800, 600));
    QTest::keyClick(window, Qt::Key_Up);
    const QImage up = settledScreen(window, down);
    ASSERT_FALSE(up.isNull());
    EXPECT_EQ(up.copy(0, 0, 100, 100), down.copy(0, 0, 100, 100));

    window->close();
    EXPECT_TRUE(machineEnded(pid)) << "QEMU still runs after the window closed";
}

TEST(BootPreview, TheKitsLoaderIsTheOneTheSettingsNameElseTheStickRootsGrldr)
{
    QTemporaryDir dir;
    const QString named = dir.path() + QStringLiteral("/my-grldr");
    ASSERT_TRUE(writeTestFile(named, "loader"));
    // The kit folder lies on a file system without grldr at its root here.
    EXPECT_EQ(boot::findKitLoader(dir.path(), named), named);
    EXPECT_EQ(boot::findKitLoader(dir.path(), QString()), QString());
    EXPECT_EQ(boot::findKitLoader(dir.path(), dir.path() + QStringLiteral("/missing")), QString());
    EXPECT_EQ(boot::findKitLoader(dir.path(), dir.path()), QString()) << "a folder is no loader";
}

TEST(BootPreview, AStickWithGrldrAtItsRootGivesTheKitsLoader)
{
    // A stick: a file system of its own (a small tmpfs, which needs root to
    // mount) with GRLDR at its root and the kit in a folder below it.
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs as a stick needs root";
    const QString kit = dir.path() + QStringLiteral("/kits/Kestovan");
    const bool written = QDir().mkpath(kit) && writeTestFile(dir.path() + QStringLiteral("/GRLDR"), "loader");
    const QString found = boot::findKitLoader(kit, QString());
    const QString named = boot::findKitLoader(kit, dir.path() + QStringLiteral("/kits"));
    ::umount2(mountPoint.constData(), MNT_DETACH);
    ASSERT_TRUE(written);
    EXPECT_EQ(found, dir.path() + QStringLiteral("/GRLDR"));
    EXPECT_EQ(named, found) << "a setting that names no file leaves the stick's loader";
}

TEST(BootPreview, AMissingPackageIsNamed)
{
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    dlg::queueMessageAnswer(dlg::Ok);
    QTest::keyClick(&fx.form(), Qt::Key_F5);
    qputenv("PATH", path);
    const QList<dlg::Shown> shown = dlg::takeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("qemu-system-x86"))) << shown.front().text.toStdString();
    // The disc is made in-process: no disc-writing program is asked for.
    EXPECT_FALSE(shown.front().text.contains(QStringLiteral("xorriso"))) << shown.front().text.toStdString();
    EXPECT_EQ(openPreview(), nullptr);
}

TEST(BootPreview, KeysTheMachineKnows)
{
    struct Case {
        int key;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {Qt::Key_Up, "", "up"},       {Qt::Key_Down, "", "down"},  {Qt::Key_Return, "\r", "ret"},
        {Qt::Key_Enter, "\r", "ret"}, {Qt::Key_Escape, "", "esc"}, {Qt::Key_F1, "", "f1"},
        {Qt::Key_A, "A", "a"},        {Qt::Key_7, "7", "7"},       {Qt::Key_Eacute, "é", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BootPreviewWindow::keyName(c.key, QString::fromUtf8(c.text)), QString::fromLatin1(c.name)) << c.name;
}

// The preview opens wholly on the screen that shows the editor, within what
// that screen leaves free, centred on the editor where that fits: two
// screens side by side (tests/fixtures/offscreen/two-screens.json), the
// editor in the middle, low and in corners of either.
TEST(BootPreview, OpensWhollyOnTheScreenThatShowsTheEditor)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the test runs on the two offscreen screens of its configuration";
    const QRect left = screens.at(0)->availableGeometry();
    const QRect right = screens.at(1)->availableGeometry();
    ASSERT_EQ(left, QRect(0, 0, 1280, 1024));
    ASSERT_EQ(right, QRect(1280, 0, 1024, 768));

    // The editor (946x640) is larger than the preview: centred on an editor
    // that lies wholly on its screen, the preview fits; one dragged partly
    // off its screen needs the preview moved back onto it.
    struct Case {
        const char* what;
        int screen;          // the screen under the editor's centre
        QPoint editorCorner; // the top left corner of the editor's frame, from the screen's
    };
    const Case cases[] = {
        {"the editor in the middle of the first screen", 0, {160, 190}},
        {"the editor in the first screen's lower right corner", 0, {330, 380}},
        {"the editor half below the first screen's lower edge", 0, {160, 700}},
        {"the editor half off the first screen's lower left corner", 0, {-450, 700}},
        {"the editor on the second screen", 1, {40, 60}},
        {"the editor half off the second screen's right edge", 1, {500, 60}},
        {"the editor half off the second screen's lower right corner", 1, {500, 440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormFixture fx;
        ASSERT_TRUE(fx.start());
        MainWindow& f = fx.form();
        const QRect area = screens.at(c.screen)->availableGeometry();
        f.move(area.topLeft() + c.editorCorner);
        QTest::qWait(50);
        ASSERT_EQ(f.frameGeometry().topLeft(), area.topLeft() + c.editorCorner);
        ASSERT_EQ(QGuiApplication::screenAt(f.frameGeometry().center()), screens.at(c.screen));

        QTest::keyClick(&f, Qt::Key_F5);
        EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
        BootPreviewWindow* window = openPreview();
        ASSERT_NE(window, nullptr);
        QTest::qWait(50);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << "the preview's frame " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height() << " leaves the screen "
                                          << area.x() << "," << area.y() << " " << area.width() << "x"
                                          << area.height();
        EXPECT_GE(frame.width(), 800);
        EXPECT_GE(frame.height(), 600);
        // Where it fits, the preview is centred on the editor.
        QRect centred(QPoint(0, 0), frame.size());
        centred.moveCenter(f.frameGeometry().center());
        if (area.contains(centred)) {
            EXPECT_EQ(frame.center(), f.frameGeometry().center());
        }
        const qint64 pid = machinePid(window);
        window->close();
        if (pid > 0) {
            EXPECT_TRUE(machineEnded(pid)) << "QEMU still runs after the window closed";
        }
    }
}

// The preview disc holds the theme and the menu, not the files the entries
// start: the window's status line says from the start that starting an
// entry (Return, or the countdown's end) shows the loader's "Error 15", and
// still says so once Return has started one.
TEST(BootPreview, TheStatusLineSaysWhyAStartedEntryShowsError15)
{
    if (!boot::findBootTools().canBootLoader())
        GTEST_SKIP() << "QEMU is not installed";
    FormFixture fx;
    ASSERT_TRUE(fx.start());
    QTest::keyClick(&fx.form(), Qt::Key_F5);
    EXPECT_TRUE(dlg::takeShownMessages().isEmpty());
    BootPreviewWindow* window = openPreview();
    ASSERT_NE(window, nullptr);
    auto* status = window->findChild<QLabel*>(QStringLiteral("lbl_BootStatus"));
    ASSERT_NE(status, nullptr);
    auto saysWhy = [status] {
        const QString text = status->text();
        return text.contains(QStringLiteral("Error 15: File not found")) && text.contains(QStringLiteral("只有主题和菜单"))
               && text.contains(QStringLiteral("并非主题有误"));
    };
    EXPECT_TRUE(saysWhy()) << status->text().toStdString();
    // The whole line shows: it wraps within the window's width.
    EXPECT_LE(status->sizeHint().width(), window->width());

    const qint64 pid = machinePid(window);
    ASSERT_GT(pid, 0);
    auto* label = window->findChild<QLabel*>(QStringLiteral("lbl_BootScreen"));
    ASSERT_TRUE(showsTheBootScreen(window));
    const QImage menu = label->pixmap().toImage();
    QTest::keyClick(window, Qt::Key_Return);
    // The boot screen goes as the entry starts (the loader's text screen
    // comes); the line still says why.
    QElapsedTimer t;
    t.start();
    while (label->pixmap().toImage().size() == menu.size() && t.elapsed() < 120000)
        QTest::qWait(100);
    EXPECT_NE(label->pixmap().toImage().size(), menu.size()) << "the entry did not start";
    EXPECT_TRUE(saysWhy()) << status->text().toStdString();

    window->close();
    EXPECT_TRUE(machineEnded(pid)) << "QEMU still runs after the window closed";
}
