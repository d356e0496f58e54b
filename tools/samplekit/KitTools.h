#pragma once
#include "core/platform/Result.h"
#include "core/session/FontFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace samplekit {

// Path of an outside program (platform::findProgram): beside this executable
// first, then on PATH. Empty when neither has it.
QString findProgram(const QString& name);

// Runs program through platform::runProgram with args in workDir, feeding
// stdinData on its standard input and writing its standard output to
// stdoutFile (or collecting it when stdoutFile is empty). When it ran to a
// normal end with exit code 0, gives what it wrote on its standard output
// (empty when that went to stdoutFile); otherwise says what went wrong, with
// the program's own error text.
platform::Result<QByteArray> runProgram(const QString& program, const QStringList& args, const QString& workDir,
                                        const QByteArray& stdinData, const QString& stdoutFile);

// An installed font file of the Hei face the kit's gfxboot.cfg names: the
// families its aliases point at, in order, looked up through fontconfig; in
// a collection, the face of that family.
platform::Result<FoundFontFile> findHeiFontFile();

} // namespace samplekit
