/*
 * Unpacks the item archive Res.7z into a temporary folder, reads the items from the Config.ini
 * inside, and keeps the user's choices in a separate settings file, MYSET. In Config.ini each
 * section is an item name and its keys hold the picture, the images and the flags. unpack has to
 * succeed before loadItems or the catalogue queries find anything; until then they see an empty
 * path and give their defaults. The settings methods do not depend on it. m_tempPath is the shared
 * state: it is set while an unpacked folder exists, and that folder goes with the object.
 */
#include "core/session/ItemCatalogue.h"

#include "core/session/SevenZip.h"
#include "core/session/CaseFolder.h"
#include "core/platform/FileNames.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/platform/Settings.h"
#include "core/platform/TextCodec.h"
#include "core/formats/IniFile.h"
#include "core/platform/TempFileName.h"
#include "core/platform/DeletePath.h"
#include "core/platform/SpecialFolders.h"
#include "core/formats/IniValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

const QString kSettingsSection = QStringLiteral("Kestovan");

QStringList allCatalogueSections(const QString& file)
{
    if (file.isEmpty())
        return {};
    IniFile ini;
    // A file that cannot be read has no sections.
    static_cast<void>(ini.load(file));
    return ini.sections();
}

// Caps the list at 255 sections, so that the count and each index (0 to 254) fit the quint8 used
// for them. Without the cap, 256 sections would be counted as 0.
QStringList catalogueSections(const QString& file)
{
    QStringList sections = allCatalogueSections(file);
    if (sections.size() > 255)
        sections = sections.mid(0, 255);
    return sections;
}

} // namespace

// The name becomes a key in an INI file. An equals sign or line break would split it, a leading
// semicolon or bracket would turn the line into a comment or a section, and blanks at the ends
// would not survive reading, so the name would not be found again.
bool isStorableItemName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\r'))
        || name.contains(QLatin1Char('\n')))
        return false;
    if (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        return false;
    return platform::trimBlanks(name) == name;
}

ItemCatalogue::ItemCatalogue()
    : ItemCatalogue(specialFolderPath(26) + QStringLiteral("/Kestovan/"))
{
}

// m_customFolder is built from m_dataFolder, so m_dataFolder has to be initialised first, which
// means declared first in the class.
ItemCatalogue::ItemCatalogue(const QString& dataFolder)
    : m_dataFolder(platform::withSlash(dataFolder))
    , m_customFolder(m_dataFolder + QStringLiteral("Custom/"))
{
}

ItemCatalogue::~ItemCatalogue()
{
    removeUnpacked();
}

bool ItemCatalogue::unpack()
{
    // A folder left from an earlier unpacking is not needed any more.
    removeUnpacked();
    m_errorMessage.clear();
    const QString name = makeTempFileName(QString(), false);
    if (name.isEmpty()) {
        m_tempPath.clear();
        m_errorMessage = QCoreApplication::translate("ItemCatalogue", "无法在 %1 中取得临时文件夹的名字").arg(platform::displayPath(platform::tempFolder()));
        return false;
    }
    // The folder is made here, private to this user, and must be new: the
    // archive is never unpacked into a folder someone else put in its place,
    // and only a folder made here is ever removed again.
    if (const platform::Result<void> made = platform::makeNewPrivateFolder(name); !made) {
        m_errorMessage = QCoreApplication::translate("ItemCatalogue", "无法创建文件夹 %1：%2").arg(platform::displayPath(name), made.error());
        return false;
    }
    // Set only once the folder has been made here. On the earlier failures it stays empty, so
    // removeUnpacked has nothing to delete.
    m_tempPath = platform::withSlash(name);
    const QString archive = CaseFolder(m_dataFolder).file(QStringLiteral("Res.7z"));
    const platform::Result<void> extracted = extractArchive(archive, name, platform::resArchivePassword());
    m_errorMessage = extracted.error();
    const bool ok = extracted.ok();
    if (!ok) {
        qCDebug(lcTrace) << "catalogue not unpacked:" << m_errorMessage;
        // A failed extraction may leave some of the files behind. Removing them keeps the queries
        // from reading half a catalogue.
        removeUnpacked();
    }
    return ok;
}

void ItemCatalogue::removeUnpacked()
{
    if (m_tempPath.isEmpty())
        return;
    deletePath(platform::withoutSlash(m_tempPath));
    // Clearing the path makes a second call do nothing and turns the catalogue queries back to
    // their defaults.
    m_tempPath.clear();
}

// The queries get their file here, so an archive that was not unpacked and one without a
// Config.ini look the same to them: an empty path.
QString ItemCatalogue::catalogueFile() const
{
    if (m_tempPath.isEmpty())
        return {};
    const QString file = CaseFolder(m_tempPath).file(QStringLiteral("Config.ini"));
    return QFileInfo(file).isFile() ? file : QString();
}

quint8 ItemCatalogue::sectionCount() const
{
    return quint8(catalogueSections(catalogueFile()).size());
}

// Counts without the cap, so a result above sectionCount shows that sections were left out.
int ItemCatalogue::totalSections() const
{
    return int(allCatalogueSections(catalogueFile()).size());
}

QString ItemCatalogue::sectionName(quint8 index) const
{
    const QStringList sections = catalogueSections(catalogueFile());
    return index < sections.size() ? sections.at(index) : QString();
}

QString ItemCatalogue::pictureOf(const QString& name) const
{
    const QString file = catalogueFile();
    if (file.isEmpty())
        return {};
    return readIniValue(file, name, QStringLiteral("png"), IniValueType::String, QString()).toString();
}

bool ItemCatalogue::loadItems()
{
    m_items.clear();
    const QStringList sections = catalogueSections(catalogueFile());
    for (int i = 0; i < sections.size(); ++i) {
        CatalogueItem rec;
        // The index is the section's position in the file, not in m_items. If the first section
        // has no picture and is skipped, the first item stored has index 1.
        rec.index = quint8(i);
        rec.name = sections.at(i);
        rec.picture = pictureOf(rec.name);
        if (!rec.name.isEmpty() && !rec.picture.isEmpty())
            m_items.push_back(rec);
    }
    return !m_items.empty();
}

// A MYSET in the Custom folder wins over the one in the data folder. The path is empty when
// neither exists.
QString ItemCatalogue::settingsFile() const
{
    QString file = CaseFolder(m_customFolder).file(QStringLiteral("MYSET"));
    if (!QFileInfo(file).isFile()) {
        file = CaseFolder(m_dataFolder).file(QStringLiteral("MYSET"));
        if (!QFileInfo(file).isFile())
            return {};
    }
    return file;
}

bool ItemCatalogue::pictureOptimisation() const
{
    const QString file = settingsFile();
    if (file.isEmpty())
        return false;
    return readIniValue(file, kSettingsSection, QLatin1String(kPictureOptimisationKey), IniValueType::Bool, false)
        .toBool();
}

platform::Result<void> ItemCatalogue::setPictureOptimisation(bool on)
{
    QDir().mkpath(m_dataFolder);
    return writeIniValue(CaseFolder(m_dataFolder).file(QStringLiteral("MYSET")), kSettingsSection,
                         QLatin1String(kPictureOptimisationKey), on, IniValueType::Bool);
}

bool ItemCatalogue::selected(const QString& name) const
{
    const QString file = settingsFile();
    if (file.isEmpty())
        return false;
    // A name that cannot be a key has no stored choice and counts as selected, the same answer a
    // storable name without an entry gets below. With no settings file at all the answer is false.
    if (!isStorableItemName(name))
        return true;
    return readIniValue(file, kSettingsSection, name, IniValueType::Bool, true).toBool();
}

platform::Result<void> ItemCatalogue::setSelected(const QString& name, bool value)
{
    // Nothing is stored for such a name, yet the call succeeds, so one odd name does not make
    // saving the choices fail.
    if (!isStorableItemName(name)) {
        qCDebug(lcTrace) << "item choice not stored, the name cannot be a MYSET key:" << name;
        return {};
    }
    QDir().mkpath(m_dataFolder);
    return writeIniValue(CaseFolder(m_dataFolder).file(QStringLiteral("MYSET")), kSettingsSection, name, value,
                         IniValueType::Bool);
}

// True is the answer for a missing file as well as for a missing key, so an item is shown and
// preselected unless the catalogue says otherwise.
bool ItemCatalogue::readBool(const QString& section, const QString& key) const
{
    const QString file = catalogueFile();
    if (file.isEmpty())
        return true;
    return readIniValue(file, section, key, IniValueType::Bool, true).toBool();
}

bool ItemCatalogue::visible(const QString& name) const
{
    return readBool(name, QStringLiteral("show"));
}

bool ItemCatalogue::catalogueVisible() const
{
    return readBool(QStringLiteral("Config"), QStringLiteral("show"));
}

bool ItemCatalogue::selectedByDefault(const QString& name) const
{
    return readBool(name, QStringLiteral("sel"));
}

QStringList ItemCatalogue::images(const QString& name) const
{
    const QString file = catalogueFile();
    if (file.isEmpty())
        return {};
    const QString value =
        platform::trimBlanks(readIniValue(file, name, QStringLiteral("img"), IniValueType::String, QString()).toString());
    // Splitting an empty text would give a list with one empty name, so it is caught here. Empty
    // parts inside the value are kept: a,,b gives three entries. Blanks are trimmed at the ends of
    // the whole value, not around each comma.
    if (value.isEmpty())
        return {};
    return value.split(QLatin1Char(','));
}
