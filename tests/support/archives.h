#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>

// Builders of real archives for tests: cpio archives made by the installed
// cpio, hand-made cpio headers for members an ordinary user cannot make, and
// password-protected 7-Zip archives made by the installed 7zz.

// Writes data to path, creating the folders above it. True on success.
bool writeTestFile(const QString& path, const QByteArray& data);

// Reads a whole file; empty when it cannot be read.
QByteArray readTestFile(const QString& path);

// Every file below root (hidden ones too) with its bytes, by path relative to
// root: for before/after comparisons of a folder.
QMap<QString, QByteArray> folderFiles(const QString& root);

// Runs "cpio -o -H <format>" in workDir with the given member names on its
// standard input (one per line, as given) and writes the archive to
// archivePath. Says why when cpio fails. Where no cpio is installed (the
// Windows runs) the archive is made by buildCpio from the same files instead.
platform::Result<void> makeCpioWithTool(const QString& workDir, const QStringList& names, const QString& archivePath,
                                        const QString& format = QStringLiteral("bin"));

// Hand-made cpio archives, for members the real tool would need special
// rights for, or headers it never writes (old binary in big-endian order).
enum class CpioFormat { BinLittle, BinBig, Odc, Newc, Crc };

struct CpioMember {
    QByteArray name;
    quint32 mode = 0100644; // type and permission bits as in st_mode
    QByteArray data;        // file data, or the target of a link
};

// The archive bytes: each member, then the trailer when withTrailer.
QByteArray buildCpio(const QList<CpioMember>& members, CpioFormat format, bool withTrailer = true);

// Runs "7zz a -t7z" in workDir on the given names and writes archivePath
// (an existing file there is replaced).
// The password goes to 7zz on its standard input. Headers are encrypted when
// encryptHeaders. extraSwitches come before "--" (for example "-snl" to store
// links, "-spf" to store the names exactly as given). Gives 7zz's output as
// the error when 7zz fails.
platform::Result<void> makeSevenZip(const QString& workDir, const QStringList& names, const QString& archivePath,
                                    const QString& password, bool encryptHeaders = true,
                                    const QStringList& extraSwitches = {});

// Keeps only the first size bytes of a file.
bool truncateTestFile(const QString& path, qint64 size);
