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

// EXIF data as a camera writes it (TIFF structure): the byte order mark
// ("II" or "MM"), the first image directory with a Make entry and, when
// orientation is not 0, an Orientation entry (tag 0x0112, one SHORT).
QByteArray exifTiff(int orientation, bool bigEndian);
// The JPEG with an APP1 "Exif\0\0" segment holding tiff right behind its
// start marker, where cameras put it.
QByteArray withJpegExif(const QByteArray& jpeg, const QByteArray& tiff);
