#include "SystemFeatures.h"

// The Windows runs (under Wine) make no named pipes, links or modes in the
// file system, and have no immutable files: the cases that need them run on
// Linux.

bool MakeNamedPipe(const QString&)
{
    return false;
}

bool MakeSymbolicLink(const QString&, const QString&)
{
    return false;
}

bool KeepsPermissionBits()
{
    return false;
}

bool SetModeBits(const QString&, unsigned)
{
    return false;
}

bool PermissionsDoNotApply()
{
    return false;
}

bool SetImmutable(const QString&, bool)
{
    return false;
}
