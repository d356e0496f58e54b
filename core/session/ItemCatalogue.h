#pragma once
#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

// One add-on item of the kit's catalogue.
struct CatalogueItem {
    quint8 index = 0;   // position of its section among all sections of Config.ini
    QString name;       // the section name; the item's key in MYSET
    QString picture;        // its picture, relative to the archive root
    bool selected = false;
    quint8 exclusive = 0; // exclusivity group, 0: none
};
using CatalogueItems = std::vector<CatalogueItem>;

// Whether an item name can be a key of MYSET that reads back as this item:
// not empty, no "=" and no line break in it (the key would end there, or a
// line of its own would begin), not beginning with ";" (a comment) or "[" (a
// section), and no blank (platform::isBlank) at either end. The choice of an
// item whose name is not storable is neither read from nor written to MYSET.
bool isStorableItemName(const QString& name);

// The add-on catalogue: the password-protected archive Res.7z in the data
// folder holds Config.ini and the item pictures. unpack unpacks it into
// a private temporary folder, the readers look at the unpacked Config.ini,
// removeUnpacked removes the folder again. The user's choice of items lives in
// section [Kestovan] of MYSET.
// The MYSET key of the editor's picture optimisation choice (beside the
// items' keys, which are the catalogue's item names).
inline constexpr const char* kPictureOptimisationKey = "PictureOptimisation";

class ItemCatalogue final {
public:
    // The kit's data folder: $XDG_DATA_HOME/Kestovan/, or the folder given
    // (a kit opened from elsewhere, such as a mounted boot stick).
    ItemCatalogue();
    explicit ItemCatalogue(const QString& dataFolder);
    ~ItemCatalogue();
    ItemCatalogue(const ItemCatalogue&) = delete;
    ItemCatalogue& operator=(const ItemCatalogue&) = delete;

    QString dataFolder() const { return m_dataFolder; }     // ends with "/"
    QString customFolder() const { return m_customFolder; } // ends with "/"
    QString tempPath() const { return m_tempPath; }           // ends with "/" once set
    QString errorMessage() const { return m_errorMessage; }

    // Unpacks Res.7z into a fresh private folder; true on success. On failure
    // errorMessage says why (empty when the archive is missing or no 7-Zip
    // archive) and the folder is removed again.
    bool unpack();
    // Removes the unpacked folder with everything in it.
    void removeUnpacked();

    // Number of sections of the unpacked Config.ini (0 when there is none).
    // Sections after the 255th are not read.
    quint8 sectionCount() const;
    // Number of all sections of the unpacked Config.ini, also those beyond
    // the 255 that are read, so a longer catalogue can be named.
    int totalSections() const;
    // Name of the section at that position, or empty.
    QString sectionName(quint8 index) const;
    // Rebuilds Items from the catalogue: every section with a "png" value.
    // True when at least one item was found.
    bool loadItems();
    CatalogueItems& items() { return m_items; }
    const CatalogueItems& items() const { return m_items; }

    // The stored choice (MYSET in the Custom folder when it exists, else the
    // one in the data folder; a missing key reads as selected, no file at all
    // as not selected). A name that is not storable reads as a missing key.
    bool selected(const QString& name) const;
    // Stores the choice in the data folder's MYSET as "1" or "0". A name that
    // is not storable is not written: its key would read back as another item.
    // Fails when MYSET cannot be written.
    platform::Result<void> setSelected(const QString& name, bool value);

    // The editor's own choice of "图片优化" (picture optimisation), key
    // kPictureOptimisationKey of the same section, read from the same file
    // as Selected; false when missing. Stored like an item's choice.
    bool pictureOptimisation() const;
    platform::Result<void> setPictureOptimisation(bool on);

    bool visible(const QString& name) const;             // key "show" of the item, default true
    bool catalogueVisible() const;                               // key "show" of [Config], default true
    bool selectedByDefault(const QString& name) const; // key "sel" of the item, default true
    QStringList images(const QString& name) const;         // key "img" of the item, split at ","

private:
    QString catalogueFile() const;
    QString pictureOf(const QString& name) const;
    bool readBool(const QString& section, const QString& key) const;
    QString settingsFile() const; // MYSET to read (empty: none)

    QString m_dataFolder;
    QString m_customFolder;
    QString m_tempPath;
    QString m_errorMessage;
    CatalogueItems m_items;
};
