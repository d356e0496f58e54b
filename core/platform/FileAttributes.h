#pragma once
#include <QString>

// Bit 1 (read-only): when the file exists and its owner may not write it, gives
// the owner write permission. Other bits stand for attributes this platform
// does not have and are ignored.
void clearFileAttributes(const QString& fileName, int bits);
