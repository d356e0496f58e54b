#pragma once
#include "core/session/BootLimits.h"
#include "core/session/FontFile.h"
#include "core/formats/ThemeSettings.h"

#include <QString>
#include <QStringList>

#include <functional>

class TCustomDiyClass;

// The display-free steps of saving the edited theme and of restoring the
// factory theme. The window (gui/save/) adds
// the questions, the busy state and runs the slow steps off its thread.
//
// Every file the save replaces (the working back.jpg and 16x16.fnt, msg.ok,
// MENU.LST, DeskTop.jpg and each file in Custom) is replaced atomically: a
// crash leaves either the old or the new file whole. The two outside programs
// are judged by their exit code and by what they wrote; a step that fails
// stops the save before anything of it spreads into msg.ok or Custom.

// What one step that runs an outside program came to.
struct StepResult {
    bool ok = true;
    QString step;                // "生成字体" or "打包主题"
    QString program;             // "gfxboot-font" or "cpio"
    QString package;             // its Debian package
    bool missingProgram = false; // the program is not installed
    QString detail;              // the program's own error text, or what the check found
    bool ran = false;            // the program was run (the font step runs only when needed)
    QString problem;             // an input of the save that cannot be used (in the user's
                                 // words, with the system's reason); nothing was replaced
    QString message;             // when set, the whole text to show (a refusal that is no program's fault)
};

// The message shown when a step failed or an input was refused (caption
// "提醒！", error icon).
QString StepFailureText(const StepResult& r);

// Puts the file src in place of dst atomically (both paths as their folder
// resolved them, see CaseFolder); any other spelling of dst's name in its
// folder is removed afterwards, so one file never shows under two names. True
// when copied; a missing source does nothing and returns false (the target
// keeps its content). Throws AppError when the source exists but cannot be copied.
bool InstallCopy(const QString& src, const QString& dst);

// Renames a finished temporary file over dst (as the folder resolved it)
// after flushing it to disk, flushes the folder, and removes any
// other spelling of dst's name. False with *error on failure (tmp is then
// removed).
bool CommitTemporary(const QString& tmp, const QString& dst, QString* error);

// Removes a file of the given name in every letter case spelling.
void RemoveAllSpellings(const QString& path);

struct SaveRequest {
    ThemeSettings settings;
    QString appDataPath;       // ends with "/"
    QString modifyDir;         // no trailing "/"
    QString tempBackgroundNew; // background with the title drawn; may be missing
    QString tempDesktopNew;    // chosen desktop picture; may be missing
    QString entryText;         // the default-entry edit (1-based number; empty: none)
    QString timeoutText;       // the timeout edit (empty: none)
    TCustomDiyClass* catalogue = nullptr; // its Items are stored; may be null
    QString previewFontFolder; // fonts the preview built (PreviewFont.h); may be empty
};

// The save, one step per call in the order the window runs them. Steps that
// write text files throw AppError on failure (which ends the save there); the
// two program steps return a StepResult instead.
class SavePipeline final {
public:
    explicit SavePipeline(SaveRequest request);

    // Checks every input of the save before anything is replaced: the two
    // edits' numbers, the menu file (a regular file within kMaxMenuFileBytes),
    // the new background (a JPEG) and desktop picture, DeskTop.jpg and
    // MYSET (readable), the member list, and the programs the save runs
    // (gfxboot-font only when the font is rebuilt, cpio always). A refused
    // input gives a result with ok false and problem (or missingProgram) set.
    StepResult CheckInputs();
    // gfxboot.cfg of the working copy.
    void WriteThemeConfig();
    // True when the menu typeface or size differs from the loaded one (a
    // change of bold alone does not count).
    bool FontChanged() const;
    // When FontChanged: the font file of the menu typeface is looked up; when
    // one is found, chs.txt is written and gfxboot-font builds the boot font
    // into "16x16.fnt.new", which replaces 16x16.fnt once it checks out and
    // the archive it would make fits the boot loader (see ArchiveFits). No
    // font file found: nothing is built (ok, ran false).
    StepResult BuildFont();
    // The archive the members named in list.txt would make (the titled
    // background in place of back.jpg when there is one) must fit the boot
    // loader's 1 MiB buffer; otherwise the save is refused with a message
    // naming the largest members, before back.jpg, msg.ok or Custom change.
    StepResult ArchiveFits();
    // Names, in Notes, the characters of the menu's titles that the boot font
    // lacks (after a rebuild: that the chosen face lacks).
    void CheckTitleCharacters();
    // The titled background over the working back.jpg, when there is one.
    void InstallBackground();
    // cpio packs the members named in list.txt, in that order, in the old
    // binary format into "msg.ok.new" in the data folder; the new archive is
    // inspected (format, members and their order, at most 1 MiB) and only
    // then replaces msg.ok. Before packing, every JPEG member the boot
    // loader's decoder cannot draw is encoded again as a baseline 4:2:0 JPEG
    // (noted in Notes).
    StepResult PackTheme();
    // Default-entry and timeout lines of MENU.LST: only a value the user
    // changed from the one read at load is written (MenuChangeFromEdits).
    // The settings' DefaultEntry and Timeout then hold what the menu holds.
    // Throws AppError when an edit's text is no number or the menu file
    // cannot be read or written.
    void UpdateMenu();
    // Custom is made; DeskTop.jpg, Custom/Desk.jpg, Custom/MESSAGE and
    // Custom/MENU.LST are replaced.
    void InstallResults();
    // The item choice into MYSET and MYSET into Custom.
    void CommitItems();

    // Every step in order on the calling thread, CheckInputs first, the two
    // program steps run through runSlow (which may run them on another
    // thread and wait). Stops at a refused input or the first failed program
    // step and returns its result; AppError from the other steps passes
    // through.
    StepResult RunAll(const std::function<StepResult(const std::function<StepResult()>&)>& runSlow = {});

    const SaveRequest& request() const { return m_request; }
    // What the save changed on its own and the user should know (each a
    // sentence in Chinese); shown after a successful save.
    const QStringList& Notes() const { return m_notes; }
    // True once BuildFont has run the font tool.
    bool FontToolRan() const { return m_fontToolRan; }

private:
    SaveRequest m_request;
    bool m_fontToolRan = false;
    QStringList m_notes;
    // The members of list.txt with the sizes they will be packed with; font
    // is the boot font file to count (empty: the working 16x16.fnt).
    bool PlannedMembers(const QString& font, QList<PackedMember>* members, QString* error) const;
};

// Stores each element of the catalogue's Items as its choice in MYSET, then
// copies MYSET into Custom.
void CommitItemSelection(TCustomDiyClass& catalogue);

// The file side of restoring the factory theme: the three temporary pictures,
// DeskTop.jpg and MSG.ok are deleted, the working copy is removed, and the
// factory desktop picture Desk.tmp becomes DeskTop.jpg again (atomically).
void RestoreWorkspaceFiles(const QString& appDataPath, const QString& modifyDir, const QStringList& tempPictures);

// Gives every section of the catalogue its factory selection in MYSET and in
// the matching Items, when the catalogue can be unpacked (false otherwise;
// nothing changed). The unpacked folder is always removed again.
bool ResetItemsToFactory(TCustomDiyClass& catalogue);
