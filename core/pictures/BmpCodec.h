#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// BMP: the header is checked first (sizes, height sign, bits per pixel, row
// size, pixel limit, pixel data inside the file), then Qt's reader decodes.

// Decodes a BMP into an RGB32 picture (ARGB32 when it carries alpha). On
// failure returns false and puts the reason into *error.
bool DecodeBmp(const QByteArray& data, QImage* out, QString* error);

// Checks the header and reads the size without decoding the pixels.
bool ReadBmpSize(const QByteArray& data, QSize* size, QString* error = nullptr);
