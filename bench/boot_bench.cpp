// Boot benchmark (not a test): from a saved theme to its first settled boot
// screen in QEMU, per boot-check menu, beside the bare QEMU boot of the same
// disc image measured in the same rounds.
//
//   ours:  make the boot disc from Custom/MESSAGE and the menu, start QEMU,
//          read the screen over QMP until the boot screen has settled; the
//          figure is the moment the settled screen was first seen. With the
//          kit's own loader (GRUB4DOS: the menu as menu.lst without its
//          timeout line, the archive where its gfxmenu line points) for the
//          saved MENU.LST and each menu the boot check boots; with isolinux
//          and gfxboot.c32 for the saved menu, the second host.
//   floor: QEMU started on the same disc image, the screen read as often as
//          the boot check reads it (a screen dump holds the machine for a
//          moment, so both are read alike) until the boot loader first
//          switches to its graphics mode (the earliest moment any theme can
//          be seen).
//
//   event loop: F5's window (the real preview window on the saved kit) from
//          its start until it has shown the boot screen for two seconds, a
//          timer asking for a tick every 10 ms; the figure is the largest
//          gap between two ticks. The window only shows what the machine's
//          thread sends, so a long gap means it waited for the machine.
//
// Target: ours <= 3 s in every row; the event loop's largest gap <= 100 ms.
// Usage: kestovan-bench-boot [--check]
// KESTOVAN_BENCH_RUNS sets the number of rounds (default 5).
#include "bench/BenchSupport.h"
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "boot/BootRunner.h"
#include "boot/CheckMenus.h"
#include "core/pictures/Pictures.h"
#include "core/platform/Paths.h"
#include "core/session/SavePipeline.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/Workspace.h"
#include "gui/preview/BootPreview.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTargetMs = 3000;
constexpr double kGapTargetMs = 100;

// The sample kit in folder, saved once by the real save after edit changed
// the request as the window's edit would: Custom holds the theme archive
// and menu a user's save leaves there.
QString savedKit(const QString& folder, const std::function<void(SaveRequest&, const QString& appData)>& edit = {})
{
    const QString appData = folder + QStringLiteral("/Kestovan/");
    QProcess p;
    p.start(QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE), {appData});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        bench::fail(QStringLiteral("the sample kit could not be made: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    const QString modifyDir = appData + QStringLiteral("Modify");
    if (const platform::Result<void> prepared =
            prepareWorkspaceFolders(appData, appData + QStringLiteral("Default"), modifyDir);
        !prepared)
        bench::fail(prepared.error());
    QFile::copy(appData + QStringLiteral("Desk.tmp"), appData + QStringLiteral("DeskTop.jpg"));
    SaveRequest r;
    r.settings = settingsForScreen(800, 600);
    if (const platform::Result<void> loaded = loadThemeConfig(r.settings, modifyDir + QStringLiteral("/gfxboot.cfg"));
        !loaded)
        bench::fail(loaded.error());
    static_cast<void>(readMenuValues(r.settings, appData + QStringLiteral("gfba"), appData + QStringLiteral("MENU.LST")));
    r.appDataPath = appData;
    r.modifyDir = modifyDir;
    r.entryText = QStringLiteral("1");
    r.timeoutText = QStringLiteral("5");
    if (edit)
        edit(r, appData);
    SavePipeline save(r);
    const platform::Result<StepOutcome> result = save.runAll();
    if (!result)
        bench::fail(result.error());
    if (!result.value())
        bench::fail(result->error());
    return appData;
}

// A background picture of the given size: a gradient, as the boot check's
// 1024x768 case has it.
QString background(const QString& file, int width, int height)
{
    QImage pic(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pic.setPixel(x, y, qRgb(20 + 100 * x / width, 40 + 20 * y / height, 90 - 50 * (x + y) / (width + height)));
    if (const platform::Result<void> saved = saveJpegFile(pic, file, 100); !saved)
        bench::fail(saved.error());
    return file;
}

// The edits of the boot check's window cases, made on the save's request.
struct Edit {
    const char* name;
    std::function<void(SaveRequest&, const QString& appData)> edit;
};

QList<Edit> windowEdits()
{
    return {
        {"MenuPlacedColouredAndSized",
         [](SaveRequest& r, const QString&) {
             r.settings.menuX = 140;
             r.settings.menuY = 180;
             r.settings.menuFontSize = 16;
             r.settings.menuTextColor = QStringLiteral("0x28D6FF");
         }},
        {"BarDragged",
         [](SaveRequest& r, const QString&) {
             r.settings.timeoutBarX = 300;
             r.settings.timeoutBarY = 560;
         }},
        {"Background1024x768",
         [](SaveRequest& r, const QString& appData) {
             r.settings.customWidth = 1024;
             r.settings.customHeight = 768;
             r.tempBackgroundNew = background(appData + QStringLiteral("wide.jpg"), 1024, 768);
         }},
        {"NewTitlePainted",
         [](SaveRequest& r, const QString& appData) {
             // Another 800x600 background in place of the titled one.
             r.tempBackgroundNew = background(appData + QStringLiteral("titled.jpg"), 800, 600);
         }},
    };
}

// A disc image to boot: how it is made.
struct Row {
    QString name;
    std::function<platform::Result<void>(const QString& iso)> make;
};

// The first settled boot screen, ms since the disc was begun.
double settledMs(const boot::BootTools& tools, const Row& row, const QString& iso)
{
    QElapsedTimer t;
    t.start();
    if (const platform::Result<void> made = row.make(iso); !made)
        bench::fail(made.error());
    boot::BootMachine machine;
    const double startAt = bench::ms(t);
    if (const platform::Result<void> started = machine.start(tools, iso); !started)
        bench::fail(started.error());
    const boot::BootMachine::Wait w = machine.waitForScreen(30000, {}, 800);
    if (!w.stable)
        bench::fail(row.name + QStringLiteral(": the boot screen did not settle: ") + w.error);
    return startAt + double(w.firstShownMs);
}

// The bare boot of a disc image to the boot loader's graphics mode, ms.
double bareMs(const boot::BootTools& tools, const QString& iso)
{
    boot::BootMachine machine;
    QElapsedTimer b;
    b.start();
    if (const platform::Result<void> started = machine.start(tools, iso); !started)
        bench::fail(started.error());
    QImage frame;
    while (frame.width() < 800) {
        platform::Result<QImage> shot = machine.screen();
        if (!shot)
            bench::fail(shot.error());
        frame = std::move(*shot);
        if (b.elapsed() > 30000)
            bench::fail(QStringLiteral("the bare boot did not reach the graphics mode"));
        if (frame.width() < 800)
            QThread::msleep(40); // as often as the boot check reads the screen
    }
    return bench::ms(b);
}

// The settled boot screen of a disc image.
QImage settledFrame(const boot::BootTools& tools, const QString& iso)
{
    boot::BootMachine machine;
    if (const platform::Result<void> started = machine.start(tools, iso); !started)
        bench::fail(started.error());
    const boot::BootMachine::Wait w = machine.waitForScreen(30000, {}, 800);
    if (!w.stable)
        bench::fail(QStringLiteral("the boot screen did not settle: ") + w.error);
    return w.frame;
}

// F5 as the preview window runs it: the runner on a thread of its own makes
// the disc, starts QEMU and sends frames; ms from its start to the first
// frame that is the settled boot screen.
double measurePreviewMs(const boot::BootPlan& plan, const QImage& settled)
{
    auto machine = std::make_shared<boot::BootMachine>();
    QThread thread;
    auto* runner = new boot::BootRunner(plan, machine);
    runner->moveToThread(&thread);
    QEventLoop loop;
    double ms = -1;
    QElapsedTimer t;
    QObject::connect(&thread, &QThread::started, runner, &boot::BootRunner::run);
    // The runner (and its timer) ends on its own thread, as in the window.
    QObject::connect(&thread, &QThread::finished, runner, &QObject::deleteLater);
    QObject::connect(runner, &boot::BootRunner::frameShown, &loop, [&](const QImage& frame) {
        if (ms < 0 && frame == settled) {
            ms = bench::ms(t);
            loop.quit();
        }
    });
    QObject::connect(runner, &boot::BootRunner::failed, &loop, [](const QString& why) { bench::fail(why); });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    t.start();
    thread.start();
    loop.exec();
    machine->end();
    thread.quit();
    thread.wait();
    if (ms < 0)
        bench::fail(QStringLiteral("the preview never showed the settled boot screen"));
    return ms;
}

// The largest gap, ms, between two turns of the event loop while F5's window
// boots the saved theme of the kit and shows it for two seconds.
double largestGapMs(const QString& kit)
{
    BootPreviewWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    if (const platform::Result<void> started = window.start(kit); !started)
        bench::fail(started.error());
    window.show();
    const auto* screen = window.findChild<QLabel*>(QStringLiteral("lbl_BootScreen"));
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(10);
    ticks.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    QElapsedTimer total;
    QElapsedTimer shown;
    qint64 largest = 0;
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        largest = std::max(largest, sinceTick.restart());
        if (!shown.isValid() && screen->pixmap().width() >= 800)
            shown.start();
        if ((shown.isValid() && shown.elapsed() >= 2000) || total.elapsed() > 30000)
            loop.quit();
    });
    total.start();
    sinceTick.start();
    ticks.start();
    loop.exec();
    ticks.stop();
    window.close();
    if (!shown.isValid())
        bench::fail(QStringLiteral("the preview window never showed the boot screen"));
    return double(largest);
}

} // namespace

int main(int argc, char** argv)
{
    // The preview window needs a display; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool check = app.arguments().contains(QStringLiteral("--check"));
    const boot::BootTools tools = boot::findBootTools();
    if (!tools.ok())
        bench::fail(QStringLiteral("missing: ") + tools.missing.join(QStringLiteral(", ")));

    QTemporaryDir dir(platform::tempFolder() + QStringLiteral("/kestovan-bench-boot-XXXXXX"));
    const QString kit = savedKit(dir.path());
    const platform::Result<boot::SavedTheme> theme = boot::findSavedTheme(kit);
    if (!theme)
        bench::fail(theme.error());
    const QString archive = theme->archivePath;
    const platform::Result<QByteArray> savedMenu = readMenuFileBytes(theme->menuPath);
    if (!savedMenu)
        bench::fail(savedMenu.error());
    const platform::Result<QString> grldr = boot::findGrldr(QString::fromUtf8(KESTOVAN_GRLDR_DEFAULT));
    if (!grldr)
        bench::fail(grldr.error());

    std::vector<Row> rows;
    for (const boot::CheckMenu& m : boot::checkMenus()) {
        const QByteArray menu = boot::menuWithoutCountdown(m.make ? m.make(*savedMenu) : *savedMenu);
        rows.push_back({QStringLiteral("GRUB4DOS, ") + QString::fromLatin1(m.name), [&, menu](const QString& iso) {
                            return boot::makeGrub4dosDisc(tools, *grldr, archive, menu, iso);
                        }});
    }
    // The window's edits, each saved into a sample kit of its own.
    for (const Edit& e : windowEdits()) {
        const QString edited = savedKit(dir.path() + QLatin1Char('/') + QString::fromLatin1(e.name), e.edit);
        const platform::Result<boot::SavedTheme> saved = boot::findSavedTheme(edited);
        if (!saved)
            bench::fail(saved.error());
        const platform::Result<QByteArray> editedMenu = readMenuFileBytes(saved->menuPath);
        if (!editedMenu)
            bench::fail(editedMenu.error());
        const QByteArray still = boot::menuWithoutCountdown(*editedMenu);
        const QString editedArchive = saved->archivePath;
        rows.push_back({QStringLiteral("GRUB4DOS, ") + QString::fromLatin1(e.name), [&, still, editedArchive](const QString& iso) {
                            return boot::makeGrub4dosDisc(tools, *grldr, editedArchive, still, iso);
                        }});
    }
    platform::Result<boot::BootMenu> read = boot::readBootMenu(theme->menuPath);
    if (!read)
        bench::fail(read.error());
    boot::BootMenu menu = std::move(*read);
    menu.timeoutSeconds = 0; // a still bar, so the screen settles
    rows.push_back({QStringLiteral("isolinux, SampleKit"),
                    [&](const QString& iso) { return boot::makeBootDisc(tools, archive, menu, iso); }});

    const int rounds = bench::rounds(5);
    std::printf("Boot benchmark, median of %d rounds (QEMU headless, TCG, 2-core machine load as it is)\n", rounds);
    std::printf("  %-44s %9s %9s %7s %9s\n", "host, menu", "ours ms", "floor ms", "ratio", "target");
    bool met = true;
    for (const Row& row : rows) {
        const QString iso = dir.path() + QStringLiteral("/round.iso");
        const QString bare = dir.path() + QStringLiteral("/bare.iso");
        if (const platform::Result<void> made = row.make(bare); !made)
            bench::fail(made.error());
        const auto [oursMs, floorMs] = bench::pairedRounds(
            rounds, [&](int) { return settledMs(tools, row, iso); }, [&](int) { return bareMs(tools, bare); });
        const double ours = bench::median(oursMs);
        const double floor = bench::median(floorMs);
        met = met && ours <= kTargetMs;
        std::printf("  %-44s %9.0f %9.0f %7.2f %9s\n", row.name.toUtf8().constData(), ours, floor, ours / floor,
                    ours <= kTargetMs ? "met" : "MISSED");
    }
    std::printf("  ours: saved theme -> first settled boot screen (the boot disc included); floor: bare QEMU boot of\n"
                "  the same disc to the boot loader's graphics mode; target ours <= %.0f ms.\n",
                kTargetMs);

    // F5: the preview's own path (its thread, the disc, QEMU, a screen dump
    // every 100 ms) to the settled boot screen of the saved theme.
    {
        boot::BootPlan plan;
        plan.tools = tools;
        plan.loader = *grldr;
        plan.archivePath = archive;
        plan.menuBytes = boot::menuWithoutCountdown(*savedMenu);
        plan.workDir = std::make_shared<QTemporaryDir>(dir.path() + QStringLiteral("/preview-XXXXXX"));
        const QString bare = dir.path() + QStringLiteral("/bare.iso");
        if (const platform::Result<void> made =
                boot::makeGrub4dosDisc(tools, *grldr, archive, plan.menuBytes, bare);
            !made)
            bench::fail(made.error());
        const QImage settled = settledFrame(tools, bare);
        const auto [previewMs, floorMs] = bench::pairedRounds(
            rounds, [&](int) { return measurePreviewMs(plan, settled); }, [&](int) { return bareMs(tools, bare); });
        const double ours = bench::median(previewMs);
        const double floor = bench::median(floorMs);
        std::printf("  %-44s %9.0f %9.0f %7.2f %9s\n", "F5 preview, GRUB4DOS, SampleKit", ours, floor, ours / floor,
                    ours <= kTargetMs ? "met" : "MISSED");
        met = met && ours <= kTargetMs;
        std::printf("  F5 preview: the preview's runner started -> the settled boot screen shown (disc, QEMU and\n"
                    "  a screen dump every 100 ms on its own thread); floor as above.\n");
    }

    // F5's window keeps its event loop turning while the machine boots.
    {
        std::vector<double> gaps;
        for (int i = 0; i < rounds; ++i)
            gaps.push_back(largestGapMs(kit));
        const double gap = bench::median(gaps);
        const double worst = *std::max_element(gaps.begin(), gaps.end());
        met = met && gap <= kGapTargetMs;
        std::printf("  %-44s %9.0f %9s %7s %9s\n", "F5 window, largest event-loop gap", gap, "-", "-",
                    gap <= kGapTargetMs ? "met" : "MISSED");
        std::printf("  F5 window: the largest gap between two 10 ms ticks of the window's event loop while the\n"
                    "  preview boots and shows the boot screen (median of rounds, worst %.0f ms); target <= %.0f ms.\n",
                    worst, kGapTargetMs);
    }
    return check && !met ? 1 : 0;
}
