#pragma once
#include <QByteArray>

// Byte-level PNG pieces for tests that build damaged or hostile pictures.

// A 32-bit value in big-endian order, as PNG stores numbers.
QByteArray be32(quint32 v);
// The CRC-32 that PNG chunks carry.
quint32 crc32Of(const QByteArray& data);
// One chunk: length, type, body and the CRC of type and body.
QByteArray pngChunk(const char* type, const QByteArray& body);
