#pragma once
#include "theme/ThemeSettings.h"

#include <QByteArray>
#include <QString>

// The boot menu files: gfba (read for the default entry, the timeout and the
// entry titles) and MENU.LST (its default and timeout lines rewritten by the
// save). Only three keyword lines matter; the rest is carried through.

// The text form both files are read in: a UTF-8 byte-order mark skipped, the
// lines (split at CR LF, lone CR and lone LF) joined with CR LF, characters up
// to and including the space trimmed from both ends. Bytes that are not valid
// UTF-8 are read as GB18030.
QString MenuTextForm(const QByteArray& bytes);

// Fills DefaultEntry, Timeout, MenuTitleCount and MenuTitles from the menu
// values file. A missing or unreadable file, or a missing keyword line, leaves
// the fields concerned as they are.
void ReadMenuValues(ThemeSettings& s, const QString& gfbaPath);

// Rewrites every "default <n>" as "default <entryNumber - 1>" and every
// "timeout <n>" as "timeout <timeoutText>" in the menu file, replacing the
// file atomically. A UTF-8 file is written in the text form, UTF-8 without
// byte-order mark and without a final line break. A file that is not valid
// UTF-8 is edited as bytes: only the matched keyword texts change, every other
// byte stays. Throws AppError when the file is missing, cannot be read or
// cannot be written.
void UpdateMenuFile(const QString& menuPath, int entryNumber, const QString& timeoutText);
