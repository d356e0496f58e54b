#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// BMP: the header is checked first (sizes, height sign, bits per pixel, row
// size, pixel limit, pixel data inside the file), then Qt's reader decodes.

// Decodes a BMP into an RGB32 picture (ARGB32 when it carries alpha). On
// failure the result holds the reason.
platform::Result<QImage> decodeBmp(const QByteArray& data);

// Checks the header and reads the size without decoding the pixels.
platform::Result<QSize> readBmpSize(const QByteArray& data);
