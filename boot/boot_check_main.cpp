// Boots a kit's last saved theme in QEMU and writes the boot screen as PNG.
// Usage: kestovan-boot-check [--countdown] [--isolinux] KIT_DIR OUT.png
//        kestovan-boot-check [--countdown] [--isolinux] --archive MSG --menu MENU.LST OUT.png
// The kit's own loader boots it: GRUB4DOS (grldr from KESTOVAN_GRLDR, else
// the one the build names) with the menu file as /menu.lst and the archive
// where its gfxmenu line points. --isolinux boots the same archive and titles
// with isolinux and gfxboot.c32 instead. Without --countdown the menu's
// timeout is left out, so the timeout bar stays whole and the screen settles.
#include "boot/BootDisc.h"
#include "boot/BootMachine.h"
#include "core/formats/MenuFile.h"
#include "core/platform/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int fail(const QString& text, int code = 1)
{
    std::fprintf(stderr, "kestovan-boot-check: %s\n", text.toLocal8Bit().constData());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool countdown = args.removeAll(QStringLiteral("--countdown")) > 0;
    const bool isolinux = args.removeAll(QStringLiteral("--isolinux")) > 0;
    const bool plainNames = args.removeOne(QStringLiteral("--")); // names after it may start with "-"
    QString archive;
    QString menuPath;
    QString out;
    if (args.size() == 5 && args.at(0) == QLatin1String("--archive") && args.at(2) == QLatin1String("--menu")) {
        archive = args.at(1);
        menuPath = args.at(3);
        out = args.at(4);
    } else if (args.size() == 2 && (plainNames || !args.at(0).startsWith(QLatin1Char('-')))) {
        const platform::Result<boot::SavedTheme> theme = boot::findSavedTheme(args.at(0));
        if (!theme)
            return fail(theme.error());
        archive = theme->archivePath;
        menuPath = theme->menuPath;
        out = args.at(1);
    } else {
        return fail(QStringLiteral("usage: kestovan-boot-check [--countdown] [--isolinux] KIT_DIR OUT.png\n"
                                   "       kestovan-boot-check [--countdown] [--isolinux] --archive MSG --menu MENU.LST OUT.png"),
                    2);
    }

    const boot::BootTools tools = boot::findBootTools();
    QTemporaryDir dir(platform::tempFolder() + QStringLiteral("/kestovan-boot-check-XXXXXX"));
    if (!dir.isValid())
        return fail(dir.errorString());
    QElapsedTimer t;
    t.start();
    const QString iso = dir.path() + QStringLiteral("/boot.iso");
    if (isolinux) {
        if (!tools.ok())
            return fail(QStringLiteral("missing: ") + tools.missing.join(QStringLiteral(", ")), 3);
        platform::Result<boot::BootMenu> read = boot::readBootMenu(menuPath);
        if (!read)
            return fail(read.error());
        boot::BootMenu menu = std::move(*read);
        if (!countdown)
            menu.timeoutSeconds = 0;
        if (const platform::Result<void> made = boot::makeBootDisc(tools, archive, menu, iso); !made)
            return fail(made.error());
    } else {
        if (!tools.canBootLoader())
            return fail(QStringLiteral("missing: ") + tools.missingForLoader().join(QStringLiteral(", ")), 3);
        const platform::Result<QString> grldr = boot::findGrldr(QString::fromUtf8(KESTOVAN_GRLDR_DEFAULT));
        if (!grldr)
            return fail(grldr.error(), 3);
        const platform::Result<QByteArray> menu = readMenuFileBytes(menuPath);
        if (!menu)
            return fail(menu.error());
        const QByteArray booted = countdown ? *menu : boot::menuWithoutCountdown(*menu);
        if (const platform::Result<void> made = boot::makeGrub4dosDisc(tools, *grldr, archive, booted, iso); !made)
            return fail(made.error());
    }
    const qint64 discMs = t.elapsed();
    boot::BootMachine machine;
    if (const platform::Result<void> started = machine.start(tools, iso); !started)
        return fail(started.error());
    // Without an expected picture, a screen that stays the same for 800 ms is
    // taken as settled.
    const boot::BootMachine::Wait w = machine.waitForScreen(30000, {}, 800);
    machine.stop();
    if (!w.frame.isNull() && !w.frame.save(out, "PNG"))
        return fail(QStringLiteral("cannot write ") + out);
    std::printf("%s: disc %lld ms, boot screen after %lld ms (%d polls), %dx%d, %s\n",
                isolinux ? "isolinux" : "GRUB4DOS", qlonglong(discMs), qlonglong(w.elapsedMs), w.polls, w.frame.width(),
                w.frame.height(), w.stable ? "stable" : "NOT stable");
    if (!w.error.isEmpty())
        return fail(w.error);
    return w.stable ? 0 : 1;
}
