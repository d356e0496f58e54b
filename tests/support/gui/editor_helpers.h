#pragma once
#include "form_fixture.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Helpers for the window tests of the preview editor: pictures made by the
// test, what the preview shows, and the real ways a person changes things.

// A picture of four coloured quarters: red top left, blue top right, green
// bottom left, yellow bottom right.
QImage quarters(int width, int height);
inline const QColor kQuarterTopLeft(220, 30, 30);
inline const QColor kQuarterTopRight(30, 30, 220);
inline const QColor kQuarterBottomLeft(30, 200, 30);
inline const QColor kQuarterBottomRight(220, 220, 30);

// Writes a JPEG through the program's own encoder (quality 90).
void writeJpeg(const QString& path, const QImage& image);
// Writes a picture with Qt's writer in the given format ("PNG", "BMP").
void writeWithQt(const QString& path, const QImage& image, const char* format);
void writeBytesTo(const QString& path, const QByteArray& data);
QByteArray fileBytes(const QString& path);

// A picture file decoded by the program's loader, as RGB32 (null on failure).
QImage decoded(const QString& path);
// A picture file decoded as the boot loader decodes it (chroma repeated), as
// the preview shows pictures of the boot screen; RGB32, null on failure.
QImage bootDecoded(const QString& path);
// What the preview picture shows, as RGB32.
QImage previewImage(MainWindow& form);
// Two pictures of one size whose pixels differ by at most tolerance per
// channel (JPEG round trips differ a little).
bool samePicture(const QImage& a, const QImage& b, int tolerance = 0);
// Colour distance: the largest difference of one channel.
int colorDistance(const QColor& a, const QColor& b);

// The centre of a control in the window's client coordinates.
QPoint clientCenter(MainWindow& form, QWidget* control);
// A point inside a check box's indicator, in client coordinates.
QPoint checkBoxPoint(MainWindow& form, QWidget* box);

// Changes the theme's working files (gfxboot.cfg, back.jpg in the working
// folder) and shows the window anew, as restoring defaults does: the show
// sequence reads them again.
void reshowWith(FormFixture& fx, const std::function<void(const QString& modifyDir)>& change);

// Clicks the picture button with the file dialog answered by file.
void choosePicture(FormFixture& fx, const QString& file);

// The names of the files in a folder, sorted.
QStringList folderEntries(const QString& folder);
