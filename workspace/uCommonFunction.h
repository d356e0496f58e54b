#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers for temporary names, running programs, the shell, deleting files and
// the well-known folders. They keep no state.

// Makes a unique file name in the temporary folder (mkstemp): prefix followed
// by six random characters. The file is created to reserve the name and
// deleted again when keep is false. Empty text when no name could be made.
QString MakeTempFileName(const QString& prefix, bool keep);

// Runs a command line (split into program and arguments at blanks, double
// quotes grouping, as QProcess::splitCommand does; no shell is involved) and
// waits up to timeoutMs for it to end; 4294967295 waits
// without limit, 0 does not wait at all (exit code 0, true).
// The working folder is workFolder when that folder exists, else the folder of
// the program when the whole command line is the path of an existing file,
// else the caller's current folder. show is accepted for the callers' sake;
// programs run without a window and with standard input, output and error
// closed to /dev/null.
// False when the program cannot be started (exitCode untouched) or when it did
// not end in time: it is then killed with its whole process group and
// *exitCode becomes 258. A program ended by a signal reports 128 + signal.
bool RunAndWait(const QString& commandLine, quint32* exitCode, quint16 show, const QString& workFolder,
                quint32 timeoutMs);

// True only when RunAndWait returns true and the exit code is 0.
bool RunAndCheck(const QString& commandLine, quint16 show, const QString& workFolder, quint32 timeoutMs);

struct ShellOutcome {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QByteArray errorOutput; // the shell's standard error, at most its last 64 KiB
};

// Runs commandText through /bin/sh -c in workFolder, so "<", ">" and "&&"
// keep their meaning. Standard input and output of the shell are /dev/null.
// True only when the shell ends with exit code 0.
bool RunShellCommand(const QString& commandText, quint16 show, const QString& workFolder,
                     ShellOutcome* outcome = nullptr, quint32 timeoutMs = 4294967295u);

struct ProgramOutcome {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QByteArray out; // standard output, at most maxOutput bytes (the first ones)
    QByteArray err; // standard error, at most maxOutput bytes (the last ones)
};

// Runs program with args (no shell) in workFolder (when not empty), writes
// stdinData to its standard input and closes it, collects its output and waits
// up to timeoutMs (4294967295: no limit). On time-out the process group is
// killed. The program runs in a session of its own, without a controlling
// terminal, so it can never stop to ask a person for input.
ProgramOutcome RunProgram(const QString& program, const QStringList& args, const QString& workFolder,
                          const QByteArray& stdinData, quint32 timeoutMs, qint64 maxOutput = 1 << 20);

// Quotes a name for /bin/sh: single quotes, a ' inside written '\''. A name
// starting with "-" gets "./" in front so no program takes it for an option.
QString ShellQuote(const QString& name);

// Deletes silently and permanently. "folder/*" (or another wildcard in the
// last part) deletes the matching entries and keeps the folder; "folder/" and
// "folder" remove the folder with everything in it; a file path deletes the
// file. Links are removed, never followed. True when everything named was
// removed.
bool ShellDelete(const QString& path);

// 26: the user's data folder; 20: the system fonts folder. Otherwise empty.
// No trailing separator.
QString GetSpecialFolderPath(int csidl);

// Looks for an executable beside this program, then on PATH. Empty when
// missing.
QString FindProgram(const QString& name);
