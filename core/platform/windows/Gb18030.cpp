#include "core/platform/TextCodec.h"

#include <windows.h>

namespace platform {

namespace {

// GB18030 where the system has it (Windows since Vista); else GBK, code page
// 936, the part of it Chinese Windows writes its files in (Wine has only
// that one).
UINT codePage()
{
    static const UINT page = IsValidCodePage(54936) ? 54936 : 936;
    return page;
}

} // namespace

QString fromGb18030(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int n = MultiByteToWideChar(codePage(), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return QString::fromLatin1(bytes);
    QString text(n, Qt::Uninitialized);
    MultiByteToWideChar(codePage(), 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(text.data()), n);
    return text;
}

QByteArray toGb18030(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int n = WideCharToMultiByte(codePage(), 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return text.toUtf8();
    QByteArray bytes(n, Qt::Uninitialized);
    WideCharToMultiByte(codePage(), 0, wide, int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

} // namespace platform
