/*
 * Reads the add-on catalogue out of an unpacked archive and keeps the user's choices in an ini
 * file of the data folder. BeginToGetRes must succeed before the catalogue readers find anything:
 * it sets FTempPath, from which catalogueFile derives the path they read. Until then, and again
 * after EndToGetRes, they return empty results or their defaults. The stored choices don't depend
 * on the unpacked folder. Apart from the list built by GetItems nothing is cached, so each query
 * reads its file anew.
 */
#include "core/session/uCustomDiyClass.h"

#include "core/session/SevenZip.h"
#include "core/session/CaseFolder.h"
#include "core/platform/FileNames.h"
#include "core/platform/Log.h"
#include "core/platform/Paths.h"
#include "core/platform/Settings.h"
#include "core/platform/TextCodec.h"
#include "core/formats/IniFile.h"
#include "core/platform/uCommonFunction.h"
#include "core/formats/uIniFiles.h"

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

// The cap keeps counts and positions within quint8. Without it, 300 sections would be reported by
// Count as 44 (300 - 256).
QStringList catalogueSections(const QString& file)
{
    QStringList sections = allCatalogueSections(file);
    if (sections.size() > 255)
        sections = sections.mid(0, 255);
    return sections;
}

} // namespace

bool IsStorableItemName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\r'))
        || name.contains(QLatin1Char('\n')))
        return false;
    if (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        return false;
    return platform::TrimBlanks(name) == name;
}

TCustomDiyClass::TCustomDiyClass()
    : TCustomDiyClass(GetSpecialFolderPath(26) + QStringLiteral("/Kestovan/"))
{
}

// FCustomDiyPath is built from FAppDataPath, so FAppDataPath must stay declared before it in the
// class: members are initialised in declaration order.
TCustomDiyClass::TCustomDiyClass(const QString& dataFolder)
    : FAppDataPath(platform::withSlash(dataFolder))
    , FCustomDiyPath(FAppDataPath + QStringLiteral("Custom/"))
{
}

TCustomDiyClass::~TCustomDiyClass()
{
    EndToGetRes();
}

bool TCustomDiyClass::BeginToGetRes()
{
    // A folder left from an earlier unpacking is not needed any more.
    EndToGetRes();
    FErrorMessage.clear();
    const QString name = MakeTempFileName(QString(), false);
    if (name.isEmpty()) {
        FTempPath.clear();
        FErrorMessage = QCoreApplication::translate("uCustomDiyClass", "无法在 %1 中取得临时文件夹的名字").arg(platform::displayPath(platform::tempFolder()));
        return false;
    }
    // The folder is made here, private to this user, and must be new: the
    // archive is never unpacked into a folder someone else put in its place,
    // and only a folder made here is ever removed again.
    if (const platform::Result<void> made = platform::makeNewPrivateFolder(name); !made) {
        FErrorMessage = QCoreApplication::translate("uCustomDiyClass", "无法创建文件夹 %1：%2").arg(platform::displayPath(name), made.error());
        return false;
    }
    // Set only once the folder has been made here. After the earlier returns FTempPath stays
    // empty, so EndToGetRes has nothing to delete.
    FTempPath = platform::withSlash(name);
    const QString archive = CaseFolder(FAppDataPath).file(QStringLiteral("Res.7z"));
    const platform::Result<void> extracted = ExtractArchive(archive, name, platform::resArchivePassword());
    FErrorMessage = extracted.error();
    const bool ok = extracted.ok();
    if (!ok) {
        qCDebug(lcTrace) << "catalogue not unpacked:" << FErrorMessage;
        // Leaves FErrorMessage alone, so the reason taken above is still there for the caller.
        EndToGetRes();
    }
    return ok;
}

// An empty FTempPath means no folder is held, which makes repeated calls harmless. FItems is kept:
// its entries outlive the unpacked pictures that their Pic values refer to.
void TCustomDiyClass::EndToGetRes()
{
    if (FTempPath.isEmpty())
        return;
    ShellDelete(platform::withoutSlash(FTempPath));
    FTempPath.clear();
}

// Empty when nothing is unpacked or the archive held no regular file Config.ini; the readers take
// both cases alike.
QString TCustomDiyClass::catalogueFile() const
{
    if (FTempPath.isEmpty())
        return {};
    const QString file = CaseFolder(FTempPath).file(QStringLiteral("Config.ini"));
    return QFileInfo(file).isFile() ? file : QString();
}

quint8 TCustomDiyClass::Count() const
{
    return quint8(catalogueSections(catalogueFile()).size());
}

int TCustomDiyClass::TotalSections() const
{
    return int(allCatalogueSections(catalogueFile()).size());
}

// An index at or past the end gives an empty name, so with three sections the valid ones are 0 to
// 2.
QString TCustomDiyClass::Names(quint8 index) const
{
    const QStringList sections = catalogueSections(catalogueFile());
    return index < sections.size() ? sections.at(index) : QString();
}

QString TCustomDiyClass::GetPic(const QString& name) const
{
    const QString file = catalogueFile();
    if (file.isEmpty())
        return {};
    return ReadIniValue(file, name, QStringLiteral("png"), IniValueType::ivString, QString()).toString();
}

// Index is the position among the sections, not in FItems. With sections "Config" (no "png") and
// "A" (with one), FItems[0] is "A" and has Index 1. Selected and Exclusive keep their defaults
// here.
bool TCustomDiyClass::GetItems()
{
    FItems.clear();
    const QStringList sections = catalogueSections(catalogueFile());
    for (int i = 0; i < sections.size(); ++i) {
        TItemRec rec;
        rec.Index = quint8(i);
        rec.Name = sections.at(i);
        rec.Pic = GetPic(rec.Name);
        if (!rec.Name.isEmpty() && !rec.Pic.isEmpty())
            FItems.push_back(rec);
    }
    return !FItems.empty();
}

QString TCustomDiyClass::settingsFile() const
{
    QString file = CaseFolder(FCustomDiyPath).file(QStringLiteral("MYSET"));
    if (!QFileInfo(file).isFile()) {
        file = CaseFolder(FAppDataPath).file(QStringLiteral("MYSET"));
        if (!QFileInfo(file).isFile())
            return {};
    }
    return file;
}

bool TCustomDiyClass::PictureOptimisation() const
{
    const QString file = settingsFile();
    if (file.isEmpty())
        return false;
    return ReadIniValue(file, kSettingsSection, QLatin1String(kPictureOptimisationKey), IniValueType::ivBool, false)
        .toBool();
}

platform::Result<void> TCustomDiyClass::SetPictureOptimisation(bool on)
{
    // The folder may not exist yet. The result of mkpath is not looked at; the caller learns of a
    // failure from the write.
    QDir().mkpath(FAppDataPath);
    return WriteIniValue(CaseFolder(FAppDataPath).file(QStringLiteral("MYSET")), kSettingsSection,
                         QLatin1String(kPictureOptimisationKey), on, IniValueType::ivBool);
}

bool TCustomDiyClass::Selected(const QString& name) const
{
    const QString file = settingsFile();
    if (file.isEmpty())
        return false;
    // Comes after the file test, so without any MYSET even such a name reads as not selected.
    if (!IsStorableItemName(name))
        return true;
    return ReadIniValue(file, kSettingsSection, name, IniValueType::ivBool, true).toBool();
}

// A name that cannot be stored still returns success, with only a trace line to tell of it; a
// caller cannot take success as proof that the choice was written.
platform::Result<void> TCustomDiyClass::SetSelected(const QString& name, bool value)
{
    if (!IsStorableItemName(name)) {
        qCDebug(lcTrace) << "item choice not stored, the name cannot be a MYSET key:" << name;
        return {};
    }
    QDir().mkpath(FAppDataPath);
    return WriteIniValue(CaseFolder(FAppDataPath).file(QStringLiteral("MYSET")), kSettingsSection, name, value,
                         IniValueType::ivBool);
}

// True stands for a missing catalogue as well as a missing key, so Visible, Visibled and
// GetOriginalSelected are all true before unpacking.
bool TCustomDiyClass::readBool(const QString& section, const QString& key) const
{
    const QString file = catalogueFile();
    if (file.isEmpty())
        return true;
    return ReadIniValue(file, section, key, IniValueType::ivBool, true).toBool();
}

bool TCustomDiyClass::Visible(const QString& name) const
{
    return readBool(name, QStringLiteral("show"));
}

bool TCustomDiyClass::Visibled() const
{
    return readBool(QStringLiteral("Config"), QStringLiteral("show"));
}

bool TCustomDiyClass::GetOriginalSelected(const QString& name) const
{
    return readBool(name, QStringLiteral("sel"));
}

QStringList TCustomDiyClass::Imgs(const QString& name) const
{
    const QString file = catalogueFile();
    if (file.isEmpty())
        return {};
    const QString value =
        platform::TrimBlanks(ReadIniValue(file, name, QStringLiteral("img"), IniValueType::ivString, QString()).toString());
    // Needed because splitting an empty string would give a list of one empty name instead of an
    // empty list.
    if (value.isEmpty())
        return {};
    // Only the whole value was trimmed: "a.png, b.png" gives "a.png" and " b.png" with its blank,
    // and "a,,b" gives three parts, the middle one empty.
    return value.split(QLatin1Char(','));
}
