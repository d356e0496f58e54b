#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace samplekit {

// Path of an outside program (platform::FindProgram): beside this executable
// first, then on PATH. Empty when neither has it.
QString findProgram(const QString& name);

// Runs program through platform::RunProgram with args in workDir, feeding
// stdinData on its standard input
// and writing its standard output to stdoutFile (or collecting it into
// *output when stdoutFile is empty). True when it ran to a normal end with
// exit code 0; otherwise *error says what went wrong, with the program's own
// error text.
bool runProgram(const QString& program, const QStringList& args, const QString& workDir,
                const QByteArray& stdinData, const QString& stdoutFile, QByteArray* output, QString* error);

// An installed font file of the Hei face the kit's gfxboot.cfg names: the
// families its aliases point at, in order, looked up through fontconfig.
// Gives the file's folder and its bare name.
bool findHeiFontFile(QString* folder, QString* fileName, QString* error);

} // namespace samplekit
