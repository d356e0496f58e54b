#include "core/platform/FileNames.h"

#include <QFileInfo>

namespace platform {

bool existsCi(const QString& path)
{
    return QFileInfo::exists(resolveCi(path));
}

bool fileExistsCi(const QString& path)
{
    return QFileInfo(resolveCi(path)).isFile();
}

EntryKind reparsePointKind(quint32 tag, bool folder)
{
    constexpr quint32 nameSurrogate = 0x20000000;
    constexpr quint32 unixSocket = 0x80000023; // IO_REPARSE_TAG_AF_UNIX
    if (tag == 0 || (tag & nameSurrogate))
        return EntryKind::Link;
    if (tag == unixSocket)
        return EntryKind::Other;
    return folder ? EntryKind::Folder : EntryKind::File;
}

} // namespace platform
