#pragma once
#include <QString>

// The kit's data folder or a theme folder ("Default", "Modify", the unpacked
// catalogue): the one place where the names the program uses for the files
// in it are matched against the disk without regard to letter case. The
// format readers and writers, the rest of the session and the window take the
// paths it hands out and do not match again. Every call looks at the folder
// as it is at that moment, so a file that an extraction or a save has just
// made is found under its spelling on disk, and a file that does not exist
// (yet) takes the spelling the caller gives.
class CaseFolder final {
public:
    CaseFolder() = default;
    // The folder's path, with or without a trailing "/".
    explicit CaseFolder(const QString& path);

    // The folder's path without a trailing "/".
    const QString& path() const { return m_path; }

    // The path of the member name: an existing entry of any letter case, the
    // exact spelling preferred; otherwise the name as given. A name with "/"
    // parts is matched one part at a time.
    QString file(const QString& name) const;
    // True when a regular file of any letter case is the member name.
    bool hasFile(const QString& name) const;

private:
    QString m_path;
};
