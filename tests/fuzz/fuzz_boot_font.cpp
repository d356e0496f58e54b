// The check of the boot font the font tool wrote (the tool exits 0 even when
// it wrote nothing useful): any bytes either pass with the format's limits or
// are refused with a reason.
#include "FuzzSupport.h"

#include "save/FontFile.h"

#include <QtEndian>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeScratch(QStringLiteral("16x16.fnt"), fuzz::bytesOf(data, size));
    QString why;
    if (CheckBootFont(path, &why)) {
        fuzz::check(size >= 8, "a passed font has a sane length");
        fuzz::check(qFromLittleEndian<quint32>(data) == kBootFontMagic, "a passed font starts with the magic");
        fuzz::check(qFromLittleEndian<quint32>(data + 4) >= kBootFontMinEntries, "a passed font has enough entries");
    } else {
        fuzz::check(!why.isEmpty(), "a refused font says why");
    }
    return 0;
}
