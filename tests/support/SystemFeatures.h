#pragma once
#include <QString>

// What the tests do to files that only some systems allow: each gives false
// where this system (or this file system) cannot, and the test then skips
// that case, saying why. One file per system: linux/SystemFeatures.cpp,
// windows/SystemFeatures.cpp.

// Sets an environment variable of this process to the whole of value (on
// Windows through the wide calls, so characters outside the code page stay);
// a null value removes it. The current value, null when unset, comes from
// environmentText.
void setEnvironmentText(const char* name, const QString& value);
QString environmentText(const char* name);

// A named pipe at path.
bool makeNamedPipe(const QString& path);

// A symbolic link at link naming target.
bool makeSymbolicLink(const QString& target, const QString& link);

// A link to the folder target at link, made by the host system: on Linux a
// symbolic link; under Wine a Unix symbolic link made by Linux's ln, which
// Wine shows as a reparse point; false on Windows itself. removeHostLink
// removes it the same way (Wine's own removal follows such a link).
bool makeHostFolderLink(const QString& target, const QString& link);
bool removeHostLink(const QString& link);

// True where the file system keeps permission bits (so "private to the
// user" shows in them).
bool keepsPermissionBits();

// Sets the permission bits (with set-user and set-group) of path.
bool setModeBits(const QString& path, unsigned mode);

// True when this process is not stopped by file permissions (root on Linux).
bool permissionsDoNotApply();

// Makes a file or folder unchangeable even for root (chattr +i) or
// changeable again; false where the file system has no such files.
bool setImmutable(const QString& path, bool immutable);

// Makes folder a mount point of itself (a bind mount) or undoes that: a
// mount point cannot be renamed (the system answers "busy") while the
// files in it can still be changed and removed. False where this process
// may not mount (on Linux only root may; Windows has no such folders).
bool bindFolderOnItself(const QString& folder, bool bind);

// The peak memory of this process so far, in KiB: on Linux the peak resident
// memory (VmHWM), on Windows the peak working set. -1 when unknown. A child
// reports its own: the kernel's figure for a finished child (wait4) also
// counts the memory of the parent it was started from.
long peakResidentKiB();

// True when this build runs under AddressSanitizer (memory figures are then
// those of the sanitizer's allocator, not of the program).
inline bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
