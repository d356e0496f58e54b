#pragma once
#include "core/platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the kit's boot loader takes from a theme archive: it reads the whole
// archive into a 1 MiB buffer (a longer one is cut without a word), and its
// JPEG decoder draws only baseline, 8-bit, three-component pictures with
// 4:2:0 sampling and no restart markers (others come out black, and a
// restart marker spoils every later picture of that boot). A large boot font
// alone is fine.

inline constexpr qint64 kBootArchiveMaxBytes = 1'048'576;

struct PackedMember {
    QString name;
    qint64 size = 0;
};

// The length of the old binary cpio archive writeCpioBin (like GNU cpio)
// writes for these members: per member a 26-byte header, the name with its
// NUL and the data, each padded to an even length, then the trailer, all
// padded to 512-byte blocks.
qint64 cpioBinArchiveSize(const QList<PackedMember>& members);

// The largest size the member at index may have for the archive of members
// to stay within kBootArchiveMaxBytes (0 or less: not even an empty one
// fits).
qint64 memberRoom(QList<PackedMember> members, qsizetype index);

// The members named in the working folder's list.txt with the sizes they
// would be packed with: font and background (when not empty and, for the
// background, a file) in place of 16x16.fnt and back.jpg. A failure when the
// list cannot be read.
platform::Result<QList<PackedMember>> plannedThemeMembers(const QString& modifyDir, const QString& font,
                                                          const QString& background);

// The budget line of the preview: the archive's expected size against the
// boot loader's 1 MiB and whether every title character is within the boot
// font's reach. text is short, two lines (size; reach), for the title band
// at the end of the read-out line; tip says it in whole
// sentences, warn marks a budget the save will not keep as things stand (too
// large without picture optimisation, or title characters out of reach).
struct ArchiveBudget {
    QString text;
    QString tip;
    bool warn = false;
};
ArchiveBudget describeArchiveBudget(qint64 expectedBytes, bool optimisePictures, qsizetype unreachableTitleCharacters);
// How many different characters of titles are among characters (those the
// boot font lacks or cannot reach): the count the budget names.
qsizetype titleCharactersAmong(const QString& titles, const QList<char32_t>& characters);

// The message that refuses an archive of archiveSize bytes: its size, the
// largest members with theirs, and what makes them smaller.
QString archiveTooLargeText(qint64 archiveSize, QList<PackedMember> members);

// Whether JPEG bytes keep to the boot loader's decoder; when not, the
// failure says how they break it (in Chinese, for the save's notes).
platform::Result<void> jpegFitsBootLoader(const QByteArray& jpeg);
