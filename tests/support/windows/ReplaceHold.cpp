/*
 * Catches the moment a file replace in this process has moved its target aside, and has another
 * process hold the folder's files before the replace can go on. The constructor redirects the
 * imports and publishes its State through g_active; the redirected functions run on whatever
 * thread makes the call and reach the State only through that pointer. A rename leads to
 * takeHold(), a later open for deletion to State::opening(), and both start the hold program while
 * the intercepted call waits. The destructor puts the imports back and ends the holders.
 */
#include "ReplaceHold.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <ranges>

#include <windows.h>
#include <winternl.h>

// The renames are watched by putting functions of ours in the import table
// entries through which kernelbase.dll and kernel32.dll call ntdll: the
// system's replace (ReplaceFileW) renames through NtSetInformationFile, so a
// rename that leaves the target missing is seen the moment it returns,
// before the replace goes on; opens (NtOpenFile, NtCreateFile) are watched
// for the moved target being opened again to be moved or deleted.

namespace {

using SetInformationFile = LONG(NTAPI*)(HANDLE, void*, void*, ULONG, int);
using OpenFile = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, void*, ULONG, ULONG);
using CreateFile = LONG(NTAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*, void*, LARGE_INTEGER*, ULONG, ULONG, ULONG,
                                ULONG, void*, ULONG);

// FileRenameInformation and FileRenameInformationEx, and the layout of what
// they are given.
constexpr int kRenameInformation = 10;
constexpr int kRenameInformationEx = 65;
struct RenameInformation {
    union {
        BOOLEAN replaceIfExists;
        ULONG flags;
    };
    HANDLE rootDirectory;
    ULONG fileNameLength;
    // The name runs on past this one element for fileNameLength bytes and need not end in a null.
    WCHAR fileName[1];
};

// Null means no watch: the redirected functions then only forward. One State at a time can be
// published here.
HoldWhenTargetMovedAside::State* g_active = nullptr;
// The originals must be filled before an import is swapped, because our functions call through
// them from then on.
SetInformationFile g_setInformationFile = nullptr;
OpenFile g_openFile = nullptr;
CreateFile g_createFile = nullptr;

bool exists(const QString& path)
{
    return GetFileAttributesW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()))
           != INVALID_FILE_ATTRIBUTES;
}

// Replaces every import table entry of module that holds from with to; true
// when there was one.
bool swapImport(HMODULE module, void* from, void* to)
{
    if (!module)
        return false;
    // A module handle is the address the module is loaded at, and the offsets in its headers count
    // from there.
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return false;
    bool swapped = false;
    // Both tables end with a zeroed element rather than a count, hence the tests on Name and
    // Function.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t) {
            // Entries are matched by resolved address, not by name, so the same function undoes a
            // swap when from and to change places.
            if (reinterpret_cast<void*>(t->u1.Function) != from)
                continue;
            DWORD protection = 0;
            // Import tables are normally read-only once loaded, so the page is opened for the
            // write and its former protection put back. An entry that cannot be opened is left as
            // it was.
            if (!VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &protection))
                continue;
            t->u1.Function = reinterpret_cast<ULONG_PTR>(to);
            VirtualProtect(&t->u1.Function, sizeof t->u1.Function, protection, &protection);
            swapped = true;
        }
    }
    return swapped;
}

// Declared ahead because kWatched needs their addresses, while their bodies need the complete
// State.
LONG NTAPI watchedSetInformationFile(HANDLE file, void* io, void* info, ULONG length, int infoClass);
LONG NTAPI watchedOpenFile(HANDLE* file, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, void* io, ULONG share,
                           ULONG options);
LONG NTAPI watchedCreateFile(HANDLE* file, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, void* io,
                             LARGE_INTEGER* size, ULONG fileAttributes, ULONG share, ULONG disposition, ULONG options,
                             void* ea, ULONG eaLength);

// The system calls watched: ntdll's function, ours, and where the original
// is kept.
struct Watched {
    const char* name;
    void* ours;
    void** original;
};
// The order matters: the constructor takes element 0 as the rename call it cannot do without, and
// the rest as extras.
const Watched kWatched[] = {
    {"NtSetInformationFile", reinterpret_cast<void*>(&watchedSetInformationFile),
     reinterpret_cast<void**>(&g_setInformationFile)},
    {"NtOpenFile", reinterpret_cast<void*>(&watchedOpenFile), reinterpret_cast<void**>(&g_openFile)},
    {"NtCreateFile", reinterpret_cast<void*>(&watchedCreateFile), reinterpret_cast<void**>(&g_createFile)},
};
const wchar_t* const kCallers[] = {L"kernelbase.dll", L"kernel32.dll"};

} // namespace

struct HoldWhenTargetMovedAside::State {
    QString target;
    QString holdProgram;
    bool holdMovedTarget = false;
    // Set once a rename import was swapped; the destructor restores the imports only then.
    bool watching = false;
    QString whyNot;
    bool happened = false;
    QStringList held;
    QString movedTo;
    QString holdError;
    bool busy = false; // inside a hold: this process's own calls pass through
    QProcess holder;
    QProcess movedHolder;

    // Starts the hold program on paths and blocks until it prints HELD, up to 30 seconds for the
    // start and 30 more for the output. Separate channels keep its error text out of that check
    // and available for holdError.
    bool hold(QProcess& process, const QStringList& paths)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(holdProgram, paths);
        if (process.waitForStarted(30000) && process.waitForReadyRead(30000)
            && process.readAllStandardOutput().startsWith("HELD"))
            return true;
        holdError += QStringLiteral("the hold program did not hold %1: %2\n")
                         .arg(paths.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }

    // The moment: the target was just renamed to destination (an NT path).
    void takeHold(const QString& destination)
    {
        const QString folder = QFileInfo(target).absolutePath();
        movedTo = folder + QLatin1Char('/') + destination.mid(destination.lastIndexOf(QLatin1Char('\\')) + 1);
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QStringList paths;
        for (const QString& e : entries) {
            const QString path = folder + QLatin1Char('/') + e;
            // The moved target is left out here; opening() holds it later, if that was asked for.
            if (path.compare(movedTo, Qt::CaseInsensitive) != 0) {
                held << path;
                paths << QDir::toNativeSeparators(path);
            }
        }
        hold(holder, paths);
    }

    // This process opens name (an NT path) with access: the moved target,
    // asked for to be moved or deleted, is held first (the caller's own
    // handle from the rename is closed by then).
    void opening(const QString& name, ACCESS_MASK access)
    {
        // Acts only after the rename was seen, only while no holder of the moved file runs, and
        // only for opens that ask for DELETE access.
        if (!holdMovedTarget || !happened || movedHolder.state() != QProcess::NotRunning || !(access & DELETE))
            return;
        const QString last = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        if (last.compare(QFileInfo(movedTo).fileName(), Qt::CaseInsensitive) != 0)
            return;
        if (hold(movedHolder, {QDir::toNativeSeparators(movedTo)}))
            held << movedTo;
    }
};

namespace {

LONG NTAPI watchedSetInformationFile(HANDLE file, void* io, void* info, ULONG length, int infoClass)
{
    // The real rename runs first, since the check below is about what it left behind; its status
    // goes back to the caller unchanged.
    const LONG status = g_setInformationFile(file, io, info, length, infoClass);
    HoldWhenTargetMovedAside::State* s = g_active;
    // NTSTATUS values below zero are warnings and errors. The file lookup stands last, so it is
    // made only for renames that succeeded.
    if (s && !s->busy && !s->happened && status >= 0
        && (infoClass == kRenameInformation || infoClass == kRenameInformationEx) && !exists(s->target)) {
        // Listing the folder and starting a process open files themselves; without busy those
        // calls would come back into opening(). With happened set, later renames are ignored.
        s->busy = true;
        s->happened = true;
        const auto* rename = static_cast<const RenameInformation*>(info);
        // The length is in bytes: 10 bytes are 5 characters.
        s->takeHold(QString::fromWCharArray(rename->fileName, int(rename->fileNameLength / sizeof(WCHAR))));
        s->busy = false;
    }
    return status;
}

// Common front of both open hooks. It returns before the real open is made, so that open already
// meets the hold.
void opening(const OBJECT_ATTRIBUTES* attributes, ACCESS_MASK access)
{
    HoldWhenTargetMovedAside::State* s = g_active;
    if (!s || s->busy || !attributes || !attributes->ObjectName)
        return;
    s->busy = true;
    s->opening(QString::fromWCharArray(attributes->ObjectName->Buffer,
                                       int(attributes->ObjectName->Length / sizeof(WCHAR))),
               access);
    s->busy = false;
}

LONG NTAPI watchedOpenFile(HANDLE* file, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, void* io, ULONG share,
                           ULONG options)
{
    opening(attributes, access);
    return g_openFile(file, access, attributes, io, share, options);
}

LONG NTAPI watchedCreateFile(HANDLE* file, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, void* io,
                             LARGE_INTEGER* size, ULONG fileAttributes, ULONG share, ULONG disposition, ULONG options,
                             void* ea, ULONG eaLength)
{
    opening(attributes, access);
    return g_createFile(file, access, attributes, io, size, fileAttributes, share, disposition, options, ea, eaLength);
}

} // namespace

HoldWhenTargetMovedAside::HoldWhenTargetMovedAside(const QString& target, const QString& holdProgram,
                                                   bool holdMovedTarget)
    : m_state(std::make_unique<State>())
{
    m_state->target = target;
    m_state->holdProgram = holdProgram;
    m_state->holdMovedTarget = holdMovedTarget;
    // The refused object keeps watching false, so its destructor leaves the running watch's
    // imports alone.
    if (g_active) {
        m_state->whyNot = QStringLiteral("another watch runs");
        return;
    }
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // All originals are looked up before the first swap, so a missing one ends the constructor
    // with the imports untouched.
    for (const Watched& w : kWatched) {
        *w.original = reinterpret_cast<void*>(GetProcAddress(ntdll, w.name));
        if (!*w.original) {
            m_state->whyNot = QStringLiteral("ntdll.dll has no %1").arg(QLatin1String(w.name));
            return;
        }
    }
    // swapImport stands left of || so that it runs for both modules; the other way round, success
    // in the first would skip the second.
    for (const wchar_t* caller : kCallers)
        m_state->watching = swapImport(GetModuleHandleW(caller), *kWatched[0].original, kWatched[0].ours)
                            || m_state->watching;
    if (!m_state->watching) {
        m_state->whyNot = QStringLiteral("neither kernelbase.dll nor kernel32.dll imports NtSetInformationFile");
        return;
    }
    // Results are ignored here: a module need not import the open calls.
    for (const wchar_t* caller : kCallers)
        for (const Watched& w : kWatched | std::views::drop(1))
            swapImport(GetModuleHandleW(caller), *w.original, w.ours);
    // Published last; until now the swapped functions have only forwarded.
    g_active = m_state.get();
}

HoldWhenTargetMovedAside::~HoldWhenTargetMovedAside()
{
    if (m_state->watching) {
        // Cleared first, so calls made while the imports are being restored pass straight through.
        g_active = nullptr;
        for (const wchar_t* caller : kCallers)
            for (const Watched& w : kWatched)
                swapImport(GetModuleHandleW(caller), w.ours, *w.original);
    }
    release();
}

bool HoldWhenTargetMovedAside::watching() const
{
    return m_state->watching;
}

QString HoldWhenTargetMovedAside::whyNot() const
{
    return m_state->whyNot;
}

bool HoldWhenTargetMovedAside::happened() const
{
    return m_state->happened;
}

QStringList HoldWhenTargetMovedAside::heldFiles() const
{
    return m_state->held;
}

QString HoldWhenTargetMovedAside::movedTo() const
{
    return m_state->movedTo;
}

QString HoldWhenTargetMovedAside::holdError() const
{
    return m_state->holdError;
}

void HoldWhenTargetMovedAside::release()
{
    // An object that was refused must not clear the pointer of the watch that is running.
    if (g_active == m_state.get())
        g_active = nullptr; // what this process does from now on is not watched
    for (QProcess* holder : {&m_state->holder, &m_state->movedHolder}) {
        if (holder->state() == QProcess::NotRunning)
            continue;
        // A line and the end of input ask the holder to finish; after 30 seconds it is killed. The
        // last wait collects a killed process and returns at once for one already finished.
        holder->write("\n");
        holder->closeWriteChannel();
        if (!holder->waitForFinished(30000))
            holder->kill();
        holder->waitForFinished(30000);
    }
}

bool runsUnderWine()
{
    // Wine's ntdll exports this function and the one of Windows does not.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
