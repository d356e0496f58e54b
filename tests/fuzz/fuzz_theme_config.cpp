// gfxboot.cfg: the load with its section rewrite, the save of the fourteen
// keys and a second load. A second load never rewrites the file again, and
// a load-save-load cycle keeps the typeface and the colour.
#include "FuzzSupport.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/TextCodec.h"
#include "core/formats/ThemeConfig.h"
#include "core/formats/IniFile.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    platform::Result<QByteArray> b = platform::readWholeFile(path);
    return b ? std::move(b).value() : QByteArray();
}

// Values the writer changes on purpose: one pair of outer quotes is taken
// off when read, a line break inside a value is written as a space, and
// values are written unquoted, so blanks that only a pair of quotes kept at
// either end are trimmed by the next load.
bool isIniBlank(QChar c)
{
    return platform::isBlank(c.unicode());
}

bool changedOnPurpose(const QString& v)
{
    if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')))
        return true;
    if (!v.isEmpty() && (isIniBlank(v.front()) || isIniBlank(v.back())))
        return true;
    return v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\'')) || v.endsWith(QLatin1Char('"'))
        || v.endsWith(QLatin1Char('\''));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const QString path = fuzz::writeScratch(QStringLiteral("gfxboot.cfg"), input);
    ThemeSettings first = settingsForScreen(800, 600);
    if (const platform::Result<void> loaded = loadThemeConfig(first, path); !loaded) {
        // Only UTF-16 text is refused, and it is left as it was.
        fuzz::check(platform::looksLikeUtf16(input), "loading a readable gfxboot.cfg failed", loaded.error());
        fuzz::check(fileBytes(path) == input, "a refused gfxboot.cfg is not changed");
        return 0;
    }
    const QByteArray afterLoad = fileBytes(path);
    ThemeSettings second = settingsForScreen(800, 600);
    if (const platform::Result<void> loaded = loadThemeConfig(second, path); !loaded)
        fuzz::fail("a second load failed", loaded.error());
    fuzz::check(fileBytes(path) == afterLoad, "a second load does not rewrite the file");
    fuzz::check(second.menuFont == first.menuFont && second.menuTextColor == first.menuTextColor,
                "two loads read the same values");

    bool colourOk = false;
    swapColorHex(first.menuTextColor, &colourOk);
    if (const platform::Result<void> saved = saveThemeConfig(first, path); !saved) {
        fuzz::check(!colourOk, "only a colour that is no number stops the save", saved.error());
        return 0;
    }
    fuzz::check(colourOk, "a colour that is no number stops the save");
    // A save that replaced the only bytes that were not UTF-8 changes how
    // the rest of the file is read (see fuzz_ini.cpp); the comparison holds
    // for files that keep their encoding.
    if (IniFile::fromBytes(fileBytes(path)).encoding() != IniFile::fromBytes(afterLoad).encoding())
        return 0;
    ThemeSettings third = settingsForScreen(800, 600);
    if (const platform::Result<void> loaded = loadThemeConfig(third, path); !loaded)
        fuzz::fail("loading a saved gfxboot.cfg failed", loaded.error());
    if (!changedOnPurpose(first.menuFont))
        fuzz::check(third.menuFont == first.menuFont, "the typeface survives a save", first.menuFont);
    fuzz::check(third.menuTextColor.compare(first.menuTextColor, Qt::CaseInsensitive) == 0,
                "the colour survives a save", first.menuTextColor + QStringLiteral(" / ") + third.menuTextColor);
    if (!changedOnPurpose(first.fontColor))
        fuzz::check(third.fontColor == first.fontColor, "Font_Color survives a save", first.fontColor);
    return 0;
}
