/*
 * Draws text onto pictures, stretches picture files, and chooses an encoder from a file extension.
 * The file-based operations load through loadPicture, work on a QImage in memory and finish in
 * saveWithQuality, which encodes the whole result before writeWorkingPicture replaces the
 * destination. A failure before that last step therefore leaves the destination as it was. The
 * encoder table is the one piece of shared data and is constant. Failures come back as false, an
 * empty id or the text 0x0, with details only in the trace.
 */
#include "core/pictures/Rendering.h"

#include "core/pictures/JpegCodec.h"
#include "core/pictures/Pictures.h"
#include "core/platform/Fonts.h"
#include "core/platform/Log.h"
#include "core/formats/BgrColor.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QtMath>

#include <cerrno>

namespace {

// The id is both the answer of encoderForExtension and the key by which saveWithQuality finds the
// row again. A null format marks a type whose extension is recognised but which cannot be saved.
struct Encoder {
    const char* id;
    const char* format; // Qt writer format for the encoders Qt can write
    const char* patterns;
};

// The encoders, in the order the system lists them, with their file-name
// patterns.
const Encoder kEncoders[] = {
    {"image/bmp", "BMP", "*.BMP;*.DIB;*.RLE"},
    {"image/jpeg", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
    {"image/gif", nullptr, "*.GIF"},
    {"image/tiff", nullptr, "*.TIF;*.TIFF"},
    {"image/png", "PNG", "*.PNG"},
};

constexpr int kBestQuality = 100;
constexpr int kDefaultQuality = 75;

// Quality matters for JPEG only; BMP and PNG are written with Qt's default settings. A destination
// without a known extension fails before anything is encoded.
bool saveWithQuality(const QImage& picture, const QString& dest, int quality)
{
    const QString encoder = encoderForExtension(QFileInfo(dest).suffix());
    if (encoder.isEmpty() || picture.isNull())
        return false;
    QByteArray data;
    if (encoder == QLatin1String("image/jpeg")) {
        platform::Result<QByteArray> jpeg = encodeJpeg(picture, quality);
        if (!jpeg)
            return false;
        data = std::move(*jpeg);
    } else {
        const char* format = nullptr;
        for (const Encoder& e : kEncoders) {
            if (encoder == QLatin1String(e.id))
                format = e.format;
        }
        // Reached for GIF and TIFF names, whose rows have no writer format.
        if (!format)
            return false;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, format))
            return false;
    }
    return writeWorkingPicture(dest, data).ok();
}

// The ARGB colour of a title colour string ("0x" + BBGGRR): fully opaque.
bool titleColor(const QString& colorString, quint32* argb)
{
    const std::optional<BgrColor> c = BgrColor::fromHexDigits(colorString);
    if (!c)
        return false;
    *argb = c->opaqueArgb();
    return true;
}

// An errno-style number for a picture that could not be opened.
int openFailureCode(const QString& source)
{
    // The checks run from the most specific cause to the least: missing, unreadable, too large.
    // EINVAL is left for a file that passes all three and still did not load, such as one with
    // damaged content.
    const QFileInfo info(source);
    if (!info.exists())
        return ENOENT;
    if (!info.isReadable())
        return EACCES;
    if (info.size() > kMaxPictureFileBytes)
        return EFBIG;
    return EINVAL;
}

} // namespace

void debugTrace(const QString& line)
{
    qCDebug(lcTrace).noquote() << line;
}

QString encoderForExtension(const QString& ext)
{
    // The extension is brought to the form of the table's patterns: "jpg" becomes ".jpg", then
    // "*.jpg", which equals "*.JPG" when case is ignored. An empty extension becomes "*." and
    // matches no pattern.
    QString wanted = ext;
    if (!wanted.startsWith(QLatin1Char('.')))
        wanted.prepend(QLatin1Char('.'));
    wanted.prepend(QLatin1Char('*'));
    for (const Encoder& e : kEncoders) {
        const QStringList patterns = QString::fromLatin1(e.patterns).split(QLatin1Char(';'));
        for (const QString& pattern : patterns) {
            if (pattern.compare(wanted, Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(e.id);
        }
    }
    return {};
}

bool saveWithEncoder(const QImage& picture, const QString& dest)
{
    return saveWithQuality(picture, dest, kBestQuality);
}

bool drawTextOnImage(QImage* picture, const QString& fontName, int size, const QString& colorString, int style,
                     int x, int y, int width, int height, const QString& text, QRect* rows)
{
    quint32 argb = 0;
    if (!titleColor(colorString, &argb))
        return false;
    // A null picture has width 0 and stops here. Up to this point a failure leaves the picture
    // unconverted.
    if (picture->width() <= 0 || picture->height() <= 0)
        return false;
    debugTrace(QStringLiteral("iWidth=ok"));

    if (picture->format() != QImage::Format_RGB32)
        *picture = picture->convertToFormat(picture->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
    QPainter painter;
    // The null test catches a conversion that ran out of memory.
    if (picture->isNull() || !painter.begin(picture))
        return false;
    debugTrace(QStringLiteral("hGraphics=ok"));

    const QColor color = QColor::fromRgba(argb);
    debugTrace(QStringLiteral("hBrush=ok"));

    // Left and top aligned; a layout width wraps words, an unbounded one
    // never wraps.
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (width > 0)
        flags |= Qt::TextWordWrap;
    debugTrace(QStringLiteral("hFormat=ok"));

    const QString family = platform::installedFamilyFor(fontName);
    if (family.isEmpty())
        return false;
    debugTrace(QStringLiteral("hFamily=ok"));

    if (size <= 0)
        return false;
    QFont font;
    font.setFamilies({family});
    // Points become pixels at the picture's own resolution (the painter
    // takes it from the picture).
    font.setPointSizeF(size);
    // The style bits combine freely: 12 is 8 + 4, bold and italic.
    font.setBold(style & 8);
    font.setItalic(style & 4);
    font.setUnderline(style & 2);
    font.setStrikeOut(style & 1);
    painter.setFont(font);
    debugTrace(QStringLiteral("hFont=ok"));

    // Width or height 0 means no limit on that side.
    constexpr qreal kUnbounded = 1e6;
    const QRectF layout(x, y, width > 0 ? width : kUnbounded, height > 0 ? height : kUnbounded);
    const QRectF box = painter.boundingRect(layout, flags, text);
    debugTrace(QStringLiteral("GdipMeasureString=ok"));

    if (rows) {
        // With a box from 100 to 130, pad is 30 and top is 70, so the height is 130 + 30 - 70 + 1
        // = 91 and the band covers rows 70 to 160. The intersection then cuts off what lies
        // outside the picture. *rows is written only here, so an earlier failure leaves the
        // caller's value alone.
        const int pad = qCeil(box.height());
        const int top = qFloor(box.top()) - pad;
        *rows = QRect(0, top, picture->width(), qCeil(box.bottom()) + pad - top + 1).intersected(picture->rect());
        // The clip is what guarantees that no pixel outside the reported band changes.
        painter.setClipRect(*rows);
    }
    painter.setPen(color);
    painter.drawText(box, flags, text);
    painter.end();
    return true;
}

bool drawTextOnPicture(const QString& source, const QString& fontName, int size, const QString& colorString,
                       int style, int x, int y, int width, int height, const QString& text, const QString& dest)
{
    // Parsed here only to reject a bad colour before the file is decoded; drawTextOnImage parses
    // the string again for its own use.
    quint32 argb = 0;
    if (!titleColor(colorString, &argb))
        return false;

    platform::Result<QImage> loaded = loadPicture(source);
    if (!loaded) {
        debugTrace(QStringLiteral("hImage=失败 error=%1").arg(openFailureCode(source)));
        return false;
    }
    QImage picture = std::move(*loaded);
    debugTrace(QStringLiteral("hImage=ok"));
    if (!drawTextOnImage(&picture, fontName, size, colorString, style, x, y, width, height, text))
        return false;
    return saveWithEncoder(picture, dest);
}

bool scalePictureFile(const QString& source, const QString& dest, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // A large JPEG is decoded at a reduced scale that still covers the target.
    platform::Result<QImage> loaded = loadPicture(source, QSize(width, height));
    if (!loaded)
        return false;
    QImage picture = std::move(*loaded);
    // Read before flattening, because the flat picture is a new QImage that does not take over the
    // source's resolution.
    const int dpmX = picture.dotsPerMeterX();
    const int dpmY = picture.dotsPerMeterY();
    // Transparency is laid on white first, since a JPEG destination cannot store it.
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
        p.end();
        picture = flat;
    }
    QImage scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    // The new picture keeps the source's resolution.
    scaled.setDotsPerMeterX(dpmX);
    scaled.setDotsPerMeterY(dpmY);
    return saveWithQuality(scaled, dest, kDefaultQuality);
}

QString pictureSizeText(const QString& file, double* width, double* height)
{
    QSize size(0, 0);
    if (readPictureSize(file, &size)) {
        if (width)
            *width = size.width();
        if (height)
            *height = size.height();
    } else {
        // Reset so that the text reads 0x0 whatever the failed call left in size.
        size = QSize(0, 0);
    }
    const QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    debugTrace(text);
    return text;
}
