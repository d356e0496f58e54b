// Boot benchmark (not a test): from a saved theme to its first settled boot
// screen in QEMU, beside the bare QEMU boot of the same disc image measured in
// the same rounds.
//
//   ours:  make the boot disc from Custom/MESSAGE and Custom/MENU.LST, start
//          QEMU, read the screen over QMP until the boot screen has settled;
//          the figure is the moment the settled screen was first seen.
//   floor: QEMU started on the same disc image, the screen read as often as
//          the boot check reads it (a screen dump holds the machine for a
//          moment, so both are read alike) until the boot loader first
//          switches to its graphics mode (the earliest moment any theme can
//          be seen).
//
// Target: ours <= 3 s. Usage: kestovan-bench-boot [--check]
// KESTOVAN_BENCH_RUNS sets the number of rounds (default 5).
#include "bench/BenchSupport.h"
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "core/platform/Paths.h"
#include "core/session/SavePipeline.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTargetMs = 3000;

// The sample kit, saved once by the real save without changes: Custom holds
// the theme archive and menu a user's save leaves there.
QString SavedKit(const QTemporaryDir& dir)
{
    const QString appData = dir.path() + QStringLiteral("/Kestovan/");
    QProcess p;
    p.start(QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE), {appData});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        bench::Fail(QStringLiteral("the sample kit could not be made: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    const QString modifyDir = appData + QStringLiteral("Modify");
    if (const platform::Result<void> prepared =
            PrepareWorkspaceFolders(appData, appData + QStringLiteral("Default"), modifyDir);
        !prepared)
        bench::Fail(prepared.error());
    QFile::copy(appData + QStringLiteral("Desk.tmp"), appData + QStringLiteral("DeskTop.jpg"));
    SaveRequest r;
    r.settings = SettingsForScreen(800, 600);
    if (const platform::Result<void> loaded = LoadThemeConfig(r.settings, modifyDir + QStringLiteral("/gfxboot.cfg"));
        !loaded)
        bench::Fail(loaded.error());
    static_cast<void>(ReadMenuValues(r.settings, appData + QStringLiteral("gfba"), appData + QStringLiteral("MENU.LST")));
    r.appDataPath = appData;
    r.modifyDir = modifyDir;
    r.entryText = QStringLiteral("1");
    r.timeoutText = QStringLiteral("5");
    SavePipeline save(r);
    const platform::Result<StepOutcome> result = save.RunAll();
    if (!result)
        bench::Fail(result.error());
    if (!result.value())
        bench::Fail(result->error());
    return appData;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool check = app.arguments().contains(QStringLiteral("--check"));
    const boot::BootTools tools = boot::FindBootTools();
    if (!tools.ok())
        bench::Fail(QStringLiteral("missing: ") + tools.missing.join(QStringLiteral(", ")));

    QTemporaryDir dir(platform::tempFolder() + QStringLiteral("/kestovan-bench-boot-XXXXXX"));
    const QString kit = SavedKit(dir);
    const platform::Result<boot::SavedTheme> theme = boot::FindSavedTheme(kit);
    if (!theme)
        bench::Fail(theme.error());
    const QString archive = theme->archivePath;
    platform::Result<boot::BootMenu> read = boot::ReadBootMenu(theme->menuPath);
    if (!read)
        bench::Fail(read.error());
    boot::BootMenu menu = std::move(*read);
    menu.timeoutSeconds = 0; // a still bar, so the screen settles

    std::vector<double> oursMs, discMs, floorMs;
    const int rounds = bench::Rounds(5);
    for (int i = 0; i <= rounds; ++i) { // round 0 warms caches and is not counted
        // ours
        const QString iso = dir.path() + QStringLiteral("/round.iso");
        QElapsedTimer t;
        t.start();
        if (const platform::Result<void> made = boot::MakeBootDisc(tools, archive, menu, iso); !made)
            bench::Fail(made.error());
        const double disc = double(t.nsecsElapsed()) / 1e6;
        {
            boot::BootMachine machine;
            const double startAt = double(t.nsecsElapsed()) / 1e6;
            if (const platform::Result<void> started = machine.start(tools, iso); !started)
                bench::Fail(started.error());
            const boot::BootMachine::Wait w = machine.waitForScreen(30000, {}, 800);
            if (!w.stable)
                bench::Fail(QStringLiteral("the boot screen did not settle: ") + w.error);
            if (i > 0) {
                discMs.push_back(disc);
                oursMs.push_back(startAt + double(w.firstShownMs));
            }
        }
        // floor: the same disc image, QEMU alone
        {
            boot::BootMachine machine;
            QElapsedTimer b;
            b.start();
            if (const platform::Result<void> started = machine.start(tools, iso); !started)
                bench::Fail(started.error());
            QImage frame;
            while (frame.width() < 800) {
                platform::Result<QImage> shot = machine.screen();
                if (!shot)
                    bench::Fail(shot.error());
                frame = std::move(*shot);
                if (b.elapsed() > 30000)
                    bench::Fail(QStringLiteral("the bare boot did not reach the graphics mode"));
                if (frame.width() < 800)
                    QThread::msleep(40); // as often as the boot check reads the screen
            }
            if (i > 0)
                floorMs.push_back(double(b.nsecsElapsed()) / 1e6);
        }
    }

    const double ours = bench::Median(oursMs);
    const double floor = bench::Median(floorMs);
    std::printf("Boot benchmark, median of %d rounds (QEMU %s, TCG, 2-core machine load as it is)\n", rounds,
                "headless");
    std::printf("  saved theme -> first settled boot screen : %7.0f ms (of which the boot disc %0.0f ms)\n", ours,
                bench::Median(discMs));
    std::printf("  bare QEMU boot of the same disc (floor)   : %7.0f ms to the boot loader's graphics mode\n", floor);
    std::printf("  ours / floor = %.2f; ours - floor = %.0f ms; target <= %.0f ms: %s\n", ours / floor, ours - floor,
                kTargetMs, ours <= kTargetMs ? "met" : "MISSED");
    return check && ours > kTargetMs ? 1 : 0;
}
