#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared set-up of the fuzz targets.
namespace fuzz {

// Called once from LLVMFuzzerInitialize: makes a private scratch folder and
// points TMPDIR, XDG_DATA_HOME and XDG_CONFIG_HOME into it (so nothing the
// code under test writes lands outside), silences the trace channel and
// creates the application object (a QGuiApplication on the offscreen
// platform, for the picture code).
void init();

// The private scratch folder of this process, no trailing "/".
QString scratch();

// Writes bytes to scratch()/name (replacing it) and returns the path.
QString writeScratch(const QString& name, const QByteArray& bytes);

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Stops the run with a message when a property of the code under test does
// not hold (libFuzzer records the input as a crash).
[[noreturn]] void fail(const char* what, const QString& detail = QString());

inline void check(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition)
        fail(what, detail);
}

// What every picture decoder keeps: a decoded picture has the size its
// header reader gave (sized, header) and no more than maxSide pixels a side
// and the pixel limit in all; a failed decode says why.
void checkDecode(bool sized, QSize header, const platform::Result<QImage>& decoded, int maxSide);

} // namespace fuzz
