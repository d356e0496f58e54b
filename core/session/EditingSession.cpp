#include "core/session/EditingSession.h"

#include "core/formats/FontStyles.h"
#include "core/pictures/Pictures.h"
#include "core/pictures/Orientation.h"
#include "core/pictures/Rendering.h"
#include "core/session/ItemCatalogue.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/FileNames.h"
#include "core/platform/Paths.h"
#include "core/formats/BgrColor.h"
#include "core/formats/MenuFile.h"
#include "core/formats/ThemeConfig.h"
#include "core/session/CaseFolder.h"
#include "core/session/Workspace.h"
#include "core/platform/TempFileName.h"
#include "core/platform/DeletePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

// JPEG pictures are saved at this quality when made from BMP or PNG ones.
constexpr int kConvertQuality = 90;

// The file name part of a new unique temporary name that is free in folder.
platform::Result<QString> freshName(const QString& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QFileInfo(makeTempFileName(QString(), false)).fileName();
        if (name.isEmpty())
            break;
        if (!QFileInfo::exists(folder + name) && !QFileInfo::exists(folder + name + QStringLiteral(".jpg"))
            && !QFileInfo::exists(folder + name + QStringLiteral(".bmp"))
            && !QFileInfo::exists(folder + name + QStringLiteral(".png")))
            return name;
    }
    return platform::fail(QCoreApplication::translate("MainWindow", "无法在临时文件夹 %1 中创建文件。").arg(platform::displayPath(folder)));
}

QString withExtension(const QString& path, const QString& ext)
{
    const QFileInfo info(path);
    const QString dir = path.left(path.size() - info.fileName().size());
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return dir + stem + ext;
}

// A chosen picture that cannot be used: the reason names the file the user
// chose, not the temporary copy.
platform::Failure unusable(const QString& chosen, const QString& copy, QString reason)
{
    reason.replace(copy, chosen);
    return platform::fail(QCoreApplication::translate("MainWindow", "所选图片无法使用，请重新选择。") + QStringLiteral("\n\n") + reason);
}

// The picture in file, decoded, in the 32-bit form the title is painted on
// (converted once here rather than at every redraw); null when it cannot be
// decoded (the preview names the reason when it shows the file).
QImage decoded(const QString& file)
{
    platform::Result<QImage> loaded = loadPicture(file);
    if (!loaded)
        return {};
    QImage img = std::move(*loaded);
    if (img.format() != QImage::Format_RGB32 && !img.hasAlphaChannel())
        img = img.convertToFormat(QImage::Format_RGB32);
    return img;
}

} // namespace

QImage TitleCanvas::paint(const QImage& clean, const ThemeSettings& s, const QString& text, const QString& dest)
{
    QFile::remove(dest);
    if (m_cleanKey == clean.cacheKey() && m_picture.size() == clean.size() && m_picture.format() == clean.format()) {
        // The title was painted inside m_rows only: the rest still is the
        // clean background.
        for (int y = m_rows.top(); y <= m_rows.bottom(); ++y)
            std::memcpy(m_picture.scanLine(y), clean.constScanLine(y), size_t(clean.bytesPerLine()));
    } else {
        m_picture = clean;
    }
    m_cleanKey = clean.cacheKey();
    m_rows = QRect();
    if (m_picture.isNull()
        || !drawTextOnImage(&m_picture, s.titleFont, s.titleFontSize, s.titleColor, s.titleStyle, int(s.titleX),
                            int(s.titleY), 0, 0, text, &m_rows)
        || !saveWithEncoder(m_picture, dest)) {
        clear();
        return {};
    }
    return m_picture;
}

EditingSession::EditingSession(const QString& kitFolder)
    : m_catalogue(kitFolder.isEmpty() ? std::make_unique<ItemCatalogue>()
                                      : std::make_unique<ItemCatalogue>(kitFolder))
{
    const QString appData = m_catalogue->dataFolder();
    m_files.appData = appData;
    m_files.defaultDir = appData + QStringLiteral("Default");
    m_files.modifyDir = appData + QStringLiteral("Modify");
    m_settings.previewOriginX = kPreviewOriginX;
    m_settings.previewOriginY = kPreviewOriginY;
    // The kit's own files, each in the letter case found on disk.
    const CaseFolder kit(appData);
    m_files.factoryBackground = kit.file(QStringLiteral("Back.tmp"));
    m_files.factoryDesktop = kit.file(QStringLiteral("Desk.tmp"));
    m_files.gfba = kit.file(QStringLiteral("gfba"));
    m_files.menuList = kit.file(QStringLiteral("MENU.LST"));
    m_files.backupFile = kit.file(QStringLiteral("Backup.bak"));
    refreshMadeFiles();
}

EditingSession::~EditingSession()
{
    removePending();
}

platform::Result<void> EditingSession::start()
{
    QDir().mkpath(m_files.appData);
    // The current desktop picture starts as the factory one.
    refreshMadeFiles();
    if (!QFileInfo(m_files.desktop).isFile()) {
        (void)platform::copyFileAtomic(m_files.factoryDesktop, m_files.desktop); // failing, tried again at the next start
        refreshMadeFiles();
    }
    // The pictures the user chooses pass through this folder: it is new and
    // private, never one that was already there (another user could have
    // made it, or put links in it).
    const QString tmp = makeTempFileName(QString(), false);
    platform::Result<void> made =
        tmp.isEmpty() ? platform::fail(QCoreApplication::translate("MainWindow", "无法取得临时文件名"))
                      : platform::makeNewPrivateFolder(tmp);
    if (!made)
        return platform::fail(QCoreApplication::translate("MainWindow", "无法在临时文件夹 %1 中创建工作文件夹 %2：%3")
                                  .arg(platform::displayPath(platform::tempFolder()), platform::displayPath(tmp),
                                       made.error()));
    m_files.tempPath = platform::withSlash(tmp);
    m_madeTempFolder = true;
    m_files.tempBackground = m_files.tempPath + QStringLiteral("Back.jpg");
    m_files.tempBackgroundNew = m_files.tempPath + QStringLiteral("Backnew.jpg");
    m_files.tempDesktopNew = m_files.tempPath + QStringLiteral("Desk.jpg");
    return {};
}

void EditingSession::finish()
{
    removePending();
    m_catalogue->removeUnpacked();
    // Only the folder start made is removed, once.
    if (m_madeTempFolder) {
        deletePath(m_files.tempPath);
        m_madeTempFolder = false;
    }
}

PrepareOutcome EditingSession::prepare()
{
    PrepareOutcome out;
    ThemeSettings& s = m_settings;
    // Screen size and title values start from their defaults.
    s.customWidth = 800;
    s.customHeight = 600;
    s.titleX = 202;
    s.titleY = 42;
    s.titleFontSize = 27;
    s.titleStyle = 0;
    s.titleFont = QStringLiteral("黑体");
    s.titleColor = QStringLiteral("0xFFFFFF");
    m_optimisePictures = m_catalogue->pictureOptimisation();

    // Reference copy unpacked from the theme archive, working copy from it.
    if (const platform::Result<void> prepared =
            prepareWorkspaceFolders(m_files.appData, m_files.defaultDir, m_files.modifyDir);
        !prepared) {
        out.refused = true;
        out.refusal = prepared.error();
        return out;
    }
    // The theme folders hold what the extraction made: their files are
    // resolved now.
    const CaseFolder reference(m_files.defaultDir);
    const CaseFolder working(m_files.modifyDir);
    m_files.themeConfig = working.file(QStringLiteral("gfxboot.cfg"));
    refreshMadeFiles();
    m_files.bar = working.file(QStringLiteral("bar.jpg"));
    m_files.previewBar = working.file(QStringLiteral("diybar.jpg"));

    // A working background of another size than the reference one is custom.
    const QString defaultBack = reference.file(QStringLiteral("back.jpg"));
    const QString modifyBack = working.file(QStringLiteral("back.jpg"));
    m_customBackground = fileSizeOrZero(defaultBack) != fileSizeOrZero(modifyBack);

    // The working background, whose size is the boot screen size.
    (void)platform::copyFileAtomic(modifyBack, m_files.tempBackground); // a failure shows when the picture is read
    pictureSizeText(m_files.tempBackground, &s.customWidth, &s.customHeight);
    m_cleanIsFactory = false;
    m_title.clear();

    // Theme values (the size must be known before gfxboot.cfg is read). A
    // layout file the editor cannot read or write refuses the theme as well.
    if (const platform::Result<void> loaded = loadThemeConfig(s, m_files.themeConfig, m_files.fontPending); !loaded) {
        out.refused = true;
        out.refusal = loaded.error();
        return out;
    }
    // The titles come from gfba, the default entry and timeout from MENU.LST.
    if (const platform::Result<void> menu = readMenuValues(s, m_files.gfba, m_files.menuList); !menu) {
        out.menuRead = false;
        out.menuProblem = menu.error();
    }
    reloadClean();
    return out;
}

void EditingSession::reloadClean()
{
    m_clean = decoded(m_files.tempBackground);
}

QImage EditingSession::redrawTitle(bool restoreFactoryBackground, const QString& text)
{
    if (restoreFactoryBackground && !m_customBackground && !m_cleanIsFactory
        && QFileInfo(m_files.factoryBackground).isFile()) {
        // Failing, the title goes on the current background.
        if (platform::copyFileAtomic(m_files.factoryBackground, m_files.tempBackground).ok()) {
            // The factory picture is decoded once a session.
            if (m_factory.isNull())
                m_factory = decoded(m_files.tempBackground);
            m_clean = m_factory;
            m_cleanIsFactory = true;
        }
    }
    return m_title.paint(m_clean, m_settings, text, m_files.tempBackgroundNew);
}

QImage EditingSession::placeTitle(QPoint client, const QString& text)
{
    m_lastTitlePoint = client;
    const QPoint title = titlePointFromClient(client, m_settings);
    m_settings.titleX = title.x();
    m_settings.titleY = title.y();
    return redrawTitle(true, text);
}

std::optional<QImage> EditingSession::placeTitleAgain(const QString& text)
{
    if (m_lastTitlePoint.x() == -1 || m_lastTitlePoint.y() == -1)
        return std::nullopt;
    const QPoint title = titlePointFromClient(m_lastTitlePoint, m_settings);
    m_settings.titleX = title.x();
    m_settings.titleY = title.y();
    return redrawTitle(true, text);
}

QPoint EditingSession::placeMenu(QPoint client)
{
    m_settings.menuX = client.x();
    m_settings.menuY = client.y();
    return QPoint(truncToInt(m_settings.menuX), truncToInt(m_settings.menuY));
}

void EditingSession::beginBarDrag(QPoint screen, QPoint barPlace)
{
    m_barDragging = true;
    // While the drag lasts the two fields hold the grab offset.
    m_settings.timeoutBarX = screen.x() - barPlace.x();
    m_settings.timeoutBarY = screen.y() - barPlace.y();
}

QPoint EditingSession::moveBar(QPoint screen, QPoint barPlace) const
{
    if (!m_barDragging)
        return barPlace;
    // Each axis on its own: a move beyond the preview leaves that axis as it was.
    if (const std::optional<int> left = barDragLeft(screen.x(), m_settings))
        barPlace.setX(*left);
    if (const std::optional<int> top = barDragTop(screen.y(), m_settings))
        barPlace.setY(*top);
    return barPlace;
}

void EditingSession::endBarDrag(QPoint barPlace)
{
    m_barDragging = false;
    m_settings.timeoutBarX = barPlace.x();
    m_settings.timeoutBarY = barPlace.y();
}

void EditingSession::removePending()
{
    for (const QString& f : std::as_const(m_pendingFiles))
        QFile::remove(f);
    m_pendingFiles.clear();
    m_pending.clear();
}

platform::Result<BackgroundChoice> EditingSession::chooseBackground(const QString& chosen, BackgroundTarget target,
                                                                    const QString& titleText)
{
    removePending();
    BackgroundChoice choice;
    // The type comes from the first bytes, in this order.
    enum class Kind { Jpeg, Bmp, Png };
    Kind kind;
    if (isJpegFile(chosen))
        kind = Kind::Jpeg;
    else if (isBmpFile(chosen))
        kind = Kind::Bmp;
    else if (isPngFile(chosen))
        kind = Kind::Png;
    else
        return choice;

    // Copies live under fresh names in the private temporary folder; they
    // are removed when the choice ends, however it ends.
    struct Cleanup {
        EditingSession* session;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep)
                session->removePending();
        }
    } cleanup{this};
    const platform::Result<QString> baseName = freshName(m_files.tempPath);
    if (!baseName)
        return platform::fail(baseName.error());
    const QString base = m_files.tempPath + baseName.value();

    // Only a regular file: a name that turned into a named pipe or a device
    // since the type test must not hold the window.
    platform::Result<QByteArray> read = platform::readWholeFile(chosen, kMaxPictureFileBytes, true);
    if (!read)
        return unusable(chosen, chosen, read.error());
    QByteArray data = std::move(read).value();

    QString pic;
    if (kind == Kind::Jpeg && jpegOrientation(data) == 1) {
        // An upright JPEG is taken as it is, once it is known to decode (a
        // large photo is checked at a reduced scale); one with an EXIF
        // orientation (a phone photo) is converted upright like the others.
        pic = withExtension(base, QStringLiteral(".jpg"));
        m_pendingFiles << pic;
        if (const platform::Result<void> written = platform::writeFileAtomic(pic, data); !written)
            return platform::fail(written.error());
        if (const platform::Result<QImage> check = loadPicture(pic, QSize(kPreviewWidth, kPreviewHeight)); !check)
            return unusable(chosen, pic, check.error());
    } else {
        // BMP and PNG pictures become JPEG pictures of their own size.
        const QString copy = withExtension(base, kind == Kind::Jpeg  ? QStringLiteral(".jpg")
                                                 : kind == Kind::Bmp ? QStringLiteral(".bmp")
                                                                     : QStringLiteral(".png"));
        m_pendingFiles << copy;
        if (const platform::Result<void> written = platform::writeFileAtomic(copy, data); !written)
            return platform::fail(written.error());
        data.clear();
        const platform::Result<QString> picName = freshName(m_files.tempPath);
        if (!picName)
            return platform::fail(picName.error());
        pic = m_files.tempPath + picName.value();
        m_pendingFiles << pic;
        if (const platform::Result<void> converted = convertPictureFile(copy, pic, kConvertQuality); !converted)
            return unusable(chosen, copy, converted.error());
    }
    if (!QFile::exists(pic))
        return choice;

    if (target == BackgroundTarget::Desktop) {
        if (const platform::Result<void> copied = platform::copyFileAtomic(pic, m_files.tempDesktopNew); !copied)
            return platform::fail(copied.error());
        // The preview shows 800 x 600: a large photo is decoded at a reduced scale.
        platform::Result<QImage> shown = loadPicture(m_files.tempDesktopNew, QSize(kPreviewWidth, kPreviewHeight));
        if (!shown)
            return platform::fail(shown.error());
        choice.shown = std::move(*shown);
        choice.step = BackgroundChoice::Step::Adopted;
        return choice;
    }

    // Two sizes are taken as they are; any other is offered a conversion.
    double width = 0;
    double height = 0;
    choice.sizeText = pictureSizeText(pic, &width, &height);
    m_pending = pic;
    if (choice.sizeText != QLatin1String("1024x768") && choice.sizeText != QLatin1String("800x600")) {
        cleanup.keep = true;
        choice.step = BackgroundChoice::Step::AskConversion;
        return choice;
    }
    return answerConversion(true, titleText);
}

BackgroundChoice EditingSession::answerConversion(bool convert, const QString& titleText)
{
    BackgroundChoice choice;
    const QString pic = m_pending;
    struct Cleanup {
        EditingSession* session;
        ~Cleanup() { session->removePending(); }
    } cleanup{this};
    if (pic.isEmpty() || !convert) {
        choice.step = BackgroundChoice::Step::Declined;
        return choice;
    }
    double width = 0;
    double height = 0;
    choice.sizeText = pictureSizeText(pic, &width, &height);
    int w = 800;
    int h = 600;
    if (choice.sizeText == QLatin1String("1024x768")) {
        w = 1024;
        h = 768;
    }
    // The scaled picture replaces the working background in one step, so a
    // failed scaling leaves the old one (and everything that goes with it).
    if (!scalePictureFile(pic, m_files.tempBackground, w, h)) {
        choice.step = BackgroundChoice::Step::ScaleFailed;
        return choice;
    }
    m_settings.customWidth = w;
    m_settings.customHeight = h;
    m_customBackground = true;
    m_cleanIsFactory = false;
    reloadClean();
    // The title on the new background.
    QFile::remove(m_files.tempBackgroundNew);
    choice.shown = redrawTitle(false, titleText);
    choice.step = BackgroundChoice::Step::Adopted;
    return choice;
}

platform::Result<FontChoice> EditingSession::titleFont() const
{
    FontChoice f;
    f.family = m_settings.titleFont;
    f.pointSize = m_settings.titleFontSize;
    const platform::Result<QColor> color = qColorFromHexString(m_settings.titleColor);
    if (!color)
        return platform::fail(color.error());
    f.color = color.value();
    const FontStyleSet st = styleFromNumber(m_settings.titleStyle);
    f.bold = st.bold;
    f.italic = st.italic;
    f.underline = st.underline;
    f.strikeOut = st.strikeOut;
    return f;
}

platform::Result<FontChoice> EditingSession::menuFont() const
{
    FontChoice f;
    f.family = m_settings.menuFont;
    f.pointSize = truncToInt(m_settings.menuFontSize);
    const platform::Result<QColor> color = qColorFromHexString(m_settings.menuTextColor);
    if (!color)
        return platform::fail(color.error());
    f.color = color.value();
    f.bold = m_settings.menuFontBold;
    return f;
}

void EditingSession::setTitleFont(const FontChoice& f)
{
    m_settings.titleFont = f.family;
    m_settings.titleFontSize = int(std::lround(f.pointSize));
    m_settings.titleColor = BgrColor::fromQColor(f.color).toHexString();
    m_settings.titleStyle = styleToNumber(FontStyleSet{f.bold, f.italic, f.underline, f.strikeOut});
}

void EditingSession::setMenuFont(const FontChoice& f)
{
    m_settings.menuFont = f.family;
    m_settings.menuFontSize = f.pointSize;
    m_settings.menuTextColor = BgrColor::fromQColor(f.color).toHexString();
    m_settings.menuFontBold = (styleToNumber(FontStyleSet{f.bold, f.italic, f.underline, f.strikeOut}) & 8) == 8;
}

SaveRequest EditingSession::saveRequest(const QString& entryText, const QString& timeoutText)
{
    SaveRequest request;
    request.settings = m_settings;
    request.appDataPath = m_files.appData;
    request.modifyDir = m_files.modifyDir;
    request.tempBackgroundNew = m_files.tempBackgroundNew;
    request.titledPicture = m_title.picture();
    request.tempDesktopNew = m_files.tempDesktopNew;
    request.entryText = entryText;
    request.timeoutText = timeoutText;
    request.itemChoices = itemChoicesOf(*m_catalogue);
    request.optimisePictures = m_optimisePictures;
    request.pictureOptimisationChoice = m_optimisePictures;
    return request;
}

SaveOutcome EditingSession::runSave(SaveRequest request)
{
    SaveOutcome out;
    SavePipeline pipeline(std::move(request));
    try {
        const platform::Result<StepOutcome> ran = pipeline.runAll();
        if (ran)
            out.result = ran.value();
        else
            out.error = ran.error();
    } catch (const std::exception& e) {
        out.error = QString::fromLocal8Bit(e.what());
    }
    out.tooLarge = pipeline.archiveTooLarge();
    out.notes = pipeline.notes();
    out.warnings = pipeline.warnings();
    // What the menu file now holds is what a later save compares with; the
    // window's thread stores it (saveDone). A save that ended before the
    // menu step left the menu file as it was: nothing to store.
    out.menuUpdated = pipeline.menuUpdated();
    if (out.menuUpdated) {
        out.defaultEntry = pipeline.request().settings.defaultEntry;
        out.timeout = pipeline.request().settings.timeout;
    }
    return out;
}

void EditingSession::saveDone(const SaveOutcome& outcome)
{
    refreshMadeFiles();
    if (!outcome.menuUpdated)
        return;
    m_settings.defaultEntry = outcome.defaultEntry;
    m_settings.timeout = outcome.timeout;
}

SaveOutcome EditingSession::save(const QString& entryText, const QString& timeoutText)
{
    SaveOutcome out = runSave(saveRequest(entryText, timeoutText));
    saveDone(out);
    return out;
}

platform::Result<void> EditingSession::restore()
{
    removePending();
    const platform::Result<void> restored = restoreWorkspaceFiles(
        m_files.appData, m_files.modifyDir, {m_files.tempBackgroundNew, m_files.tempBackground, m_files.tempDesktopNew});
    refreshMadeFiles();
    if (!restored)
        return platform::fail(QCoreApplication::translate("MainWindow", "没有恢复默认主题。") + QStringLiteral("\n\n")
                              + restored.error());
    m_customBackground = false;
    m_cleanIsFactory = false;
    m_clean = QImage();
    m_title.clear();
    if (const platform::Result<bool> reset = resetItemsToFactory(*m_catalogue); !reset)
        return platform::fail(reset.error());
    if (platform::Result<void> committed = commitItemSelection(*m_catalogue); !committed)
        return committed;
    refreshMadeFiles();
    return {};
}

void EditingSession::refreshMadeFiles()
{
    m_files.desktop = CaseFolder(m_files.appData).file(QStringLiteral("DeskTop.jpg"));
    const CaseFolder working(m_files.modifyDir);
    m_files.bootFont = working.file(QStringLiteral("16x16.fnt"));
    m_files.fontPending = working.file(fontPendingMarkerName());
}
