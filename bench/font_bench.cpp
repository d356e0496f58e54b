// Preview font benchmarks:
//  1. a save right after a menu font change when the preview has already
//     built that font (the save takes it) against the same save building the
//     font itself, side by side in the same rounds; target <= 0.5x;
//  2. the preview font ready after a font choice (the request on the
//     window's thread to the finished signal, the build on a worker thread)
//     against the reference font tool gfxboot-font on the same inputs;
//     target <= 1.2x.
// Every figure is the median of several rounds (KESTOVAN_BENCH_RUNS, 5).
#include "tests/support/reference_tools.h"
#include "bench/BenchKit.h"
#include "bench/BenchSupport.h"
#include "core/session/PreviewFont.h"
#include "core/session/FontFile.h"
#include "core/session/SavePipeline.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using bench::Kit;
using bench::makeKit;

// The program with its arguments in its folder, standard output to
// /dev/null, through a fixed /bin/sh script started with posix_spawn and
// waited for; nothing else.
bool bareShell(const platform::ProgramRun& run)
{
    QList<QByteArray> store{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\" >/dev/null", QFile::encodeName(run.workFolder),
                            QFile::encodeName(run.program)};
    for (const QString& a : run.args)
        store << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The save right after choosing a 16-point menu font (the kit loads 12).
SaveRequest fontChangingSave(const Kit& kit, const QString& previewFonts)
{
    SaveRequest r;
    r.settings = kit.settings;
    r.settings.menuFontSize = 16;
    r.appDataPath = kit.appData;
    r.modifyDir = kit.modifyDir;
    r.tempBackgroundNew = kit.dir.path() + QStringLiteral("/Backnew.jpg");
    r.tempDesktopNew = kit.dir.path() + QStringLiteral("/Desk.jpg");
    r.entryText = QStringLiteral("2");
    r.timeoutText = QStringLiteral("7");
    r.previewFontFolder = previewFonts;
    return r;
}

double timedSave(const SaveRequest& request)
{
    QElapsedTimer t;
    t.start();
    SavePipeline pipeline(request);
    const platform::Result<StepOutcome> r = pipeline.runAll();
    const double ms = bench::ms(t);
    if (!r || !r.value() || !pipeline.fontToolRan())
        bench::fail(QStringLiteral("the save failed: ") + (r ? r->error() : r.error()));
    return ms;
}

// From the request to the finished signal, with the window thread's event
// loop running as in the editor.
double timedPreviewFont(const QString& folder, const PreviewFontRequest& request)
{
    PreviewFontBuilder builder;
    builder.setFolder(folder);
    QEventLoop loop;
    QString built;
    QObject::connect(&builder, &PreviewFontBuilder::finished, &loop, [&](const QString& path, const QString& error) {
        if (path.isEmpty())
            bench::fail(QStringLiteral("the preview font was not built: ") + error);
        built = path;
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    if (!builder.request(request).isEmpty())
        bench::fail(QStringLiteral("the preview font was there before the build"));
    loop.exec();
    return bench::ms(t);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool check = app.arguments().contains(QStringLiteral("--check"));
    const int rounds = bench::rounds(5);

    Kit kit;
    makeKit(kit);
    const QString previewFonts = kit.dir.path() + QStringLiteral("/fonts");
    const SaveRequest rebuild = fontChangingSave(kit, QString());
    const SaveRequest reuse = fontChangingSave(kit, previewFonts);
    const ThemeSettings& s = reuse.settings;
    const PreviewFontRequest choice{s.menuFont, s.menuFontSize, s.menuFontBold, s.menuTitles};
    const FoundFontFile font = findFontFile(s.menuFont);
    const QString fontTool = platform::findProgram(QStringLiteral("gfxboot-font"));
    if (font.isEmpty() || fontTool.isEmpty())
        bench::fail(QStringLiteral("gfxboot-font (gfxboot-dev) and the WenQuanYi face (fonts-wqy-zenhei) must be installed"));

    // ---- 1. the save after a font change: preview font reused or rebuilt ----
    if (const platform::Result<QString> built = buildPreviewFont(previewFonts, choice); !built)
        bench::fail(QStringLiteral("the preview font was not built: ") + built.error());
    const auto [reuseMs, rebuildMs] =
        bench::pairedRounds(rounds, [&](int) { return timedSave(reuse); }, [&](int) { return timedSave(rebuild); });
    const double reused = bench::median(reuseMs);
    const double rebuilt = bench::median(rebuildMs);
    const double saveRatio = rebuilt > 0 ? reused / rebuilt : 0;
    const bool saveOk = saveRatio <= 0.5;
    std::printf("save right after a menu font change (%d rounds, medians)\n", rounds);
    std::printf("  preview font already built   %9.1f ms\n", reused);
    std::printf("  font built by the save       %9.1f ms\n", rebuilt);
    std::printf("  ratio                        %9.2fx   target <= 0.5x  %s\n", saveRatio, saveOk ? "ok" : "MISSED");

    // ---- 2. preview font ready after a choice, against the bare tool ----
    const QString bareDir = kit.dir.path() + QStringLiteral("/bare");
    QDir().mkpath(bareDir);
    if (const platform::Result<void> chs = extractResourceToFile(QStringLiteral("chs"), bareDir + QStringLiteral("/chs.txt"));
        !chs)
        bench::fail(chs.error());
    {
        QFile titles(bareDir + QStringLiteral("/titles.txt"));
        if (!titles.open(QIODevice::WriteOnly))
            bench::fail(QStringLiteral("cannot write titles.txt"));
        titles.write(s.menuTitles.toUtf8() + '\n');
    }
    platform::ProgramRun bare = gfxbootFontRun(fontTool, font, s.menuFontSize, s.menuFontBold, QStringLiteral("16x16.fnt"),
                                            QStringLiteral("titles.txt"));
    bare.workFolder = bareDir;
    // Each round builds into a folder of its own, so no build finds an earlier one.
    auto runPreview = [&](int round) {
        return timedPreviewFont(kit.dir.path() + QStringLiteral("/round%1").arg(round), choice);
    };
    auto runBare = [&](int) {
        QElapsedTimer t;
        t.start();
        if (!bareShell(bare))
            bench::fail(QStringLiteral("the bare font tool failed"));
        return bench::ms(t);
    };
    const auto [readyMs, bareMs] = bench::pairedRounds(rounds, runPreview, runBare);
    const double ready = bench::median(readyMs);
    const double tool = bench::median(bareMs);
    const double readyRatio = tool > 0 ? ready / tool : 0;
    const bool readyOk = readyRatio <= 1.2;
    std::printf("preview font ready after a font choice (%d rounds, medians)\n", rounds);
    std::printf("  request to finished signal   %9.1f ms\n", ready);
    std::printf("  bare gfxboot-font            %9.1f ms\n", tool);
    std::printf("  ratio                        %9.2fx   target <= 1.2x  %s\n", readyRatio, readyOk ? "ok" : "MISSED");
    return check && !(saveOk && readyOk) ? 1 : 0;
}
