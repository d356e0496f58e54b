#pragma once
#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

// One add-on item of the kit's catalogue.
struct TItemRec {
    quint8 Index = 0;   // position of its section among all sections of Config.ini
    QString Name;       // the section name; the item's key in MYSET
    QString Pic;        // its picture, relative to the archive root
    bool Selected = false;
    quint8 Exclusive = 0; // exclusivity group, 0: none
};
using TArrItem = std::vector<TItemRec>;

// Whether an item name can be a key of MYSET that reads back as this item:
// not empty, no "=" and no line break in it (the key would end there, or a
// line of its own would begin), not beginning with ";" (a comment) or "[" (a
// section), and no blank (platform::IsBlank) at either end. The choice of an
// item whose name is not storable is neither read from nor written to MYSET.
bool IsStorableItemName(const QString& name);

// The add-on catalogue: the password-protected archive Res.7z in the data
// folder holds Config.ini and the item pictures. BeginToGetRes unpacks it into
// a private temporary folder, the readers look at the unpacked Config.ini,
// EndToGetRes removes the folder again. The user's choice of items lives in
// section [Kestovan] of MYSET.
// The MYSET key of the editor's picture optimisation choice (beside the
// items' keys, which are the catalogue's item names).
inline constexpr const char* kPictureOptimisationKey = "PictureOptimisation";

class TCustomDiyClass final {
public:
    // The kit's data folder: $XDG_DATA_HOME/Kestovan/, or the folder given
    // (a kit opened from elsewhere, such as a mounted boot stick).
    TCustomDiyClass();
    explicit TCustomDiyClass(const QString& dataFolder);
    ~TCustomDiyClass();
    TCustomDiyClass(const TCustomDiyClass&) = delete;
    TCustomDiyClass& operator=(const TCustomDiyClass&) = delete;

    QString AppDataPath() const { return FAppDataPath; }     // ends with "/"
    QString CustomDiyPath() const { return FCustomDiyPath; } // ends with "/"
    QString TempPath() const { return FTempPath; }           // ends with "/" once set
    QString ErrorMessage() const { return FErrorMessage; }

    // Unpacks Res.7z into a fresh private folder; true on success. On failure
    // ErrorMessage says why (empty when the archive is missing or no 7-Zip
    // archive) and the folder is removed again.
    bool BeginToGetRes();
    // Removes the unpacked folder with everything in it.
    void EndToGetRes();

    // Number of sections of the unpacked Config.ini (0 when there is none).
    // Sections after the 255th are not read.
    quint8 Count() const;
    // Number of all sections of the unpacked Config.ini, also those beyond
    // the 255 that are read, so a longer catalogue can be named.
    int TotalSections() const;
    // Name of the section at that position, or empty.
    QString Names(quint8 index) const;
    // Rebuilds Items from the catalogue: every section with a "png" value.
    // True when at least one item was found.
    bool GetItems();
    TArrItem& Items() { return FItems; }
    const TArrItem& Items() const { return FItems; }

    // The stored choice (MYSET in the Custom folder when it exists, else the
    // one in the data folder; a missing key reads as selected, no file at all
    // as not selected). A name that is not storable reads as a missing key.
    bool Selected(const QString& name) const;
    // Stores the choice in the data folder's MYSET as "1" or "0". A name that
    // is not storable is not written: its key would read back as another item.
    // Fails when MYSET cannot be written.
    platform::Result<void> SetSelected(const QString& name, bool value);

    // The editor's own choice of "图片优化" (picture optimisation), key
    // kPictureOptimisationKey of the same section, read from the same file
    // as Selected; false when missing. Stored like an item's choice.
    bool PictureOptimisation() const;
    platform::Result<void> SetPictureOptimisation(bool on);

    bool Visible(const QString& name) const;             // key "show" of the item, default true
    bool Visibled() const;                               // key "show" of [Config], default true
    bool GetOriginalSelected(const QString& name) const; // key "sel" of the item, default true
    QStringList Imgs(const QString& name) const;         // key "img" of the item, split at ","

private:
    QString catalogueFile() const;
    QString GetPic(const QString& name) const;
    bool readBool(const QString& section, const QString& key) const;
    QString settingsFile() const; // MYSET to read (empty: none)

    QString FAppDataPath;
    QString FCustomDiyPath;
    QString FTempPath;
    QString FErrorMessage;
    TArrItem FItems;
};
