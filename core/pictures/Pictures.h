#pragma once
#include "core/platform/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

// Picture files: type by content, bounded loading, JPEG saving.

// Type tests by the first bytes of the file: FF D8 FF (JPEG), "BM" (BMP),
// 89 50 4E 47 0D 0A 1A 0A (PNG). A file shorter than the signature, or one
// that cannot be opened, has no type.
bool isJpegFile(const QString& path);
bool isBmpFile(const QString& path);
bool isPngFile(const QString& path);

// Largest picture file read, in bytes.
inline constexpr qint64 kMaxPictureFileBytes = 128ll * 1024 * 1024;

// Loads a JPEG, PNG or BMP picture, its type decided by content. With minSize
// given, a JPEG may be decoded at a reduced scale that is still at least that
// large. On failure the result holds a message naming the file.
platform::Result<QImage> loadPicture(const QString& path, QSize minSize = {});

// Loads a picture as the boot screen will show it: a JPEG's chroma is
// upsampled by repeating samples, as the boot loader's decoder does. Used
// for every picture the preview shows of the boot screen.
platform::Result<QImage> loadBootPicture(const QString& path);

// Encodes the picture as a baseline 4:2:0 JPEG of the given quality and
// replaces the file at path atomically.
platform::Result<void> saveJpegFile(const QImage& img, const QString& path, int quality);

// Replaces the file at path (resolved without regard to letter case) with
// data: written to a unique file beside it and renamed over it, so a reader
// or a failed write never sees a partial picture. Not flushed to disk: meant
// for the working pictures in the private temporary folder, which do not
// outlive the run; files of the theme go through platform::writeFileAtomic.
platform::Result<void> writeWorkingPicture(const QString& path, const QByteArray& data);

// A JPEG-ready copy of a picture: with width > 0 or height > 0, of that size
// (a side of 0 or less keeps the picture's own) with the picture stretched
// over it; otherwise of the picture's size. Transparent parts lie on white.
// The result is RGB888 at 96 dpi; the caller saves it at quality 90.
QImage pictureToJpeg(const QImage& picture, int width, int height);

// A picture file (JPEG, BMP or PNG, by content) turned into a JPEG file of
// its own size: loadPicture, pictureToJpeg and the encoding at the given
// quality in one call; dest is a working picture (see writeWorkingPicture).
// A JPEG or PNG with an EXIF orientation is turned upright first, as viewers
// show it (Orientation.h). An opaque upright PNG is decoded on a second
// thread while the finished rows are already being encoded.
platform::Result<void> convertPictureFile(const QString& source, const QString& dest, int quality);

// The pixel size of a JPEG, PNG or BMP file from its header, without decoding
// the pixels. False when the file is not a readable picture of these types.
bool readPictureSize(const QString& path, QSize* size);
