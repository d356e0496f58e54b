#pragma once
#include <QString>

namespace platform {

// Linux has no debug privilege to enable; the check reads the process's own
// credentials instead, which always succeeds for a running process. The
// program never needs root.
bool EnablePrivilege(const QString& name);

} // namespace platform
