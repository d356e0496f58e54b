#pragma once
#include <QString>

// 26: the user's data folder; 20: the system fonts folder. Otherwise empty.
// No trailing separator.
QString specialFolderPath(int csidl);
