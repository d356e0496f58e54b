#pragma once
#include <QString>

// Names of archive members that a Windows file system cannot hold as written:
// a device name (CON, PRN, AUX, NUL, COM0-COM9, LPT0-LPT9 and the like, in
// any letter case, with or without an extension, so "con.txt" and "Com1.jpg"
// too) opens the device instead of a file, and a trailing dot or space is
// dropped, so the member would land in another file than its name says. Such
// members are refused on every system, so that one archive behaves the same
// everywhere.
//
// Why one part of a member's path (the text between separators) is refused,
// or empty when it is acceptable; "." and ".." are left to the caller. The
// text names the part and completes "名字里有…" style predicates: it starts
// with "名字".
QString windowsNamePartProblem(const QString& part);
