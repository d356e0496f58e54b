// The catalogue's readers of Config.ini and MYSET. The fuzz input becomes the
// unpacked Config.ini of a real catalogue (unpacked once from a Res.7z made
// by 7zz at start) and the data folder's MYSET; every reader runs on it, and
// a choice stored for an item reads back.
#include "FuzzSupport.h"

#include "core/session/ItemCatalogue.h"
#include "core/platform/Settings.h"
#include "core/platform/Process.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Set once, after the archive has been made and unpacked, and never freed. All inputs share this
// one object, so each run first overwrites both files that it reads.
ItemCatalogue* g_catalogue = nullptr;

// Ends the process with status 1 instead of going through fuzz::fail, so a missing 7zz is not
// reported as a broken property of the code under test.
[[noreturn]] void setupFailed(const QString& why)
{
    std::fprintf(stderr, "fuzz_catalogue set-up failed: %s\n", qPrintable(why));
    std::exit(1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Has to come before the data folder is asked for: it points XDG_DATA_HOME into the scratch
    // folder, where Res.7z is to be written.
    fuzz::init();
    auto* catalogue = new ItemCatalogue;
    const QString data = catalogue->dataFolder();
    const QString src = fuzz::scratch() + QStringLiteral("/archive-source");
    QDir().mkpath(data);
    QDir().mkpath(src);
    fuzz::writeScratch(QStringLiteral("archive-source/Config.ini"), "[Config]\r\nshow=1\r\n");
    platform::ProgramRun run;
    run.program = QStringLiteral("7zz");
    run.args = {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-y"), QStringLiteral("-p"),
                QStringLiteral("-mhe=on"), QStringLiteral("--"), data + QStringLiteral("Res.7z"), QStringLiteral("Config.ini")};
    // The archive member is given as a bare relative name, so 7zz must run in the folder that
    // holds it.
    run.workFolder = src;
    // The bare -p makes 7zz ask for the password; it is answered here on stdin, ended by a
    // newline, which keeps it off the command line.
    run.stdinData = platform::resArchivePassword().toUtf8() + '\n';
    run.timeoutMs = 120000;
    const platform::Result<platform::ProgramOutcome> made = platform::runProgram(run);
    if (!made || !made->succeeded())
        setupFailed(QStringLiteral("7zz could not make the catalogue: ")
                    + (made ? QString::fromUtf8(made->out + made->err) : made.error()));
    if (!catalogue->unpack())
        setupFailed(QStringLiteral("the catalogue could not be unpacked: ") + catalogue->errorMessage());
    g_catalogue = catalogue;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    ItemCatalogue& c = *g_catalogue;
    {
        // The inner block closes the file at its end, which flushes the buffered bytes before any
        // reader opens it.
        QFile f(c.tempPath() + QStringLiteral("Config.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            fuzz::fail("cannot write Config.ini");
    }
    {
        QFile f(c.dataFolder() + QStringLiteral("MYSET"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            fuzz::fail("cannot write MYSET");
    }

    const int count = c.sectionCount();
    // Runs one past the end on purpose: with 3 sections it asks for 0 to 3, and index 3 must give
    // an empty name.
    for (int i = 0; i <= count; ++i)
        c.sectionName(quint8(i));
    fuzz::check(c.sectionName(quint8(count)).isEmpty() || count == 255, "no name past the last section");
    c.catalogueVisible();
    c.loadItems();
    for (const CatalogueItem& item : c.items()) {
        fuzz::check(!item.name.isEmpty() && !item.picture.isEmpty(), "items have a name and a picture");
        fuzz::check(c.sectionName(item.index) == item.name, "an item's index names its section");
        c.visible(item.name);
        c.selectedByDefault(item.name);
        c.images(item.name);
        c.selected(item.name);
    }
    if (!c.items().empty()) {
        const QString name = c.items().front().name;
        // Names come from the fuzz input, so one that cannot be stored is skipped, not counted as
        // a failure.
        if (isStorableItemName(name)) {
            if (const platform::Result<void> stored = c.setSelected(name, false); !stored)
                fuzz::fail("storing a choice in MYSET failed", stored.error());
            fuzz::check(!c.selected(name), "a stored choice reads back", name);
        }
    }
    return 0;
}
