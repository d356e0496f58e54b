// Writes a complete kit data folder made by this project alone: the factory
// pictures, the theme archive MSG (old binary cpio with its boot font, both
// made in-process as the editor's save makes them), the two menu files,
// MYSET and the encrypted catalogue Res.7z. Usage: kestovan-sample-kit DIR
#include "core/platform/WindowSystem.h"
#include "core/formats/CpioArchive.h"
#include "core/pictures/Pictures.h"
#include "core/session/FontFile.h"
#include "core/session/GbkMap.h"
#include "core/formats/BootFont.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/platform/Settings.h"
#include "tools/samplekit/KitPictures.h"
#include "tools/samplekit/KitTexts.h"
#include "tools/samplekit/KitTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitMissingTool = 3;
constexpr int kExitFailed = 1;

// Limits a sound boot font keeps to (see the save's font check).
constexpr quint32 kFontMagic = 0xD2828E06u;
constexpr quint32 kFontMinEntries = 3000;

void report(const QString& message)
{
    std::fprintf(stderr, "kestovan-sample-kit: %s\n", message.toLocal8Bit().constData());
}

class StepFailed final {
public:
    explicit StepFailed(QString message)
        : text(std::move(message))
    {
    }
    QString text;
};

void check(bool ok, const QString& message)
{
    if (!ok)
        throw StepFailed(message);
}

QByteArray readResource(const QString& name)
{
    QFile f(QStringLiteral(":/res/") + name);
    check(f.open(QIODevice::ReadOnly), QStringLiteral("the built-in resource \"%1\" is missing").arg(name));
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    const platform::Result<void> written = platform::writeFileAtomic(path, data);
    check(written.ok(), written.error());
}

QByteArray readFile(const QString& path)
{
    platform::Result<QByteArray> data = platform::readWholeFile(path, 256ll * 1024 * 1024);
    check(data.ok(), data.error());
    return std::move(data).value();
}

// Baseline JPEG, three components, 4:2:0, at the quality the editor uses
// for converted backgrounds.
void writeJpeg(const QImage& image, const QString& path)
{
    const platform::Result<void> saved = saveJpegFile(image, path, 90);
    check(saved.ok(), saved.error());
}

void writePng(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "png");
    check(writer.write(image), QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
}

struct Tools {
    QString sevenZip;
};

// Builds the boot font as the editor's save does: the kit's character list
// plus the listed ranges and the menu's titles, line height 18, size 12 + 6,
// not bold.
void buildFont(const QString& themeDir)
{
    const platform::Result<FoundFontFile> hei = samplekit::findHeiFontFile();
    check(hei.ok(), hei.error());
    // The menu's titles, so the font holds every character the menu shows.
    QByteArray titles;
    for (const QByteArray& line : samplekit::menuText().split('\n')) {
        if (line.startsWith("title "))
            titles += line.mid(6).trimmed() + '\n';
    }
    const platform::Result<BuiltBootFont> built = buildMenuBootFont(*hei, 12, false, QString::fromUtf8(titles));
    check(built.ok(), QStringLiteral("building the boot font failed: ") + built.error());
    const QString fnt = themeDir + QStringLiteral("/16x16.fnt");
    writeFile(fnt, built->bytes);

    const QByteArray head = built->bytes.left(8);
    check(head.size() == 8, QStringLiteral("the boot font is empty (font %1/%2)").arg(hei->folder, hei->fileName));
    const quint32 magic = qFromLittleEndian<quint32>(head.constData());
    const quint32 entries = qFromLittleEndian<quint32>(head.constData() + 4);
    check(magic == kFontMagic && entries >= kFontMinEntries,
          QStringLiteral("the boot font lacks the expected characters (%1 entries, font %2/%3)")
              .arg(entries)
              .arg(hei->folder, hei->fileName));
}

// The theme archive: back.jpg with the default title, gfxboot.cfg, the boot
// font, the timeout bar, the GBK table of the font's characters (for menus
// written in GBK) and the boot screen program init (last, after the members a
// kit without a program of its own has), packed in the old binary cpio format.
QString buildThemeArchive(const QString& staging)
{
    const QString themeDir = staging + QStringLiteral("/theme");
    check(QDir().mkpath(themeDir), QStringLiteral("cannot create %1").arg(themeDir));
    writeJpeg(samplekit::drawTitledBootBackground(samplekit::defaultTitle()), themeDir + QStringLiteral("/back.jpg"));
    writeFile(themeDir + QStringLiteral("/gfxboot.cfg"), samplekit::gfxbootConfig());
    writeFile(themeDir + QStringLiteral("/bar.jpg"), readResource(QStringLiteral("bar")));
    buildFont(themeDir);
    BootFont font;
    const platform::Result<void> loaded = font.loadFile(themeDir + QStringLiteral("/16x16.fnt"));
    check(loaded.ok(), loaded.ok() ? QString() : loaded.error());
    writeFile(themeDir + QLatin1Char('/') + QString::fromLatin1(kGbkMapName), gbkMapFor(font));
    // The boot screen program, compiled from boot/theme.bc at build time.
    QFile program(QStringLiteral(":/boot/init"));
    check(program.open(QIODevice::ReadOnly), QStringLiteral("the built-in boot screen program is missing"));
    writeFile(themeDir + QStringLiteral("/init"), program.readAll());

    const QString archive = staging + QStringLiteral("/MSG");
    const platform::Result<QList<CpioBinEntry>> members = cpioBinEntriesFromFiles(
        themeDir, {QStringLiteral("back.jpg"), QStringLiteral("gfxboot.cfg"), QStringLiteral("16x16.fnt"),
                   QStringLiteral("bar.jpg"), QStringLiteral("gbk.map"),
                   QStringLiteral("init")});
    check(members.ok(), QStringLiteral("packing the theme archive failed: ") + members.error());
    writeFile(archive, writeCpioBin(*members));
    return archive;
}

// The add-on catalogue: Config.ini and the item pictures in a 7-Zip archive
// whose names and contents are encrypted with the catalogue password.
QString buildCatalogue(const Tools& tools, const QString& staging)
{
    const QString dir = staging + QStringLiteral("/catalogue");
    check(QDir().mkpath(dir + QStringLiteral("/pics")), QStringLiteral("cannot create %1").arg(dir));
    const QList<samplekit::KitItem> items = samplekit::kitItems();
    writeFile(dir + QStringLiteral("/Config.ini"), samplekit::catalogueIni(items));
    for (const samplekit::KitItem& item : items)
        writePng(samplekit::drawItemPicture(item.name, item.hue), dir + QLatin1Char('/') + item.picture);

    const QString archive = staging + QStringLiteral("/Res.7z");
    const QByteArray password = platform::resArchivePassword().toUtf8();
    // The password goes on standard input ("-p" without a value makes 7zz
    // ask for it), never onto the command line. Given twice in case 7zz asks
    // for a confirmation.
    const QByteArray answer = password + '\n' + password + '\n';
    const platform::Result<QByteArray> packed =
        samplekit::runProgram(tools.sevenZip,
                              {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mhe=on"),
                               QStringLiteral("-p"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("--"),
                               archive, QStringLiteral("Config.ini"), QStringLiteral("pics")},
                              dir, answer, {});
    check(packed.ok(), QStringLiteral("packing Res.7z failed: ") + packed.error());

    // Read it back with the password: Config.ini must be listed.
    const platform::Result<QByteArray> listing = samplekit::runProgram(
        tools.sevenZip, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), archive}, dir,
        password + '\n', {});
    check(listing.ok(), QStringLiteral("Res.7z cannot be read back with its password: ") + listing.error());
    check(listing->contains("\nPath = Config.ini"), QStringLiteral("Res.7z does not list Config.ini"));
    return archive;
}

int run(const QString& target)
{
    Tools tools{samplekit::findProgram(QStringLiteral("7zz"))};
    QStringList missing;
    if (tools.sevenZip.isEmpty())
        missing << QStringLiteral("7zz (Debian package: 7zip)");
    if (!missing.isEmpty()) {
        for (const QString& m : missing)
            report(QStringLiteral("the program %1 was not found").arg(m));
        return kExitMissingTool;
    }

    // Everything is made in a private folder first; the kit folder is only
    // written once every step has worked.
    QTemporaryDir staging(platform::tempFolder() + QStringLiteral("/kestovan-kit-XXXXXX"));
    check(staging.isValid(), QStringLiteral("cannot create a temporary folder: ") + staging.errorString());

    const QString msg = buildThemeArchive(staging.path());
    const QString res = buildCatalogue(tools, staging.path());
    const QString desk = staging.path() + QStringLiteral("/Desk.tmp");
    const QString back = staging.path() + QStringLiteral("/Back.tmp");
    writeJpeg(samplekit::drawDesktop(), desk);
    writeJpeg(samplekit::drawBootBackground(), back);

    check(QDir().mkpath(target), QStringLiteral("cannot create the folder %1").arg(target));
    const QString dir = platform::withSlash(QDir(target).absolutePath());
    const QByteArray menu = samplekit::menuText();
    writeFile(dir + QStringLiteral("Desk.tmp"), readFile(desk));
    writeFile(dir + QStringLiteral("Back.tmp"), readFile(back));
    writeFile(dir + QStringLiteral("gfba"), menu);
    writeFile(dir + QStringLiteral("MENU.LST"), menu);
    writeFile(dir + QStringLiteral("MSG"), readFile(msg));
    writeFile(dir + QStringLiteral("MYSET"), samplekit::mySet(samplekit::kitItems()));
    writeFile(dir + QStringLiteral("Res.7z"), readFile(res));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting text needs a GUI application; no window is ever shown, so
    // no display is needed either.
    qputenv("QT_QPA_PLATFORM", platform::headlessPlatform());
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h"))) {
        std::fputs("usage: kestovan-sample-kit DIR\n"
                   "Writes a complete sample kit into DIR (made when missing; kit files already\n"
                   "there are replaced), to try the editor on:\n"
                   "  kestovan-sample-kit ~/kit && kestovan-theme --kit ~/kit\n",
                   stdout);
        return 0;
    }
    if (args.size() == 2 && (args.at(1) == QLatin1String("--version") || args.at(1) == QLatin1String("-v"))) {
        std::printf("kestovan-sample-kit %s\n", KESTOVAN_VERSION);
        return 0;
    }
    if (args.size() != 2 || args.at(1).isEmpty() || args.at(1).startsWith(QLatin1Char('-'))) {
        report(QStringLiteral("usage: kestovan-sample-kit DIR"));
        return kExitUsage;
    }
    try {
        return run(args.at(1));
    } catch (const StepFailed& e) {
        report(e.text);
        return kExitFailed;
    }
}
