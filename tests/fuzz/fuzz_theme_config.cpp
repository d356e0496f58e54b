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
    return platform::IsBlank(c.unicode());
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
    ThemeSettings first = SettingsForScreen(800, 600);
    if (const platform::Result<void> loaded = LoadThemeConfig(first, path); !loaded) {
        // Only UTF-16 text is refused, and it is left as it was.
        fuzz::check(platform::LooksLikeUtf16(input), "loading a readable gfxboot.cfg failed", loaded.error());
        fuzz::check(fileBytes(path) == input, "a refused gfxboot.cfg is not changed");
        return 0;
    }
    const QByteArray afterLoad = fileBytes(path);
    ThemeSettings second = SettingsForScreen(800, 600);
    if (const platform::Result<void> loaded = LoadThemeConfig(second, path); !loaded)
        fuzz::fail("a second load failed", loaded.error());
    fuzz::check(fileBytes(path) == afterLoad, "a second load does not rewrite the file");
    fuzz::check(second.MenuFont == first.MenuFont && second.MenuTextColor == first.MenuTextColor,
                "two loads read the same values");

    bool colourOk = false;
    SwapColorHex(first.MenuTextColor, &colourOk);
    if (const platform::Result<void> saved = SaveThemeConfig(first, path); !saved) {
        fuzz::check(!colourOk, "only a colour that is no number stops the save", saved.error());
        return 0;
    }
    fuzz::check(colourOk, "a colour that is no number stops the save");
    // A save that replaced the only bytes that were not UTF-8 changes how
    // the rest of the file is read (see fuzz_ini.cpp); the comparison holds
    // for files that keep their encoding.
    if (IniFile::fromBytes(fileBytes(path)).encoding() != IniFile::fromBytes(afterLoad).encoding())
        return 0;
    ThemeSettings third = SettingsForScreen(800, 600);
    if (const platform::Result<void> loaded = LoadThemeConfig(third, path); !loaded)
        fuzz::fail("loading a saved gfxboot.cfg failed", loaded.error());
    if (!changedOnPurpose(first.MenuFont))
        fuzz::check(third.MenuFont == first.MenuFont, "the typeface survives a save", first.MenuFont);
    fuzz::check(third.MenuTextColor.compare(first.MenuTextColor, Qt::CaseInsensitive) == 0,
                "the colour survives a save", first.MenuTextColor + QStringLiteral(" / ") + third.MenuTextColor);
    if (!changedOnPurpose(first.FontColor))
        fuzz::check(third.FontColor == first.FontColor, "Font_Color survives a save", first.FontColor);
    return 0;
}
