/*
 * Puts together the command line for gfxboot-font without running it; the caller sets the working
 * folder, which the relative name chs.txt depends on.
 */
#include "reference_tools.h"

platform::ProgramRun gfxbootFontRun(const QString& program, const FoundFontFile& font, double menuFontSize, bool bold,
                                    const QString& output, const QString& extraText)
{
    // For a file a.ttf that is not bold this reads
    // "a.ttf:prop=2:space_width=4:size=<n>:bold=0:nobitmap=1:autohint=1".
    const QString fontArg = font.fileName + QStringLiteral(":prop=2:space_width=4:size=") + fontToolSize(menuFontSize)
        + QStringLiteral(":bold=") + (bold ? QStringLiteral("1") : QStringLiteral("0"))
        + QStringLiteral(":nobitmap=1:autohint=1");
    platform::ProgramRun run;
    run.program = program;
    // The ranges leave out 0xc0, 0xcc, 0xcf, 0xd2 and 0xd9.
    run.args = QStringList{QStringLiteral("-v"), QStringLiteral("-l"), QStringLiteral("18"), QStringLiteral("-a"),
                           QStringLiteral("0x20-0x7e,0xa0-0xbf,0xc1-0xcb,0xcd-0xce,0xd0-0xd1,0xd3-0xd8,0xda-0xff"),
                           QStringLiteral("-t"), QStringLiteral("chs.txt")};
    if (!extraText.isEmpty())
        run.args << QStringLiteral("-t") << extraText;
    run.args << QStringLiteral("-p") << font.folder << QStringLiteral("-f") << fontArg << output;
    run.stdoutFile = QStringLiteral("/dev/null");
    return run;
}
