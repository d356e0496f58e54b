#pragma once
#include <QString>

// Deletes silently and permanently. "folder/*" (or another wildcard in the
// last part) deletes the matching entries and keeps the folder; "folder/" and
// "folder" remove the folder with everything in it; a file path deletes the
// file. Links are removed, never followed. True when everything named was
// removed.
bool deletePath(const QString& path);
