#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QString>

namespace resgen {

// The characters the boot font is built for: the level-1 hanzi of GB 2312 in
// the code table's order (with the kit's own three departures from it), 40 to
// a line, then one line of full-width punctuation. Returned as the bytes of
// the file: UTF-8 with a byte-order mark, lines joined by CR LF, no line break
// after the last. On failure says which conversion failed.
platform::Result<QByteArray> buildCharacterList();

} // namespace resgen
