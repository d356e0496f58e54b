#pragma once
#include <QByteArrayView>
#include <QString>

namespace platform {

// True when the bytes are valid UTF-8 (an empty text is).
bool IsValidUtf8(QByteArrayView bytes);

// The text without the characters up to and including the space (blanks,
// tabs, line breaks, other control characters) at both ends.
QString TrimControls(const QString& text);

} // namespace platform
