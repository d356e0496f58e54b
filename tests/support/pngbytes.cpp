#include "pngbytes.h"

#include <QtEndian>

#include <zlib.h>

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

quint32 crc32Of(const QByteArray& data)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QByteArray pngChunk(const char* type, const QByteArray& body)
{
    const QByteArray typed = QByteArray(type) + body;
    return be32(quint32(body.size())) + typed + be32(crc32Of(typed));
}

QByteArray bmp24(qint32 width, qint32 height, qint64 rowsStored, quint32 compression, quint16 bpp)
{
    const qint64 stride = ((qint64(width) * bpp + 31) / 32) * 4;
    QByteArray pixels;
    if (rowsStored > 0 && stride > 0)
        pixels = QByteArray(stride * rowsStored, '\0');
    QByteArray h(54, '\0');
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + pixels.size()), h.data() + 2);
    qToLittleEndian<quint32>(54, h.data() + 10);
    qToLittleEndian<quint32>(40, h.data() + 14);
    qToLittleEndian<qint32>(width, h.data() + 18);
    qToLittleEndian<qint32>(height, h.data() + 22);
    qToLittleEndian<quint16>(1, h.data() + 26);
    qToLittleEndian<quint16>(bpp, h.data() + 28);
    qToLittleEndian<quint32>(compression, h.data() + 30);
    return h + pixels;
}
