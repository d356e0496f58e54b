#include "core/platform/WindowSystem.h"

namespace platform {

// Every Windows session has its window system, and the Windows platform
// plugin is installed beside the program.
bool CheckWindowSystem(int, char**)
{
    return true;
}

const char* HeadlessPlatform()
{
    return "windows";
}

} // namespace platform
