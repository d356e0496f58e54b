#pragma once
// A sample kit for the save benchmarks: made by the real sample-kit tool in a
// temporary folder, its workspace prepared and its layout read, as the window
// has it before a save. Needs KESTOVAN_SAMPLE_KIT_EXE.
#include "bench/BenchSupport.h"
#include "core/formats/ThemeConfig.h"
#include "core/formats/ThemeSettings.h"
#include "core/session/Workspace.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace bench {

struct Kit {
    QTemporaryDir dir;
    QString appData, defaultDir, modifyDir;
    ThemeSettings settings;
};

inline void makeKit(Kit& kit)
{
    kit.appData = kit.dir.path() + QStringLiteral("/Kestovan/");
    QProcess p;
    p.start(QString::fromUtf8(KESTOVAN_SAMPLE_KIT_EXE), {kit.appData});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        fail(QStringLiteral("the sample kit could not be made: ") + QString::fromLocal8Bit(p.readAllStandardError()));
    kit.defaultDir = kit.appData + QStringLiteral("Default");
    kit.modifyDir = kit.appData + QStringLiteral("Modify");
    if (const platform::Result<void> prepared = prepareWorkspaceFolders(kit.appData, kit.defaultDir, kit.modifyDir);
        !prepared)
        fail(prepared.error());
    QFile::copy(kit.appData + QStringLiteral("Desk.tmp"), kit.appData + QStringLiteral("DeskTop.jpg"));
    QFile::copy(kit.appData + QStringLiteral("Back.tmp"), kit.dir.path() + QStringLiteral("/Backnew.jpg"));
    kit.settings = settingsForScreen(800, 600);
    if (const platform::Result<void> loaded = loadThemeConfig(kit.settings, kit.modifyDir + QStringLiteral("/gfxboot.cfg"));
        !loaded)
        fail(loaded.error());
}

} // namespace bench
