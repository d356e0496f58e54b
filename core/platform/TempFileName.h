#pragma once
#include <QString>

// Makes a unique file name in the temporary folder, as the system makes them
// (platform::makeUniqueTempFile): a name starting with prefix. The file is created to reserve the name and
// deleted again when keep is false. Empty text when no name could be made.
QString makeTempFileName(const QString& prefix, bool keep);
