#pragma once
#include <QString>
#include <QStringList>

#include <memory>

// Another program taking hold of files at one moment of a replacement: when a
// rename made by this process's system calls has moved target aside (target
// no longer exists and the new file is not yet in its place), the hold
// program (kestovan-hold-file) is started on every file then in target's
// folder but the moved target, the finished new file among them, as a virus
// scan opens a file just written. With holdMovedTarget, the moved target is
// held too, from the moment this process opens it again to move or delete it
// (its rename's own handle is closed by then). The files stay held until
// release() or the end of the object. The moment is taken once.
// Windows only: the renames and opens are watched at the system's own file
// calls (the NtSetInformationFile, NtOpenFile and NtCreateFile that
// kernelbase.dll and kernel32.dll import from ntdll.dll), so the system's
// replace is caught between its two halves.
class HoldWhenTargetMovedAside {
public:
    HoldWhenTargetMovedAside(const QString& target, const QString& holdProgram, bool holdMovedTarget);
    ~HoldWhenTargetMovedAside();

    // False where renames cannot be watched here; whyNot() says why.
    bool watching() const;
    QString whyNot() const;
    // True once the moment came and the files were held; what was held and
    // the path the target had been moved to.
    bool happened() const;
    QStringList heldFiles() const;
    QString movedTo() const;
    // What went wrong when the moment came but the hold could not be taken.
    QString holdError() const;

    // Lets go of the held files (waits for the hold program to end) and
    // watches no more.
    void release();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// True when this Windows program runs under Wine (whose system calls are
// known here); false on Windows itself and on Linux.
bool runsUnderWine();
