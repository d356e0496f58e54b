#pragma once
#include <QByteArray>
#include <QImage>

// The EXIF orientation of a picture file: phones and cameras store the
// pixels as the sensor saw them and record in a tag how to turn them
// upright. Every viewer applies it, so a picture is adopted upright too.
//
// The tag (0x0112) is read from the first image directory of the EXIF data
// only: a JPEG's APP1 segment that starts with "Exif\0\0", a PNG's eXIf
// chunk. The reader is bounded: it walks the JPEG's segments up to the
// first scan and the PNG's chunks up to its end, and
// every offset is checked against the bytes at hand, so damaged or hostile
// EXIF data gives 1.

// 1 (upright, also when there is no tag or it cannot be read) to 8, as the
// tag's values: 2 mirrored left to right, 3 turned 180 degrees, 4 mirrored
// top to bottom, 5 mirrored along the main diagonal, 6 to be turned 90
// degrees clockwise, 7 mirrored along the other diagonal, 8 to be turned 90
// degrees anticlockwise.
int jpegOrientation(const QByteArray& jpeg);
int pngOrientation(const QByteArray& png);
// The orientation of a TIFF-structured EXIF block (byte order mark first).
int exifOrientation(const QByteArray& tiff);

// The picture turned and mirrored as the orientation says (a copy; the
// picture itself for 1 or a value out of range). A null picture when there
// is no memory for the copy.
QImage applyOrientation(const QImage& picture, int orientation);
