#pragma once
#include "core/formats/ThemeSettings.h"
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The boot menu files: gfba (read for the entry titles) and MENU.LST (read
// for the default entry and the timeout, and those two lines rewritten by the
// save).
//
// A menu is read line by line as the boot loader reads it: a line ends at
// LF, CR LF or a lone CR; a command is the first word of a line after
// optional blanks (space, tab), followed by blanks or "=" and then its
// argument; a line whose first word starts with "#" is a comment. The lines
// before the first "title" or "iftitle" line are the menu's global part:
// only there do "default" and "timeout" set the menu's default entry and
// timeout, and of several such lines the last one counts. An entry is a line
// whose command is "title" followed by a blank or a tab. Command words match
// in any letter case. Everything else is carried through byte for byte.

// Largest menu file read, in bytes.
inline constexpr qint64 kMaxMenuFileBytes = 64ll * 1024 * 1024;

// The last "default" or "timeout" line of the global part.
struct MenuValueLine {
    bool present = false;  // there is such a line
    bool numeric = false;  // its argument is a plain decimal number: digits, then a blank or the line's end
    qint64 number = 0;     // that number ("007" gives 7)
    QString argument;      // the argument as written, up to the line's end
    qsizetype lineEnd = 0;     // byte offset behind the line (and its line break)
    qsizetype digitsStart = 0; // byte offsets of the number's digits, when numeric
    qsizetype digitsEnd = 0;
};

struct MenuScan {
    MenuValueLine defaultEntry;
    MenuValueLine timeout;
    QStringList titles;      // the text of each entry line after "title" and its blanks
    QByteArray lineBreak;    // the first line break of the file, or empty when it has none
    qsizetype bodyStart = 0; // 3 behind a UTF-8 byte-order mark, else 0
    bool globalPassword = false; // a "password" line in the global part
    bool globalGfxmenu = false;  // a "gfxmenu" line in the global part
};

// Scans a menu file's bytes in one pass. When a title is not valid UTF-8,
// every title is read as GB18030 (GBK is common in Chinese kits), as the boot
// screen program reads the menu; the command words are ASCII in both.
MenuScan scanMenu(const QByteArray& bytes);

// Why the boot loader would start a menu without ever showing the boot
// screen: the global timeout is 0 (the default entry boots at once), a
// global "password" line (the text menu is shown instead), or no "gfxmenu"
// line before the first entry (the theme is never loaded).
enum class BootScreenSkip { TimeoutZero, Password, NoGfxmenu };

// The reasons that hold for a menu file's bytes (UTF-8 or GBK), in the order
// above; empty when the boot screen is shown.
QList<BootScreenSkip> bootScreenSkips(const QByteArray& menuBytes);

// Reads a menu file (a path the caller has resolved; a regular file
// of at most kMaxMenuFileBytes). Fails with a message in the user's
// language naming the file followed by the system's reason.
platform::Result<QByteArray> readMenuFileBytes(const QString& path);

// Fills the menu values of the settings: MenuTitleCount and MenuTitles from
// the menu values file gfba (a missing file, or one without entries, leaves
// them as they are); DefaultEntry, Timeout, DefaultEntryOther and
// TimeoutOther from the menu file MENU.LST, which is what boots and what the
// save edits, so the window shows the values of the last save. A value the
// menu does not give is empty. Fails (naming the file) when a file exists
// but cannot be read or is too large; the values of that file are then empty
// or left as they were, and the other file's values are still filled.
platform::Result<void> readMenuValues(ThemeSettings& s, const QString& gfbaPath, const QString& menuPath);

// The most entries the preview's menu label holds. Even at the smallest font
// the 600-pixel preview shows fewer, so later entries could never be seen,
// and laying out the text of a huge menu would hold up the start.
inline constexpr int kMenuLabelMaxTitles = 1000;

// The menu label's text: MenuTitles with LF line breaks, cut behind the
// first kMenuLabelMaxTitles entries.
QString menuLabelText(const QString& menuTitles);
// The titles of MenuTitles one by one (each ends with "\r\n\r\n"), at most
// kMenuLabelMaxTitles.
QStringList menuTitleList(const QString& menuTitles);

// What the save writes into the menu file; a value not set is left alone.
struct MenuChange {
    std::optional<qint64> defaultEntry; // 0-based entry number
    std::optional<qint64> timeout;      // seconds

    bool isEmpty() const { return !defaultEntry && !timeout; }
};

// The text the default-entry edit shows for the settings: DefaultEntry + 1
// (the window counts entries from 1), or empty when the menu gives none.
QString defaultEntryShown(const ThemeSettings& s);

// The text an edit keeps after a change (the guards of the two menu edits).
// Text that is no whole number, or -1, goes back to the value shown at
// load. The default entry is held to the number of titles, the timeout to
// 30 seconds, unless the number is the one the menu already gives (a menu
// may count entries the editor does not show, or wait longer than 30 s).
QString guardDefaultEntryText(const QString& text, const ThemeSettings& s);
QString guardTimeoutText(const QString& text, const ThemeSettings& s);

// The change a save makes from the two edits' texts and the values read at
// load: only a value that differs from the menu's is set; an empty edit, and
// a value the menu gives as something other than a number ("default saved"),
// set nothing. The default entry written is never below 0. Fails when a
// text is neither empty nor a whole number.
platform::Result<MenuChange> menuChangeFromEdits(const QString& entryText, const QString& timeoutText,
                                                 const ThemeSettings& loaded);

// The menu file's bytes with the change applied: the number of the last
// default or timeout line of the global part replaced (blanks, "=", the rest
// of the line and every other byte kept); a line with an argument that is
// no number left as it is; a missing line added ("timeout <n>" or
// "default <n>" with the file's own line break) behind the other one, or at
// the start of the file when there is neither.
QByteArray applyMenuChange(const QByteArray& bytes, const MenuChange& change);

// Applies the change to the menu file and replaces it atomically (a link is
// written through to its target); a change that leaves the bytes as they are
// writes nothing. Fails when the file is missing, cannot be read, is too
// large or cannot be written.
platform::Result<void> updateMenuFile(const QString& menuPath, const MenuChange& change);
