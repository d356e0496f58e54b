// The check of the boot font the font tool wrote (the tool exits 0 even when
// it wrote nothing useful): any bytes either pass with the format's limits or
// are refused with a reason. The preview's reader and renderer of the format
// take the same bytes: a font is read whole or refused with a reason, and a
// read font draws within its picture.
#include "FuzzSupport.h"

#include "core/formats/BootFont.h"
#include "core/pictures/BootMenu.h"
#include "core/session/FontFile.h"

#include <QImage>

#include <QtEndian>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeScratch(QStringLiteral("16x16.fnt"), fuzz::bytesOf(data, size));
    const platform::Result<void> checked = checkBootFont(path);
    if (checked) {
        fuzz::check(size >= 8, "a passed font has a sane length");
        fuzz::check(qFromLittleEndian<quint32>(data) == kBootFontMagic, "a passed font starts with the magic");
        fuzz::check(qFromLittleEndian<quint32>(data + 4) >= kBootFontMinEntries, "a passed font has enough entries");
    } else {
        fuzz::check(!checked.error().isEmpty(), "a refused font says why");
    }

    BootFont font;
    const platform::Result<void> loaded = font.load(fuzz::bytesOf(data, size));
    if (loaded) {
        fuzz::check(font.height() > 0 && font.lineHeight() > 0, "a read font has a height");
        if (const platform::Result<QList<char32_t>> listed = readBootFontCharacters(path))
            fuzz::check(listed->size() >= font.count(), "every drawable character is listed");
        // Draw the first characters over a small picture, clipped at its edges.
        QString text;
        const QList<char32_t> chars = font.characters();
        for (qsizetype i = 0; i < chars.size() && i < 16; ++i)
            text += QString::fromUcs4(&chars[i], 1);
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(Qt::black);
        font.draw(&picture, QPoint(-3, -5), text, qRgb(255, 255, 0));
        const BootMenuPicture menu = drawBootMenu(font, {text, text.left(3)}, 1, qRgb(255, 255, 255), QPoint(227, 132), QSize(800, 600));
        fuzz::check(menu.text.isNull() || menu.text.height() >= font.height(), "the menu picture holds a line");
    } else {
        fuzz::check(!loaded.error().isEmpty(), "a refused font says why");
    }
    return 0;
}
