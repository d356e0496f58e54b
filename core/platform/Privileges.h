#pragma once
#include <QString>

namespace platform {

// The administrator check: asks the system to enable the named privilege
// ("SeDebugPrivilege") for this process. On Windows the process's access token
// is opened for adjustment, the privilege looked up by name on the local
// system and enabled; true when all three calls succeed (a privilege the
// account does not hold still counts as success, as the system reports that
// only afterwards). Linux has no such privilege: the check reads the
// process's own credentials instead, which always succeeds for a running
// process. The program never needs root.
bool enablePrivilege(const QString& name);

} // namespace platform
