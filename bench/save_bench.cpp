// Save benchmarks:
//  1. the whole display-free save (with a font change, so the boot font and
//     the archive are both made in-process) against the reference programs
//     gfxboot-font and cpio doing that work on the same inputs, in the same
//     rounds;
//  2. the font search: findFontFile over fontconfig's list of installed fonts
//     against opening every installed font file with FreeType to read its
//     names, each done cold in a fresh child process of this program;
//  3. picture optimisation: the save of a theme too large for the boot
//     loader (a 24 pt menu font and a 1024x768 photo-like background) with
//     the background fitted to the archive's room, against the save of the
//     same theme with the background already at that quality (today's save,
//     with nothing to fit).
// Every figure is the median of several rounds.
#include "tests/support/reference_tools.h"
#include "bench/BenchKit.h"
#include "bench/BenchSupport.h"
#include "core/platform/Fonts.h"
#include "core/platform/Settings.h"
#include "core/pictures/JpegCodec.h"
#include "core/platform/AtomicFile.h"
#include "core/session/FontFile.h"
#include "core/session/PictureFit.h"
#include "core/session/PreviewFont.h"
#include "core/session/SavePipeline.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using bench::Kit;
using bench::makeKit;

const QString kFace = QStringLiteral("黑体"); // the kit's menu typeface, found through its alias

// The program with its arguments in folder, standard input and output
// redirected to files (empty: /dev/null), started with posix_spawn and
// waited for; nothing else.
bool bareSpawn(const platform::ProgramRun& run)
{
    QList<QByteArray> store{QFile::encodeName(run.program)};
    for (const QString& a : run.args)
        store << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(run.workFolder);
    const QByteArray in = run.stdinFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(run.stdinFile);
    const QByteArray out = run.stdoutFile.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(run.stdoutFile);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, folder.constData());
    posix_spawn_file_actions_addopen(&fa, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- font search, run in a child process so each run starts cold ----

// The names of every face of one font file read with FreeType: the family
// names (name IDs 1 and 16) in every language, as the platform lists them.
QString freeTypeFaceNames(FT_Library lib, const QByteArray& path)
{
    QStringList names;
    FT_Face probe = nullptr;
    if (FT_New_Face(lib, path.constData(), -1, &probe) != 0)
        return {};
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path.constData(), i, &face) != 0)
            continue;
        const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
        for (FT_UInt n = 0; n < count; ++n) {
            FT_SfntName name;
            if (FT_Get_Sfnt_Name(face, n, &name) != 0)
                continue;
            if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY)
                continue;
            QString text;
            if (name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
                for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
                    text.append(QChar(char16_t((name.string[k] << 8) | name.string[k + 1])));
            } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
                text = QString::fromLatin1(reinterpret_cast<const char*>(name.string), int(name.string_len));
            }
            if (!text.isEmpty() && !names.contains(text))
                names.append(text);
        }
        if (count == 0 && face->family_name) {
            const QString fam = QString::fromUtf8(face->family_name);
            if (!names.contains(fam))
                names.append(fam);
        }
        FT_Done_Face(face);
    }
    return names.join(QLatin1Char('&'));
}

// The installed font files as fontconfig knows them (paths only, sorted).
QStringList fontconfigFilePaths()
{
    FcInit();
    FcPattern* all = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, all, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(all);
    std::set<QString> files;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files.insert(QFile::decodeName(reinterpret_cast<const char*>(file)));
    }
    if (set)
        FcFontSetDestroy(set);
    return QStringList(files.begin(), files.end());
}

// Child: one cold font search, prints "<milliseconds> <found file>".
int fontSearchChild(const QString& how)
{
    const QMap<QString, QStringList> aliases = platform::fontAliases();
    if (how == QLatin1String("fontconfig")) {
        QElapsedTimer t;
        t.start();
        const FoundFontFile f = findFontFile(kFace, platform::installedFontFiles(), aliases);
        const double ms = bench::ms(t);
        std::printf("%.3f %s\n", ms, f.fileName.toUtf8().constData());
        return 0;
    }
    // Every installed font file opened with FreeType to read its names; the
    // list of files is taken beforehand and not timed.
    const QStringList paths = fontconfigFilePaths();
    QElapsedTimer t;
    t.start();
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return 1;
    QList<platform::FontFileInfo> files;
    for (const QString& path : paths) {
        platform::FontFileInfo info;
        info.path = path;
        info.fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        info.faceNames = freeTypeFaceNames(lib, QFile::encodeName(path));
        files.append(info);
    }
    const FoundFontFile f = findFontFile(kFace, files, aliases);
    FT_Done_FreeType(lib);
    const double ms = bench::ms(t);
    std::printf("%.3f %s\n", ms, f.fileName.toUtf8().constData());
    return 0;
}

double runFontSearch(const QString& how, QString* found)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--font-search"), how});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        bench::fail(QStringLiteral("the font search child (%1) failed").arg(how));
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (found)
        *found = parts.value(1);
    return parts.value(0).toDouble();
}

// ---- the save ----

SaveRequest fontChangingSave(const Kit& kit)
{
    SaveRequest r;
    r.settings = kit.settings;
    r.settings.menuFontSize = 14; // differs from the loaded 12: the font is rebuilt
    r.appDataPath = kit.appData;
    r.modifyDir = kit.modifyDir;
    r.tempBackgroundNew = kit.dir.path() + QStringLiteral("/Backnew.jpg");
    r.tempDesktopNew = kit.dir.path() + QStringLiteral("/Desk.jpg");
    r.entryText = QStringLiteral("2");
    r.timeoutText = QStringLiteral("7");
    return r;
}

// A photo-like picture that compresses badly: gradients under noise.
QImage photoLike(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 2024;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 25) - 64;
            line[x] = qRgb(std::clamp(40 + x * 120 / w + n, 0, 255), std::clamp(30 + y * 140 / h + n, 0, 255),
                           std::clamp(200 - n, 0, 255));
        }
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--font-search"))
        return fontSearchChild(args[2]);
    const bool check = args.contains(QStringLiteral("--check"));
    const int rounds = bench::rounds(7);

    // ---- 1. the save against the reference programs ----
    Kit kit;
    makeKit(kit);
    const SaveRequest request = fontChangingSave(kit);
    const FoundFontFile font = findFontFile(request.settings.menuFont); // also reads the font list once
    if (font.isEmpty())
        bench::fail(QStringLiteral("no font file for %1 (Debian package fonts-wqy-zenhei)").arg(request.settings.menuFont));
    const QString fontTool = platform::findProgram(QStringLiteral("gfxboot-font"));
    const QString cpio = platform::findProgram(QStringLiteral("cpio"));
    if (fontTool.isEmpty() || cpio.isEmpty())
        bench::fail(QStringLiteral("gfxboot-font (gfxboot-dev) and cpio (cpio) must be installed"));
    if (const platform::Result<void> chs =
            extractResourceToFile(QStringLiteral("chs"), kit.modifyDir + QStringLiteral("/chs.txt"));
        !chs)
        bench::fail(chs.error());
    platform::ProgramRun bareFont = gfxbootFontRun(fontTool, font, request.settings.menuFontSize,
                                                request.settings.menuFontBold, QStringLiteral("16x16.bare"));
    bareFont.workFolder = kit.modifyDir;
    platform::ProgramRun barePack;
    barePack.program = cpio;
    barePack.args = {QStringLiteral("-o"), QStringLiteral("-H"), QStringLiteral("bin")};
    barePack.workFolder = kit.modifyDir;
    barePack.stdinFile = kit.modifyDir + QStringLiteral("/list.txt");
    barePack.stdoutFile = kit.modifyDir + QStringLiteral("/../msg.bare");

    auto runSave = [&](int) {
        QElapsedTimer t;
        t.start();
        SavePipeline pipeline(request);
        const platform::Result<StepOutcome> r = pipeline.runAll();
        const double ms = bench::ms(t);
        if (!r || !r.value() || !pipeline.fontToolRan())
            bench::fail(QStringLiteral("the save failed: ") + (r ? r->error() : r.error()));
        return ms;
    };
    auto runBare = [&](int) {
        QElapsedTimer t;
        t.start();
        if (!bareSpawn(bareFont) || !bareSpawn(barePack))
            bench::fail(QStringLiteral("the bare commands failed"));
        return bench::ms(t);
    };
    const auto [saveMs, bareMs] = bench::pairedRounds(rounds, runSave, runBare);
    const double save = bench::median(saveMs);
    const double bare = bench::median(bareMs);
    const double overhead = save - bare;
    const double allowed = std::max(bare * 0.10, 50.0);
    const bool saveOk = overhead <= allowed;
    std::printf("save with font rebuild (%d rounds, medians)\n", rounds);
    std::printf("  whole save pipeline          %9.1f ms\n", save);
    std::printf("  bare gfxboot-font + cpio     %9.1f ms\n", bare);
    std::printf("  overhead                     %9.1f ms (%+.1f%%)   target <= %.1f ms (10%% or 50 ms)  %s\n",
                overhead, bare > 0 ? 100.0 * overhead / bare : 0.0, allowed, saveOk ? "ok" : "MISSED");

    // ---- 2. the font search ----
    std::vector<double> fcMs, ftMs;
    QString fcFound, ftFound;
    for (int i = 0; i <= rounds; ++i) {
        const double fc = runFontSearch(QStringLiteral("fontconfig"), &fcFound);
        const double ft = runFontSearch(QStringLiteral("freetype"), &ftFound);
        if (i > 0) {
            fcMs.push_back(fc);
            ftMs.push_back(ft);
        }
    }
    const double fc = bench::median(fcMs);
    const double ft = bench::median(ftMs);
    const double ratio = fc > 0 ? ft / fc : 0;
    const bool searchOk = ratio >= 20 && fcFound == ftFound && !fcFound.isEmpty();
    std::printf("font search for %s over %lld installed font files (cold, %d rounds, medians)\n",
                kFace.toUtf8().constData(), static_cast<long long>(fontconfigFilePaths().size()), rounds);
    std::printf("  FindFontFile with fontconfig %9.1f ms -> %s\n", fc, fcFound.toUtf8().constData());
    std::printf("  every file opened (FreeType) %9.1f ms -> %s\n", ft, ftFound.toUtf8().constData());
    std::printf("  ratio                        %9.1fx   target >= 20x  %s\n", ratio, searchOk ? "ok" : "MISSED");

    // ---- 3. the optimised save against today's save of the same theme ----
    Kit large;
    makeKit(large);
    SaveRequest fitted;
    fitted.settings = large.settings;
    fitted.settings.menuFontSize = 24;
    fitted.settings.customWidth = 1024;
    fitted.settings.customHeight = 768;
    fitted.appDataPath = large.appData;
    fitted.modifyDir = large.modifyDir;
    fitted.tempBackgroundNew = large.dir.path() + QStringLiteral("/Backnew.jpg");
    fitted.tempDesktopNew = large.dir.path() + QStringLiteral("/Desk.jpg");
    fitted.entryText = QStringLiteral("1");
    fitted.timeoutText = QStringLiteral("5");
    // As in the window, the preview has built the boot font already.
    fitted.previewFontFolder = large.dir.path() + QStringLiteral("/fonts");
    const platform::Result<QString> prebuilt = buildPreviewFont(
        fitted.previewFontFolder, {fitted.settings.menuFont, fitted.settings.menuFontSize, false, fitted.settings.menuTitles});
    if (!prebuilt)
        bench::fail(prebuilt.error());
    const QImage photo = photoLike(1024, 768);
    const platform::Result<QByteArray> usual = encodeJpeg(photo, kUsualBackgroundQuality);
    if (!usual || !platform::writeFileAtomic(fitted.tempBackgroundNew, *usual, false))
        bench::fail(QStringLiteral("the background could not be written"));
    // As in the window, the session still holds the titled picture the
    // background file was encoded from.
    fitted.titledPicture = photo;
    fitted.optimisePictures = true;
    int quality = 0;
    int encodes = 0;
    {
        SavePipeline first(fitted);
        const platform::Result<StepOutcome> r = first.runAll();
        if (!r || !r.value() || first.fittedQuality() == 0)
            bench::fail(QStringLiteral("the optimised save did not fit the background: ") + (r ? r->error() : r.error()));
        quality = first.fittedQuality();
        encodes = first.fittedEncodes();
    }
    SaveRequest today = fitted;
    today.optimisePictures = false;
    today.tempBackgroundNew = large.dir.path() + QStringLiteral("/Backnew-fitted.jpg");
    const platform::Result<QByteArray> atQuality = encodeJpeg(photo, quality);
    if (!atQuality || !platform::writeFileAtomic(today.tempBackgroundNew, *atQuality, false))
        bench::fail(QStringLiteral("the background could not be written"));
    auto timedSave = [](const SaveRequest& r, bool expectFit) {
        QElapsedTimer t;
        t.start();
        SavePipeline pipeline(r);
        const platform::Result<StepOutcome> done = pipeline.runAll();
        const double ms = bench::ms(t);
        if (!done || !done.value() || (pipeline.fittedQuality() > 0) != expectFit)
            bench::fail(QStringLiteral("the save failed: ") + (done ? done->error() : done.error()));
        return ms;
    };
    const auto [fitMs, todayMs] = bench::pairedRounds(
        rounds, [&](int) { return timedSave(fitted, true); }, [&](int) { return timedSave(today, false); });
    const double fit = bench::median(fitMs);
    const double plain = bench::median(todayMs);
    const double fitRatio = plain > 0 ? fit / plain : 0;
    const bool fitOk = fitRatio <= 2.0;
    std::printf("picture optimisation: 24 pt menu font, 1024x768 photo-like background of %lld bytes at quality %d "
                "(%d rounds, medians)\n",
                qlonglong(usual->size()), kUsualBackgroundQuality, rounds);
    std::printf("  optimised save (fitted at quality %d, %d encodes) %9.1f ms\n", quality, encodes, fit);
    std::printf("  today's save, background at %d already %9.1f ms\n", quality, plain);
    std::printf("  ratio                        %9.2fx   target <= 2x  %s\n", fitRatio, fitOk ? "ok" : "MISSED");

    return check && !(saveOk && searchOk && fitOk) ? 1 : 0;
}
