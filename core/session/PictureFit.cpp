#include "core/session/PictureFit.h"

#include "core/pictures/JpegCodec.h"

#include <algorithm>
#include <cmath>

JpegFit FitJpegQuality(const QImage& picture, qint64 room, int usualQuality, qint64 usualSize)
{
    JpegFit best;
    if (room <= 0 || picture.isNull())
        return best;
    // The bracket: fitQ fits (fitSize), overQ does not (overSize).
    int fitQ = 0;
    qint64 fitSize = 0;
    int overQ = usualQuality;
    qint64 overSize = std::max<qint64>(usualSize, room + 1);
    // The lowest quality known not to fit before overQ (for the slope).
    int aboveQ = usualQuality;
    qint64 aboveSize = overSize;
    int encodes = 0;
    int next = std::min(75, usualQuality - 1);
    while (encodes < kMaxFitEncodes && next >= kLowestFitQuality && next > fitQ && next < overQ) {
        const platform::Result<QByteArray> jpeg = EncodeJpeg(picture, next);
        ++encodes;
        if (!jpeg)
            break;
        const qint64 size = jpeg->size();
        if (size <= room) {
            fitQ = next;
            fitSize = size;
            best.quality = next;
            best.bytes = *jpeg;
        } else {
            aboveQ = overQ;
            aboveSize = overSize;
            overQ = next;
            overSize = size;
        }
        if (overQ - fitQ <= 1)
            break;
        const double target = std::log(double(room));
        double estimate = 0;
        if (fitQ > 0) {
            // Between the two: interpolated on the logarithm of the size.
            const double a = std::log(double(fitSize));
            const double b = std::log(double(overSize));
            estimate = fitQ + (overQ - fitQ) * (b > a ? (target - a) / (b - a) : 0.5);
            next = std::clamp(int(std::floor(estimate)), fitQ + 1, overQ - 1);
        } else {
            // Nothing fits yet: the slope between the two lowest qualities
            // known not to fit carried further down, with a step of at
            // least 5 so a flat stretch does not stall it.
            const double here = std::log(double(overSize));
            const double slope = aboveQ > overQ ? (std::log(double(aboveSize)) - here) / double(aboveQ - overQ) : 0.02;
            estimate = overQ - (here - target) / std::max(slope, 0.005);
            next = std::min(int(std::floor(estimate)), overQ - 5);
            next = std::max(next, kLowestFitQuality);
            if (next >= overQ)
                break;
        }
    }
    best.encodes = encodes;
    return best;
}
