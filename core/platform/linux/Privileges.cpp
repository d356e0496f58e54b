/*
 * Changes no privilege: the name is ignored and ids are only read.
 */
#include "core/platform/Privileges.h"

#include <unistd.h>

namespace platform {

bool enablePrivilege(const QString&)
{
    uid_t r = 0, e = 0, s = 0;
    return ::getresuid(&r, &e, &s) == 0;
}

} // namespace platform
