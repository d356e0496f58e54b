#include "core/platform/TextCodec.h"

#include <windows.h>

namespace platform {

namespace {

constexpr UINT kGb18030 = 54936;

} // namespace

QString FromGb18030(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int n = MultiByteToWideChar(kGb18030, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return QString::fromLatin1(bytes);
    QString text(n, Qt::Uninitialized);
    MultiByteToWideChar(kGb18030, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t*>(text.data()), n);
    return text;
}

QByteArray ToGb18030(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int n = WideCharToMultiByte(kGb18030, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return text.toUtf8();
    QByteArray bytes(n, Qt::Uninitialized);
    WideCharToMultiByte(kGb18030, 0, wide, int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

} // namespace platform
