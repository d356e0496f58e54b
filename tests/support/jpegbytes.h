#pragma once
#include <QByteArray>

#include <cstdio>
#include <functional>

#include <jpeglib.h>

// A JPEG of w x h RGB pixels compressed with libjpeg into memory. setup
// adjusts the compressor after its defaults (quality, sampling, progression,
// a scan script); row(y) gives the 3 * w bytes of row y.
QByteArray libjpegFile(int w, int h, const std::function<void(jpeg_compress_struct&)>& setup,
                       const std::function<const unsigned char*(int y)>& row);
