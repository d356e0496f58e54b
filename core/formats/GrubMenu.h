#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The kit's GRUB2 menu, grub.cfg: read for its entry titles, its default
// entry and timeout, and edited by the save so that it boots the same
// default entry after the same timeout as MENU.LST and shows the theme the
// save writes.
//
// The file is read with GRUB2's own quoting rules: a word may hold 'single
// quoted' text (taken as it is, line breaks too), "double quoted" text (where
// a backslash escapes $, ", \ and a line break) and unquoted text (where a
// backslash escapes the next byte, and a backslash before a line break joins
// two lines). "#" at the start of a word starts a comment up to the line's
// end. A statement ends at a line break, ";", "{" or "}"; "{" and "}" open
// and close a block (a menuentry's, a submenu's or a function's body). The
// file's top level is what lies outside every block and outside every
// if/for/while/until ... fi/done: only there are "set default=",
// "set timeout=" and "set timeout_style=" read and edited (the last one
// counts, as GRUB2 runs the file from top to bottom before it shows the
// menu). Nothing inside a block is ever changed. Every byte not named in an
// edit stays as it was; a file that is not UTF-8 is edited as bytes.

// The largest grub.cfg read, in bytes.
inline constexpr qint64 kMaxGrubMenuBytes = 64ll * 1024 * 1024;

// A top-level "set NAME=VALUE" statement (the last one of its name).
struct GrubSetting {
    bool present = false;
    bool numeric = false;      // the value is a plain decimal number
    qint64 number = 0;
    QByteArray value;          // the value as GRUB2 reads it (quotes removed)
    qsizetype valueStart = 0;  // byte range of the value as written (quotes included)
    qsizetype valueEnd = 0;
};

struct GrubMenuScan {
    bool readable = true;        // false: problem says why the file cannot be edited
    QString problem;
    bool utf8 = true;            // every byte (past a byte-order mark) is valid UTF-8
    bool byteOrderMark = false;  // the file starts with the UTF-8 byte-order mark
    QStringList titles;          // the titles of the top-level menuentry and submenu lines
    GrubSetting defaultEntry;
    GrubSetting timeout;
    GrubSetting timeoutStyle;
    GrubSetting gfxmode;
    GrubSetting theme;
    // The words of every top-level statement outside blocks (inside
    // if ... fi too), each joined by one blank, for finding lines already there.
    QList<QByteArray> statements;
    // Byte offset of the line where the first top-level statement holding a
    // menuentry or submenu starts; -1 when there is none.
    qsizetype firstEntryLine = -1;
    // The file's first line break, LF or CR LF; empty when it has none (a
    // lone CR breaks no line for GRUB2).
    QByteArray lineBreak;
    qsizetype bodyStart = 0;     // 3 behind a byte-order mark, else 0
};

// Scans grub.cfg's bytes in one pass. A file with NUL bytes, a quote that is
// never closed or braces that do not pair up is not readable (problem says
// which, and where).
GrubMenuScan scanGrubMenu(const QByteArray& bytes);

// The lines that connect the theme of the given background size, in the
// order they are added: the video, gfxterm and png modules, the menu font,
// the gfxmode, gfxterm as the output and the theme.
QList<QByteArray> grubThemeLines(QSize gfxmode);

// One line the edit changed: its 1-based number in the new file, the line
// before (empty for a line added) and after.
struct GrubLineChange {
    int line = 0;
    QString before;
    QString after;
};

struct GrubMenuEdit {
    QByteArray bytes;              // the new file (the old one when refused)
    QList<GrubLineChange> changes; // empty when nothing changed
    // Sentences in the user's language: the file was left alone and why, it
    // is not UTF-8, a value that is no number was left alone.
    QStringList notes;
    // Why the edited menu would not show at a UEFI start (timeout 0,
    // timeout_style hidden or countdown).
    QStringList warnings;
    bool refused = false;          // the file could not be edited (notes say why)
};

// The edit the save makes: the top-level default and timeout set to the
// given values (a number replaced in place, quotes kept; a value that is no
// number left alone), the theme lines added where a top-level statement of
// the same words is missing (the gfxmode and theme values changed in place
// where they differ), every added line before the first top-level menuentry
// (at the end when there is none) with the file's own line break. A second
// edit with the same values changes nothing.
GrubMenuEdit editGrubMenu(const QByteArray& bytes, std::optional<qint64> defaultEntry,
                          std::optional<qint64> timeout, QSize gfxmode);

// Reads grub.cfg (a path the caller has resolved; a regular file of at most
// kMaxGrubMenuBytes). Fails with a message naming the file and the reason.
platform::Result<QByteArray> readGrubMenuBytes(const QString& path);
