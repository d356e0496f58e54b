// Big-menu start benchmark: the editor's start (the main window created, its
// start-up checks, the workspace prepared, the menu files read, the preview
// filled and painted) on a sample kit whose gfba and MENU.LST hold 10,000
// and then 40,000 entries, in the same rounds. A start that grows linearly
// with the menu takes at most four times as long for four times the
// entries. The menu reading alone is reported beside it.
#include "bench/BenchSupport.h"
#include "gui/window/MainWindow.h"
#include "gui/controls/Dialogs.h"
#include "core/formats/MenuFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A menu in the kit's style with the given number of entries, CR LF.
QByteArray bigMenu(int titles)
{
    QByteArray m = "color white/cyan black/light-gray\r\ntimeout 5\r\ndefault 0\r\ngfxmenu /boot/kestovan/message\r\n";
    m.reserve(titles * 120);
    for (int i = 1; i <= titles; ++i) {
        m += "\r\ntitle \xE3\x80\x90" + QByteArray::number(i) + "\xE3\x80\x91 \xE5\x90\xAF\xE5\x8A\xA8 WinPE "
            + QByteArray::number(i) + "\r\nfind --set-root /boot/pe" + QByteArray::number(i)
            + ".iso\r\nchainloader (0xff)\r\n";
    }
    return m;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        bench::fail(QStringLiteral("cannot write ") + path);
}

// One start of the editor as the user sees it: until the window is painted.
double timedStart()
{
    QElapsedTimer t;
    t.start();
    auto form = std::make_unique<MainWindow>();
    if (!form->runStartupChecks())
        bench::fail(QStringLiteral("the start-up checks failed"));
    form->show();
    form->repaint();
    QCoreApplication::processEvents();
    const double ms = bench::ms(t);
    if (form->settings().menuTitleCount < 1)
        bench::fail(QStringLiteral("the menu was not read"));
    form->removeTemporaryFolders();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    QApplication app(argc, argv);
    const bool check = app.arguments().contains(QStringLiteral("--check"));
    const int rounds = bench::rounds(5);
    platform::dialogs::setAutomaticAnswers(true);
    platform::dialogs::setExitHook([](int) { bench::fail(QStringLiteral("the editor ended at start")); });

    const QString appData = dir.path() + QStringLiteral("/Kestovan/");
    QProcess p;
    p.start(QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE), {appData});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        bench::fail(QStringLiteral("the sample kit could not be made: ") + QString::fromLocal8Bit(p.readAllStandardError()));

    const int sizes[] = {10000, 40000};
    QByteArray menus[2];
    for (int i = 0; i < 2; ++i)
        menus[i] = bigMenu(sizes[i]);
    std::vector<double> startMs[2], readMs[2];
    for (int round = 0; round <= rounds; ++round) { // round 0 unpacks the theme and warms the caches
        for (int k = 0; k < 2; ++k) {
            const int i = round % 2 ? 1 - k : k; // alternate the order
            writeFile(appData + QStringLiteral("gfba"), menus[i]);
            writeFile(appData + QStringLiteral("MENU.LST"), menus[i]);
            const double start = timedStart();
            QElapsedTimer t;
            t.start();
            ThemeSettings s;
            static_cast<void>(readMenuValues(s, appData + QStringLiteral("gfba"), appData + QStringLiteral("MENU.LST")));
            const double read = bench::ms(t);
            if (int(s.menuTitleCount) != sizes[i])
                bench::fail(QStringLiteral("%1 titles read instead of %2").arg(s.menuTitleCount).arg(sizes[i]));
            if (round > 0) {
                startMs[i].push_back(start);
                readMs[i].push_back(read);
            }
        }
    }

    const double small = bench::median(startMs[0]);
    const double big = bench::median(startMs[1]);
    const double ratio = small > 0 ? big / small : 0;
    const bool ok = ratio <= 4.0;
    std::printf("editor start with a big menu (%d rounds, medians)\n", rounds);
    std::printf("  10,000 titles: start %9.1f ms   menu files read %7.1f ms\n", small, bench::median(readMs[0]));
    std::printf("  40,000 titles: start %9.1f ms   menu files read %7.1f ms\n", big, bench::median(readMs[1]));
    std::printf("  40,000 / 10,000 start      %5.2f   target <= 4.00 (linear)  %s\n", ratio, ok ? "ok" : "MISSED");
    return check && !ok ? 1 : 0;
}
