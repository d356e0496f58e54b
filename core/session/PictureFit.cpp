#include "core/session/PictureFit.h"

#include "core/pictures/JpegCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// The encoder's quality as the logarithm of the percentage its base
// quantisation tables are scaled by (50% at quality 75, 1% taken for 100,
// where every step is 1). The logarithm of a JPEG's size falls close to
// linearly in it, far closer than in the quality itself.
double scaleOf(int quality)
{
    const double percent = quality < 50 ? 5000.0 / quality : std::max(200.0 - 2.0 * quality, 1.0);
    return std::log(percent);
}

// The highest quality whose scale is at least scale (so at most as large a
// file as the scale predicts).
int qualityAtScale(double scale)
{
    const double percent = std::exp(scale);
    const double quality = percent > 100.0 ? 5000.0 / percent : (200.0 - percent) / 2.0;
    return int(std::floor(quality + 1e-9));
}

// From the usual quality down to the one that fits, the logarithm of the size
// falls by about this much per unit of scale (measured from quality 100 on
// drawings and on photo-like noise: 0.32 to 0.54; the value that needed the
// fewest encodes over them).
constexpr double kTypicalSlope = 0.44;

} // namespace

JpegFit fitJpegQuality(const QImage& picture, qint64 room, int usualQuality, qint64 usualSize)
{
    JpegFit best;
    if (room <= 0 || picture.isNull())
        return best;
    // Converted once here rather than by every encode.
    const QImage pixels = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_RGB888
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const double target = std::log(double(room));
    // The bracket: fitQ fits, overQ does not; for each, the logarithm of its
    // size less that of the room.
    int fitQ = 0;
    double fitFar = 0;
    int overQ = usualQuality;
    double overFar = std::log(double(std::max<qint64>(usualSize, room + 1))) - target;
    int encodes = 0;
    int next = std::min(qualityAtScale(scaleOf(overQ) + overFar / kTypicalSlope), overQ - 1);
    next = std::max(next, kLowestFitQuality);
    while (encodes < kMaxFitEncodes && next > fitQ && next < overQ) {
        const platform::Result<QByteArray> jpeg = encodeJpeg(pixels, next);
        ++encodes;
        if (!jpeg)
            break;
        const qint64 size = jpeg->size();
        const double far = std::log(double(size)) - target;
        if (size <= room) {
            fitQ = next;
            fitFar = far;
            best.quality = next;
            best.bytes = *jpeg;
        } else {
            overQ = next;
            overFar = far;
        }
        if (overQ - fitQ <= 1)
            break;
        if (fitQ > 0) {
            // Between the two: interpolated on the scale.
            const double a = scaleOf(fitQ);
            const double b = scaleOf(overQ);
            const double share = overFar > fitFar ? -fitFar / (overFar - fitFar) : 0.5;
            next = std::clamp(qualityAtScale(a + (b - a) * share), fitQ + 1, overQ - 1);
        } else {
            // Nothing fits yet: carried further down from the lowest quality
            // known not to fit, at least 3 qualities lower.
            next = std::min(qualityAtScale(scaleOf(overQ) + overFar / kTypicalSlope), overQ - 3);
            if (next < kLowestFitQuality)
                next = overQ > kLowestFitQuality ? kLowestFitQuality : 0;
        }
    }
    best.encodes = encodes;
    return best;
}
