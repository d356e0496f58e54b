#pragma once
#include <QImage>
#include <QString>

// Picture operations of the title redraw: painting one line of text onto a
// picture file, saving through an encoder chosen by extension, stretching a
// picture file, reading a picture's size, and the developer trace. None of
// them shows a message: they answer with a Boolean and trace lines.

// Sends one line to the developer trace channel (logging category lcTrace).
void debugTrace(const QString& line);

// The encoder for a file extension (with or without the leading dot, any
// letter case): the id of the first encoder whose file-name patterns hold
// "*" + extension, such as "image/jpeg" for ".jpg"; empty when none does.
QString encoderForExtension(const QString& ext);

// Saves the picture with the encoder of dest's extension, quality 100,
// replacing dest atomically (see writeWorkingPicture: the destinations are
// working pictures in the private temporary folder).
bool saveWithEncoder(const QImage& picture, const QString& dest);

// Paints text onto picture in place (converted to 32 bits a pixel first),
// with the values drawTextOnPicture takes. False when the colour, the font or
// the drawing fails (the picture may then be converted but holds no text).
// With rows given, the painting is kept to a band of whole rows around the
// text's box (the box's height again above and below it, more than any glyph
// reaches beyond it), and *rows receives that band: the rest of the picture
// is left untouched.
bool drawTextOnImage(QImage* picture, const QString& fontName, int size, const QString& colorString, int style,
                     int x, int y, int width, int height, const QString& text, QRect* rows = nullptr);
// Paints text onto the picture in source and saves the result to dest.
// colorString is "0x" + BBGGRR; style is bold 8, italic 4, underline 2,
// strike-out 1; size is in points at the picture's own resolution. Width and
// height 0 lay the text out unbounded from (x, y). Returns false, writing
// nothing, when the picture cannot be opened, the font is not installed or
// the drawing fails.
bool drawTextOnPicture(const QString& source, const QString& fontName, int size, const QString& colorString,
                       int style, int x, int y, int width, int height, const QString& text, const QString& dest);

// Stretches the picture in source to width x height (aspect not kept, smooth
// scaling) and saves it to dest at the encoder's default quality (75).
bool scalePictureFile(const QString& source, const QString& dest, int width, int height);

// The size of the picture in file as "800x600" (sent to the trace too). When
// the file can be read, *width and *height receive its size; otherwise they
// stay unchanged and the text is "0x0".
QString pictureSizeText(const QString& file, double* width = nullptr, double* height = nullptr);
