#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace resgen {

// One file the program carries as a resource: its resource name (the alias the
// program asks for, such as "close21"), the file name written to the output
// folder, and the file's bytes.
struct Resource {
    QString name;
    QString fileName;
    QByteArray data;
};

// Draws every picture of the program: window chrome, picture buttons with
// their hover variants, the timeout bar, the item dialog's bars, the add-on
// button and the program icon in six sizes. The drawing uses fixed
// geometry, colours and installed fonts only, so the bytes are the same on
// every run. On failure says which picture could not be encoded.
platform::Result<QList<Resource>> drawArtwork();

} // namespace resgen
