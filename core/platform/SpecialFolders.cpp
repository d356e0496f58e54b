/*
 * Maps two folder numbers to platform paths and answers others with empty text.
 */
#include "core/platform/SpecialFolders.h"

#include "core/platform/Paths.h"

QString specialFolderPath(int csidl)
{
    switch (csidl) {
    case 26:
        return platform::userDataFolder();
    case 20:
        return platform::fontsFolder();
    default:
        return {};
    }
}
