#pragma once
#include <QByteArray>
#include <QString>

// Small helpers for tests of the kit's text files.

// Writes the bytes to the file, replacing it (a test assertion fails otherwise).
void writeBytes(const QString& path, const QByteArray& data);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray readBytes(const QString& path);
// UTF-8 source text as a QString.
QString u8(const char* s);
// The text in GB18030, as Chinese kits often store it.
QByteArray gbk(const QString& text);
// A file of the theme fixture set (tests/fixtures/theme).
QString fixture(const char* name);
