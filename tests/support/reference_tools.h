#pragma once
#include "core/platform/Process.h"
#include "core/session/FontFile.h"

#include <QString>

// The reference programs the in-process archive and boot font are compared
// with on Linux (tests and benchmarks only): GNU cpio and gfxboot's
// gfxboot-font, run with the choices the editor makes itself.

// gfxboot-font building the menu's boot font in the folder the caller sets as
// working folder (chs.txt there, and extraText when given):
//   <program> -v -l 18 -a <ranges> -t chs.txt [-t <extraText>] -p <folder>
//     -f <file>:prop=2:space_width=4:size=<n>:bold=<0|1>:nobitmap=1:autohint=1
//     <output>
// The tool always takes the first face of a collection. Its verbose report
// goes to /dev/null.
platform::ProgramRun gfxbootFontRun(const QString& program, const FoundFontFile& font, double menuFontSize, bool bold,
                                    const QString& output, const QString& extraText = QString());
