/*
 * Makes pictures and files for the window tests, reads back what the window shows, and drives it
 * by mouse through FormFixture. Pictures are brought to RGB32 when read back, so that samePicture
 * can compare a file with the preview pixel by pixel. Controls are looked up by object name, and a
 * missing one ends the program.
 */
#include "controls.h"
#include "editor_helpers.h"

#include "gui/controls/EventLabel.h"
#include "core/pictures/Pictures.h"
#include "gui/controls/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

// The right and bottom quarters take the rest of an odd size: width 5 gives 2 and 3 columns. The
// four rectangles must cover the whole picture, since a new QImage holds uninitialised pixels.
QImage quarters(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    const int w2 = width / 2;
    const int h2 = height / 2;
    p.fillRect(0, 0, w2, h2, kQuarterTopLeft);
    p.fillRect(w2, 0, width - w2, h2, kQuarterTopRight);
    p.fillRect(0, h2, w2, height - h2, kQuarterBottomLeft);
    p.fillRect(w2, h2, width - w2, height - h2, kQuarterBottomRight);
    p.end();
    return img;
}

// A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded. The
// macro also requires the function to return void.
void writeJpeg(const QString& path, const QImage& image)
{
    const platform::Result<void> saved = saveJpegFile(image, path, 90);
    ASSERT_TRUE(saved) << saved.error().toStdString();
}

void writeWithQt(const QString& path, const QImage& image, const char* format)
{
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

void writeBytesTo(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage decoded(const QString& path)
{
    const platform::Result<QImage> img = loadPicture(path);
    if (!img)
        return {};
    return img->convertToFormat(QImage::Format_RGB32);
}

QImage bootDecoded(const QString& path)
{
    const platform::Result<QImage> img = loadBootPicture(path);
    if (!img)
        return {};
    return img->convertToFormat(QImage::Format_RGB32);
}

QImage previewImage(MainWindow& form)
{
    return control<EventLabel>(form, "img_Diy")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

int colorDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A null picture equals nothing, not even another null one. With tolerance 3, channel differences
// of 2, 3 and 0 pass, while a single difference of 4 fails.
bool samePicture(const QImage& a, const QImage& b, int tolerance)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (p[col] == q[col])
                continue;
            if (tolerance == 0 || colorDistance(QColor(p[col]), QColor(q[col])) > tolerance)
                return false;
        }
    }
    return true;
}

QPoint clientCenter(MainWindow& form, QWidget* control)
{
    return control->mapTo(&form, control->rect().center());
}

// The style is asked where the indicator lies, because the centre of a wide box can fall on its
// text or beyond.
QPoint checkBoxPoint(MainWindow& form, QWidget* box)
{
    QStyleOptionButton opt;
    opt.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
    return box->mapTo(&form, indicator.center());
}

// The files are changed before the window is hidden and shown, so the new show finds them in
// place.
void reshowWith(FormFixture& fx, const std::function<void(const QString& modifyDir)>& change)
{
    change(fx.form().modifyDir());
    fx.form().hide();
    fx.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fx.form()));
}

void choosePicture(FormFixture& fx, const QString& file)
{
    // Queued before the click, because the click is what asks for the file name.
    platform::dialogs::queueFileName(file);
    fx.click(clientCenter(fx.form(), control<EventLabel>(fx.form(), "img_SelectImage")));
}

QStringList folderEntries(const QString& folder)
{
    // Subfolders and hidden entries count too.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}
