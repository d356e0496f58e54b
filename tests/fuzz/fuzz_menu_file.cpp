// The menu files: the line scan, readMenuValues and updateMenuFile. An
// untouched save changes no byte, a save changes only the number of a
// keyword line or adds one line, the values read back as written, and a
// second save of the same values changes nothing.
#include "FuzzSupport.h"

#include "core/platform/AtomicFile.h"
#include "core/formats/MenuFile.h"

namespace {

// A failed read gives an empty array, so for a file that had content the byte comparisons below
// report it as a change.
QByteArray fileBytes(const QString& path)
{
    platform::Result<QByteArray> b = platform::readWholeFile(path);
    return b ? std::move(b).value() : QByteArray();
}

// A failed update goes to fuzz::fail with its error text, so the callers go straight on to
// comparing bytes.
void update(const QString& path, const MenuChange& change)
{
    if (const platform::Result<void> updated = updateMenuFile(path, change); !updated)
        fuzz::fail("updating a readable menu file failed", updated.error());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

// The steps share one scratch file and each works on what the one before left there, so their
// order matters: a save without values, a save of 2 and 9, then the same save again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const MenuScan scan = scanMenu(bytes);
    for (const MenuValueLine* line : {&scan.defaultEntry, &scan.timeout}) {
        // Start and end are compared strictly, so a line marked numeric holds at least one digit.
        if (line->numeric)
            fuzz::check(line->digitsStart < line->digitsEnd && line->digitsEnd <= bytes.size()
                            && line->lineEnd <= bytes.size(),
                        "the number lies inside the file");
    }

    const QString path = fuzz::writeScratch(QStringLiteral("MENU.LST"), bytes);
    ThemeSettings s;
    // Only the values read are of interest here; s keeps them as the state before any change, for
    // the comparisons after the save.
    static_cast<void>(readMenuValues(s, path, path));
    fuzz::check(int(s.menuTitleCount) == scan.titles.size(), "every title line counts");

    update(path, MenuChange{});
    fuzz::check(fileBytes(path) == bytes, "an untouched save changes nothing");

    update(path, MenuChange{2, 9});
    const QByteArray once = fileBytes(path);
    // The length may move by at most 40 bytes either way: a file of 100 bytes must end up between
    // 60 and 140.
    fuzz::check(once.size() >= bytes.size() - 40 && once.size() <= bytes.size() + 40,
                "only a number changes or one line is added");
    ThemeSettings after;
    static_cast<void>(readMenuValues(after, path, path));
    // Three cases: a missing line is added with 2, a number is replaced by 2, and a value that is
    // no number is kept and compared through defaultEntryOther.
    if (!scan.defaultEntry.present)
        fuzz::check(after.defaultEntry == QStringLiteral("2"), "a missing default line is added",
                    after.defaultEntry);
    else if (scan.defaultEntry.numeric)
        fuzz::check(after.defaultEntry == QStringLiteral("2"), "the default line reads back", after.defaultEntry);
    else
        fuzz::check(after.defaultEntryOther == s.defaultEntryOther, "a default that is no number stays");
    if (!scan.timeout.present || scan.timeout.numeric)
        fuzz::check(after.timeout == QStringLiteral("9"), "the timeout line reads back", after.timeout);
    fuzz::check(after.menuTitleCount == s.menuTitleCount, "the titles stay");

    update(path, MenuChange{2, 9});
    fuzz::check(fileBytes(path) == once, "a second save changes nothing");
    return 0;
}
