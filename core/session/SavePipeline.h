#pragma once
#include <QImage>
#include "core/session/BootLimits.h"
#include "core/session/FontFile.h"
#include "core/formats/ThemeSettings.h"
#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class ItemCatalogue;

// The display-free steps of saving the edited theme and of restoring the
// factory theme. The window (gui/save/) adds
// the questions, the busy state and runs the slow steps off its thread.
//
// Every file the save replaces (the working back.jpg and 16x16.fnt, msg.ok,
// MENU.LST, DeskTop.jpg and each file in Custom) is replaced atomically: a
// crash leaves either the old or the new file whole. The boot font and the
// archive are made in-process and checked as read back; a step that fails
// stops the save before anything of it spreads into msg.ok or Custom.
//
// The checking step and the font and packing steps give a StepOutcome: it
// fails with the whole text to show (caption "提醒！", error icon) when an
// input was refused, a step failed or what it wrote did not check out. The steps that write files fail with the text of the
// file that could not be written (shown as the window's error).
using StepOutcome = platform::Result<void>;

// Whether a copy's source may be missing: a picture only there when one was
// chosen is optional; a file an earlier step made, or one the kit must hold,
// is required.
enum class CopySource { Optional, Required };

// Puts the file src in place of dst atomically (both paths as their folder
// resolved them, see CaseFolder); any other spelling of dst's name in its
// folder that is a file of its own is removed afterwards, so one file never
// shows under two names (platform::removeOtherSpellings). True when copied;
// a missing optional source does nothing and returns false (the target
// keeps its content), a missing required one fails, naming it. Fails when
// the source exists but cannot be copied.
platform::Result<bool> installCopy(const QString& src, const QString& dst,
                                   CopySource source = CopySource::Optional);

// Renames a finished temporary file over dst (as the folder resolved it)
// after flushing it to disk, flushes the folder, and removes any other
// spelling of dst's name that is a file of its own. Fails when the file
// cannot be put in place (tmp is then removed).
platform::Result<void> commitTemporary(const QString& tmp, const QString& dst);

// Removes a file of the given name in every letter case spelling.
void removeAllSpellings(const QString& path);

// One add-on item's choice as the save stores it in MYSET.
struct ItemChoice {
    QString name;
    bool selected = false;
};

// The request is a set of values: the save may run on any thread, and reads
// nothing that belongs to the window's thread.
struct SaveRequest {
    ThemeSettings settings;
    QString appDataPath;       // ends with "/"
    QString modifyDir;         // no trailing "/"
    QString tempBackgroundNew; // background with the title drawn; may be missing
    // The pixels tempBackgroundNew was encoded from, when the caller still
    // holds them (the session's titled picture): fitting the background then
    // encodes from them instead of decoding the file again. Null: decoded.
    QImage titledPicture;
    QString tempDesktopNew;    // chosen desktop picture; may be missing
    QString entryText;         // the default-entry edit (1-based number; empty: none)
    QString timeoutText;       // the timeout edit (empty: none)
    // The catalogue's item choices as the request was made; stored in MYSET.
    QList<ItemChoice> itemChoices;
    QString previewFontFolder; // fonts the preview built (PreviewFont.h); may be empty
    // This save encodes back.jpg (and bar.jpg when that is not enough) at the
    // highest quality that keeps the archive within the boot loader's buffer.
    bool optimisePictures = false;
    // The "图片优化" box as the person left it, stored in MYSET.
    bool pictureOptimisationChoice = false;
};

// The save, one step per call in the order the window runs them. A failed
// step ends the save there; the files of the last save stay as they were.
class SavePipeline final {
public:
    explicit SavePipeline(SaveRequest request);

    // Checks every input of the save before anything is replaced: the two
    // edits' numbers, the menu file (a regular file within kMaxMenuFileBytes),
    // the new background (a JPEG) and desktop picture, DeskTop.jpg and
    // MYSET (readable) and the member list. A refused input fails with the
    // text saying so.
    StepOutcome checkInputs();
    // gfxboot.cfg of the working copy.
    platform::Result<void> writeThemeConfig();
    // True when the menu typeface or size differs from the loaded one (a
    // change of bold alone does not count).
    bool fontChanged() const;
    // When fontChanged: the font file of the menu typeface is looked up; when
    // one is found, chs.txt is written and the boot font is built
    // (buildMenuBootFont, or taken from the preview's finished build) into
    // "16x16.fnt.new", which replaces 16x16.fnt once it checks out and the
    // archive it would make fits the boot loader (see archiveFits). No font
    // file found: nothing is built (ok, fontToolRan stays false). Fails
    // (outside the step's outcome) when chs.txt or the new font cannot be
    // written.
    platform::Result<StepOutcome> buildFont();
    // The archive the members named in list.txt would make (the titled
    // background in place of back.jpg when there is one) must fit the boot
    // loader's 1 MiB buffer. When it would not and optimisePictures is set,
    // back.jpg is encoded at the highest quality that fits (fitJpegQuality;
    // bar.jpg too, at the lowest quality, when back.jpg alone cannot make
    // room) into a file beside it that installBackground puts in place, and
    // a note names the quality. Otherwise the save is refused with a message
    // naming the largest members (archiveTooLarge then holds), before
    // back.jpg, msg.ok or Custom change. Runs once: when the font step
    // checked the archive already, nothing more is done.
    StepOutcome archiveFits();
    // Names, in Notes, the characters of the menu's titles that the boot font
    // lacks (after a rebuild: that the chosen face lacks).
    void checkTitleCharacters();
    // The titled (or optimised) background over the working back.jpg, when
    // there is one, and an optimised bar.jpg over the working one.
    platform::Result<void> installBackground();
    // The members named in list.txt are packed, in that order, in the old
    // binary format (writeCpioBin) into "msg.ok.new" in the data folder; the new archive is
    // inspected (format, members and their order, at most 1 MiB) and only
    // then replaces msg.ok. Before packing, every JPEG member the boot
    // loader's decoder cannot draw is encoded again as a baseline 4:2:0 JPEG
    // (noted in Notes).
    StepOutcome packTheme();
    // Default-entry and timeout lines of MENU.LST: only a value the user
    // changed from the one read at load is written (menuChangeFromEdits).
    // The settings' DefaultEntry and Timeout then hold what the menu holds,
    // and Warnings names each reason the saved menu would never show the
    // boot screen (bootScreenSkips).
    // Fails when an edit's text is no number or the menu file cannot be read
    // or written.
    platform::Result<void> updateMenu();
    // Custom is made; DeskTop.jpg, Custom/Desk.jpg, Custom/MESSAGE and
    // Custom/MENU.LST are replaced.
    platform::Result<void> installResults();
    // The item choices of the request and the "图片优化" choice into MYSET,
    // and MYSET into Custom.
    platform::Result<void> commitItems();

    // Every step in order on the calling thread, checkInputs first, the font
    // and packing steps run through runSlow (which may run them on another
    // thread and wait). A step that writes files and fails ends the save
    // with its failure. Otherwise the value is the steps' outcome: failed
    // at a refused input or the first failed font or packing step, ok once every
    // step is done.
    platform::Result<StepOutcome> runAll(
        const std::function<platform::Result<StepOutcome>(const std::function<platform::Result<StepOutcome>()>&)>&
            runSlow = {});

    const SaveRequest& request() const { return m_request; }
    // What the save changed on its own and the user should know (each a
    // sentence in Chinese); shown after a successful save.
    const QStringList& notes() const { return m_notes; }
    // Why the saved menu would start without the boot screen (each a
    // sentence in Chinese); the save still counts as done.
    const QStringList& warnings() const { return m_warnings; }
    // True once buildFont has built (or taken) a new boot font.
    bool fontToolRan() const { return m_fontToolRan; }
    // True when the save was refused because the archive would not fit and
    // the pictures were not to be optimised (a save with optimisePictures
    // may then fit it).
    bool archiveTooLarge() const { return m_tooLarge; }
    // True once updateMenu has written the menu file: the request's settings
    // then hold its default entry and timeout.
    bool menuUpdated() const { return m_menuUpdated; }
    // The JPEG quality back.jpg was fitted with (0: not fitted).
    int fittedQuality() const { return m_fittedQuality; }
    // How many encodes fitting it took (0: not fitted).
    int fittedEncodes() const { return m_fittedEncodes; }

private:
    SaveRequest m_request;
    bool m_fontToolRan = false;
    QStringList m_notes;
    QStringList m_warnings;
    // The members of list.txt with the sizes they will be packed with; font
    // is the boot font file to count (empty: the working 16x16.fnt).
    platform::Result<QList<PackedMember>> plannedMembers(const QString& font) const;
    // The check of archiveFits with font as the boot font to count.
    StepOutcome fitArchive(const QString& font);
    // The pictures made smaller, from the titled background (or the working
    // back.jpg) and the working bar.jpg.
    StepOutcome fitPictures(const QList<PackedMember>& members, qint64 size);
    bool m_archiveChecked = false;
    bool m_menuUpdated = false;
    bool m_tooLarge = false;
    int m_fittedQuality = 0;
    int m_fittedEncodes = 0;
    QString m_fittedBackground; // beside back.jpg in the working folder
    QString m_fittedBar;        // beside bar.jpg
};

// Stores each element of the catalogue's Items as its choice in MYSET, then
// copies MYSET into Custom. Fails at the first file that cannot be written.
platform::Result<void> commitItemSelection(ItemCatalogue& catalogue);

// The choices of the catalogue's Items, as a save request carries them.
QList<ItemChoice> itemChoicesOf(const ItemCatalogue& catalogue);

// Stores each choice in the MYSET of the data folder appDataPath (a name
// that cannot be a MYSET key is left out), then copies MYSET into Custom
// when Custom exists. Fails at the first file that cannot be written.
platform::Result<void> storeItemChoices(const QString& appDataPath, const QList<ItemChoice>& choices);

// The file side of restoring the factory theme: the working copy is moved
// aside in one step (moveFolderAside) and MSG.ok deleted, then the moved copy
// and the three temporary pictures are deleted, and the factory desktop
// picture Desk.tmp becomes DeskTop.jpg again (atomically). Fails, naming the
// file, when the working copy cannot be moved or MSG.ok cannot be removed:
// the edited theme then stays whole (the working copy moved back), and a
// save still works. A moved copy that cannot be deleted yet stays out of the
// way until a later start or restore (removeFoldersMovedAside). Fails too
// when Desk.tmp cannot be copied: the theme is restored then, the desktop
// picture is not.
platform::Result<void> restoreWorkspaceFiles(const QString& appDataPath, const QString& modifyDir,
                                             const QStringList& tempPictures);

// Gives every section of the catalogue its factory selection in MYSET and in
// the matching Items, when the catalogue can be unpacked (false otherwise;
// nothing changed). The unpacked folder is always removed again. Fails when
// MYSET cannot be written.
platform::Result<bool> resetItemsToFactory(ItemCatalogue& catalogue);
