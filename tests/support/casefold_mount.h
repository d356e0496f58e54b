#pragma once
#include <QString>

#include <memory>

class QProcess;

// A folder on the tests' stand-in for a FAT stick under Linux's FAT driver
// (kestovan-casefold-fs, support/linux/casefold_fs.c): lookups ignore letter
// case, a new file takes the spelling it is made with, and a rename over an
// existing file keeps that file's spelling. The file system is mounted at
// "<parent>/stick" over "<parent>/backing" for the life of the object, with
// a time limit of its own; the destructor unmounts it and ends its process
// by its id. Linux only.
class CaseFoldMount final {
public:
    explicit CaseFoldMount(const QString& parent);
    ~CaseFoldMount();
    CaseFoldMount(const CaseFoldMount&) = delete;
    CaseFoldMount& operator=(const CaseFoldMount&) = delete;

    // True once mounted; otherwise whyNot says why it could not be (no
    // /dev/fuse, the file system not built, the mount refused).
    bool mounted() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }
    // The mount point, no trailing slash.
    QString path() const { return m_mountPoint; }

private:
    QString m_mountPoint;
    QString m_whyNot;
    bool m_mounted = false;
    std::unique_ptr<QProcess> m_process;
};
