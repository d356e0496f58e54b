#pragma once
#include "core/platform/Result.h"

#include <QString>
#include <QVariant>

// Typed reading and writing of single INI values (private-profile rules, see
// IniFile.h). File names are taken as given: the caller resolves them
// (CaseFolder).

enum class IniValueType : quint8 { Integer = 0, Float, String, DateTime, Date, Time, Bool };

// Reads one value as the given kind; a missing file, section or key, or a text
// that is not of that kind, gives the default converted to that kind. Integers
// are read in decimal or as "0x" (or "$") followed by hexadecimal digits;
// Booleans are integers, true when not 0. Floating-point numbers use a dot
// (the locale's decimal separator is accepted too); dates and times use the
// ISO 8601 forms. A type number outside the enumeration gives an invalid
// QVariant. Paths containing ".." are read like any other path.
QVariant readIniValue(const QString& fileName, const QString& section, const QString& key, IniValueType type,
                      const QVariant& def);

// Writes one value converted to the given kind: integers in decimal, Booleans
// "1" or "0", texts unchanged, floating-point numbers in the shortest form
// with a dot, dates and times in ISO 8601 form. Creates the containing folder
// when missing and clears a read-only permission first. The file is replaced
// atomically. Fails with a text naming the file when the folder cannot be
// made, the value cannot be converted or the file cannot be written.
platform::Result<void> writeIniValue(const QString& fileName, const QString& section, const QString& key,
                                     const QVariant& value, IniValueType type);


// Reads an integer the way the INI reader does: optional blanks and sign, then
// decimal digits, or "0x", "x" or "$" followed by up to eight hexadecimal
// digits (which may wrap to a negative number). False for anything else.
bool parseIniInteger(const QString& text, qint32* value);
