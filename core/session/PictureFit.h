#pragma once
#include <QByteArray>
#include <QImage>

// Picture optimisation: the JPEG quality that makes a picture fit the room
// the theme archive leaves it, found with a few encodes rather than a search
// over every quality.

// The quality the titled background is written with, and so the one a save
// packs unless the pictures are optimised.
inline constexpr int kUsualBackgroundQuality = 100;
// Below this the picture is too coarse to be worth showing; a picture that
// does not fit at it is refused.
inline constexpr int kLowestFitQuality = 10;
// At most this many encodes per picture.
inline constexpr int kMaxFitEncodes = 4;

struct JpegFit {
    int quality = 0;  // 0: not even kLowestFitQuality fits
    QByteArray bytes; // the picture at quality (baseline 4:2:0, no restart markers)
    int encodes = 0;  // how many encodes the search took
};

// The highest quality below usualQuality, as far as kMaxFitEncodes encodes
// find it, whose encoding has at most room bytes. usualSize is the size at
// usualQuality, known from the file already (larger than room).
//
// The logarithm of a JPEG's size falls close to linearly in the logarithm
// of the encoder's table scale (the percentage its quality stands for): the
// first encode is where a typical slope from usualSize puts the room, and
// each further quality is interpolated on that scale between the nearest
// quality known to fit and the nearest known not to (or, while nothing fits,
// carried further down at the typical slope), then rounded toward fitting.
// The search ends when those two are neighbours or the encodes are spent;
// the answer is the highest quality seen to fit (usually the highest of all,
// else one or two below it).
JpegFit fitJpegQuality(const QImage& picture, qint64 room, int usualQuality, qint64 usualSize);
