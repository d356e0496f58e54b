#include "core/formats/ThemeConfig.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/Errors.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/formats/BgrColor.h"
#include "core/formats/IniFile.h"
#include "core/formats/PreviewPositions.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kSection = QStringLiteral("Config");
const QByteArray kBom("\xEF\xBB\xBF");

double readFloat(const IniFile& ini, const QString& key, double def)
{
    double v = 0;
    if (parseNumber(ini.read(kSection, key, QString()), &v))
        return v;
    return def;
}

QString decodeBytes(const QByteArray& bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes);
    return platform::fromGb18030(bytes);
}

// The section check of gfxboot.cfg, on the section headers as the INI
// reader finds them. A file without any section header gains a "[Config]"
// line at its top; a file whose first
// section header is not named "Config" (letter case counts) has that one
// header renamed "[Config]", and only that one: later sections such as
// "[800x600]" keep their names, or the file would hold one section twice. Text
// after the header's closing bracket and bracketed text inside values stay.
// A rewritten file has its lines ended by CR LF and one more CR LF at its end,
// and keeps its encoding and byte-order mark. Returns the bytes to read the
// values from; *rewrite tells whether the file must be replaced.
QByteArray sectionCheck(const QByteArray& fileBytes, bool* rewrite, bool* blank)
{
    *rewrite = false;
    *blank = false;
    const bool bom = fileBytes.startsWith(kBom);
    const QByteArray body = bom ? fileBytes.mid(kBom.size()) : fileBytes;
    const bool utf8 = platform::isValidUtf8(body);
    if (platform::trimControls(decodeBytes(body, utf8)).isEmpty()) {
        *blank = true;
        return fileBytes;
    }

    const IniFile ini = IniFile::fromBytes(fileBytes);
    qsizetype open = 0;
    qsizetype close = 0;
    QString name;
    QByteArray text = fileBytes;
    QByteArray top;
    if (!ini.firstSectionHeader(&open, &close, &name))
        top = QByteArrayLiteral("[Config]\r\n");
    else if (name == QLatin1String("Config"))
        return fileBytes;
    else
        text.replace(open, close + 1 - open, QByteArrayLiteral("[Config]"));

    if (bom)
        text.remove(0, kBom.size());
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the file ended with a line end
    QByteArray out = bom ? kBom : QByteArray();
    out += top;
    for (QByteArray& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        out += l + QByteArrayLiteral("\r\n");
    }
    out += QByteArrayLiteral("\r\n");
    *rewrite = true;
    return out;
}

} // namespace

bool colorFromHexString(const QString& text, quint32* value)
{
    const std::optional<BgrColor> c = BgrColor::fromHexString(text);
    if (!c)
        return false;
    *value = c->value();
    return true;
}

QString swapColorHex(const QString& text, bool* ok)
{
    const std::optional<BgrColor> c = BgrColor::fromHexDigits(text);
    if (ok)
        *ok = c.has_value();
    return c ? c->swappedHexDigits() : QString();
}

QString cfgReadString(const QString& file, const QString& section, const QString& key, const QString& def)
{
    IniFile ini;
    // A file that cannot be read reads as empty: every key gives its default.
    static_cast<void>(ini.load(file));
    return ini.read(section, key, def);
}

double cfgReadFloat(const QString& file, const QString& section, const QString& key, double def)
{
    double v = 0;
    if (parseNumber(cfgReadString(file, section, key, QString()), &v))
        return v;
    return def;
}

platform::Result<void> cfgWriteString(const QString& file, const QString& section, const QString& key,
                                      const QString& value)
{
    const QString& path = file;
    clearFileAttributes(path, 1);
    IniFile ini;
    if (const platform::Result<void> loaded = ini.load(path); !loaded)
        return unableToWrite(file, loaded.error());
    ini.write(section, key, value);
    if (const platform::Result<void> saved = ini.save(path); !saved)
        return unableToWrite(file, saved.error());
    return {};
}

platform::Result<void> cfgWriteFloat(const QString& file, const QString& section, const QString& key, double value)
{
    return cfgWriteString(file, section, key, formatNumber(value));
}

platform::Result<void> loadThemeConfig(ThemeSettings& s, const QString& cfgPath, const QString& pendingMarker)
{
    const QString& path = cfgPath;
    QByteArray bytes;
    bool blank = true;
    if (QFileInfo(path).isFile()) {
        platform::Result<QByteArray> read = platform::readWholeFile(path, 64ll * 1024 * 1024);
        if (!read)
            return platform::fail(read.error());
        bytes = std::move(read).value();
        // UTF-16 is neither of the encodings the file is edited in: refused
        // before anything is read from it or written into it.
        if (platform::looksLikeUtf16(bytes))
            return platform::fail(IniFile::utf16RefusalText(path));
        bool rewrite = false;
        bytes = sectionCheck(bytes, &rewrite, &blank);
        if (rewrite) {
            qCDebug(lcTrace) << "LoadThemeConfig: rewriting the section headers of" << path;
            if (const platform::Result<void> written = platform::writeFileAtomic(path, bytes); !written)
                return platform::fail(written.error());
        }
    }
    // A theme without a layout file (or with an empty one) gets the layout
    // the kit's own theme has, fitted to the screen size; the save then
    // writes it. The keys without a fixed default read these values.
    if (blank) {
        bytes.clear();
        s.waterX = 640 * s.customWidth / 800;
        s.waterY = 560 * s.customHeight / 600;
        s.timeoutBarX = 243 * s.customWidth / 800;
        s.timeoutBarY = 440 * s.customHeight / 600;
        s.timeoutBarWidth = 300 * s.customWidth / 800;
        s.timeoutBarHeight = 10 * s.customHeight / 600;
    }
    const IniFile ini = IniFile::fromBytes(bytes);

    s.menuFont = QStringLiteral("\u9ED1\u4F53");
    s.menuFontSize = 12;
    s.fontColor = QStringLiteral("0xFFFFFF");
    s.menuTextColor = QStringLiteral("0xFFFFFF");

    const double x = readFloat(ini, QStringLiteral("menu_start_x"), 227);
    const double y = readFloat(ini, QStringLiteral("menu_start_y"), 132);
    const QPointF menu = menuPositionFromTheme(QPointF(x, y), s);
    s.menuX = menu.x();
    s.menuY = menu.y();

    const QString t = ini.read(kSection, QStringLiteral("menu_text_normal"), QStringLiteral("0xFFFFFF"));
    bool ok = false;
    const QString swapped = swapColorHex(t, &ok);
    s.menuTextColor = ok ? QStringLiteral("0x") + swapped : t;

    s.menuFont = ini.read(kSection, QStringLiteral("menu_font"), s.menuFont);
    s.fontColor = ini.read(kSection, QStringLiteral("Font_Color"), s.fontColor);

    s.menuFontSize = readFloat(ini, QStringLiteral("font_size"), s.menuFontSize);
    s.waterX = readFloat(ini, QStringLiteral("Water_x"), s.waterX);
    s.waterY = readFloat(ini, QStringLiteral("Water_y"), s.waterY);

    const double bx = readFloat(ini, QStringLiteral("timeout_bar_x"), s.timeoutBarX);
    const double by = readFloat(ini, QStringLiteral("timeout_bar_Y"), s.timeoutBarY);
    const QPointF bar = barPositionFromTheme(QPointF(bx, by), s);
    s.timeoutBarX = bar.x();
    s.timeoutBarY = bar.y();

    s.timeoutBarWidth = readFloat(ini, QStringLiteral("timeout_bar_width"), s.timeoutBarWidth);
    s.timeoutBarHeight = readFloat(ini, QStringLiteral("timeout_bar_height"), s.timeoutBarHeight);

    const QString marker = pendingMarker.isEmpty()
        ? QFileInfo(path).absolutePath() + QLatin1Char('/') + fontPendingMarkerName()
        : pendingMarker;
    if (fontRebuildPending(marker)) {
        qCDebug(lcTrace) << "LoadThemeConfig: the boot font was not rebuilt for" << s.menuFont << s.menuFontSize;
        s.menuFontSizeAtLoad = 0;
        s.menuFontAtLoad.clear();
    } else {
        s.menuFontSizeAtLoad = s.menuFontSize;
        s.menuFontAtLoad = s.menuFont;
    }
    return {};
}

QString fontPendingMarkerName()
{
    return QStringLiteral("16x16.fnt.pending");
}

platform::Result<void> markFontRebuildPending(const QString& markerPath)
{
    const QString& path = markerPath;
    if (const platform::Result<void> written =
            platform::writeFileAtomic(path, QByteArrayLiteral("the boot font does not match gfxboot.cfg yet\n"));
        !written)
        return unableToWrite(path, written.error());
    return {};
}

void clearFontRebuildPending(const QString& markerPath)
{
    QFile::remove(markerPath);
}

bool fontRebuildPending(const QString& markerPath)
{
    return QFileInfo(markerPath).isFile();
}

platform::Result<void> saveThemeConfig(const ThemeSettings& s, const QString& cfgPath)
{
    const QString& path = cfgPath;
    clearFileAttributes(path, 1);
    IniFile ini;
    if (const platform::Result<void> loaded = ini.load(path); !loaded)
        return unableToWrite(cfgPath, loaded.error());
    auto put = [&](const char* key, const QString& value) { ini.write(kSection, QString::fromLatin1(key), value); };
    auto save = [&]() -> platform::Result<void> {
        if (const platform::Result<void> saved = ini.save(path); !saved)
            return unableToWrite(cfgPath, saved.error());
        return {};
    };

    const QPointF menu = menuPositionToTheme(s);
    put("menu_start_x", formatNumber(menu.x()));
    put("menu_start_y", formatNumber(menu.y()));
    bool ok = false;
    const QString rgb = swapColorHex(s.menuTextColor, &ok);
    if (!ok) {
        if (platform::Result<void> saved = save(); !saved)
            return saved;
        return platform::fail(notAnIntegerText(s.menuTextColor));
    }
    put("menu_text_normal", QStringLiteral("0x") + rgb);
    put("custom_width", formatNumber(s.customWidth));
    put("custom_height", formatNumber(s.customHeight));
    put("menu_font", s.menuFont);
    put("Font_Color", s.fontColor);
    put("font_size", formatNumber(s.menuFontSize));
    put("Water_x", formatNumber(s.waterX));
    put("Water_y", formatNumber(s.waterY));

    const QPointF bar = barPositionToTheme(s);
    const double j = bar.x();
    const double k = bar.y();
    put("timeout_bar_x", formatNumber(j));
    put("timeout_bar_Y", formatNumber(k));

    const double w = s.timeoutBarWidth;
    double digitX = 0;
    double digitY = 0;
    if (s.customWidth - w - 15 >= j) {
        digitX = j + w + 15;
        digitY = k;
    } else {
        digitX = j + w / 2;
        digitY = k > 20 ? k - 18 : k + 18;
    }
    put("timeout_digit_x", formatNumber(digitX));
    put("timeout_digit_y", formatNumber(digitY));
    return save();
}
