#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// JPEG through libjpeg-turbo, bounded: a memory limit, at most 100
// progressive scans, every warning of the decoder is an error, and at most
// 64 million pixels.

// Largest picture (in pixels) any decoder of this program accepts. A decoded
// picture takes up to 4 bytes a pixel and its JPEG-ready copy 3 more, so at
// this size converting a chosen picture stays under 512 MB in all.
inline constexpr qint64 kMaxPicturePixels = 64'000'000;

// How subsampled chroma is brought to full size when decoding: Smooth
// interpolates (libjpeg's default); Repeated repeats each sample, which is
// what the boot loader's decoder does, so a picture decoded that way shows
// the colours the boot screen will show.
enum class JpegChroma { Smooth, Repeated };

// Decodes a JPEG into an RGB32 picture (grey-scale and CMYK become RGB). The
// picture's resolution is the file's density, 96 dpi when it states none.
// With minSize given, decodes at the smallest scale M/8 of the picture whose
// size is still at least minSize in both dimensions (never larger than the
// picture itself). On failure the result holds the reason.
platform::Result<QImage> decodeJpeg(const QByteArray& data, QSize minSize = {},
                                    JpegChroma chroma = JpegChroma::Smooth);

// Encodes a picture as a baseline, 8-bit, three-component YCbCr JPEG with
// 4:2:0 sampling and no restart markers, at any quality 1..100 (grey-scale
// pictures too). The density written is the picture's resolution in dpi.
// With a gate, the rows are read while another thread still writes them:
// before encoding rows below n the encoder calls gate->wait(ctx, n), which
// blocks until the first n rows are final and returns false when they never
// will be (the encoding then fails). The picture must then be RGB888 or RGB32.
// The result is the JPEG's bytes, or the reason it failed.
platform::Result<QByteArray> encodeJpeg(const QImage& img, int quality, const struct JpegRowGate* gate = nullptr);

struct JpegRowGate {
    bool (*wait)(void* ctx, int rows) = nullptr;
    void* ctx = nullptr;
};

// Reads the size from the header of a JPEG without decoding its pixels.
bool readJpegSize(const QByteArray& data, QSize* size);
