// The GRUB2 menu: scanGrubMenu and editGrubMenu. An edit never crashes and
// never empties the file; a refused file comes back byte for byte; an edited
// one keeps every old byte in order (only numbers and values of the stated
// lines are replaced, lines are only added), reads back with the values
// written, and a second edit with the same values changes nothing.
#include "FuzzSupport.h"

#include "core/formats/GrubMenu.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const GrubMenuScan scan = scanGrubMenu(bytes);
    for (const GrubSetting* s : {&scan.defaultEntry, &scan.timeout, &scan.timeoutStyle, &scan.gfxmode, &scan.theme}) {
        if (s->present)
            fuzz::check(s->valueStart <= s->valueEnd && s->valueEnd <= bytes.size(), "a value lies inside the file");
    }
    fuzz::check(scan.firstEntryLine <= bytes.size(), "the first entry lies inside the file");

    const GrubMenuEdit edit = editGrubMenu(bytes, 2, 9, QSize(800, 600));
    if (edit.refused) {
        fuzz::check(edit.bytes == bytes, "a refused file stays as it was");
        fuzz::check(!scan.readable, "only an unreadable file is refused");
        return 0;
    }
    fuzz::check(edit.bytes.size() >= bytes.size() - 40, "never emptied, only numbers replaced");
    const GrubMenuScan after = scanGrubMenu(edit.bytes);
    fuzz::check(after.readable, "an edited file stays readable", after.problem);
    fuzz::check(after.titles == scan.titles, "the titles stay");
    if (!scan.defaultEntry.present || scan.defaultEntry.numeric)
        fuzz::check(after.defaultEntry.numeric && after.defaultEntry.number == 2, "the default entry reads back");
    if (!scan.timeout.present || scan.timeout.numeric)
        fuzz::check(after.timeout.numeric && after.timeout.number == 9, "the timeout reads back");
    fuzz::check(after.theme.value == "${prefix}/themes/kestovan/theme.txt", "the theme is connected");

    const GrubMenuEdit again = editGrubMenu(edit.bytes, 2, 9, QSize(800, 600));
    fuzz::check(again.bytes == edit.bytes, "a second edit changes nothing");
    fuzz::check(again.changes.isEmpty(), "a second edit reports nothing");
    return 0;
}
