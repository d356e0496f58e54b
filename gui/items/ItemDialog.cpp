// The add-on item dialog: layout, building the item boxes from the
// catalogue, marking them with the current choice, exclusivity groups,
// applying and closing.
#include "gui/items/ItemDialog.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ResourcePictures.h"
#include "core/pictures/Pictures.h"
#include "core/session/ItemCatalogue.h"
#include "gui/controls/Dialogs.h"
#include "core/session/CaseFolder.h"
#include "core/platform/Log.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>

namespace dlg = platform::dialogs;

namespace {

constexpr int kClientWidth = 480;
constexpr int kClientHeight = 265;
constexpr int kTopHeight = 30;
constexpr int kBottomHeight = 40;
// Item boxes: two columns 232 pixels apart, rows 60 pixels apart.
constexpr int kColumnStep = 232;
constexpr int kRowStep = 60;
constexpr int kFirstLeft = 24;
constexpr int kFirstTop = 57;
constexpr int kBoxSize = 17;
constexpr int kPictureGap = 6;

const char* const kHintProperty = "hint";
const char* const kTagProperty = "tag";

QFont tahoma(int pixelHeight)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelHeight);
    return f;
}

// Equal names, letter case ignored for the ASCII letters only.
bool sameNameAsciiCi(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

CatalogueItem* findItem(CatalogueItems& items, const QString& name)
{
    for (CatalogueItem& item : items)
        if (sameNameAsciiCi(item.name, name))
            return &item;
    return nullptr;
}

// The file of an item picture below the unpacked folder. The catalogue may
// have been written on Windows: backslashes separate folders and each part
// is matched without regard to letter case. A name that leads out of the
// unpacked folder gives no file.
QString itemPictureFile(const QString& tempPath, const QString& pic)
{
    if (tempPath.isEmpty())
        return {};
    const QString root = QDir::cleanPath(tempPath);
    QString rel = pic;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + rel);
    if (!joined.startsWith(root + QLatin1Char('/')))
        return {};
    const QString path = CaseFolder(root).file(joined.mid(root.size() + 1));
    // No link may lead elsewhere either.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || canonicalRoot.isEmpty() || !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return {};
    return path;
}

// Deletes the unpacked folder when the build step ends, however it ends.
class UnpackedFolderGuard final {
public:
    explicit UnpackedFolderGuard(ItemCatalogue& catalogue)
        : m_catalogue(catalogue)
    {
    }
    ~UnpackedFolderGuard() { m_catalogue.removeUnpacked(); }
    UnpackedFolderGuard(const UnpackedFolderGuard&) = delete;
    UnpackedFolderGuard& operator=(const UnpackedFolderGuard&) = delete;

private:
    ItemCatalogue& m_catalogue;
};

} // namespace

ItemDialog::ItemDialog(CatalogueSource catalogue, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint)
    , m_catalogue(std::move(catalogue))
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frm_Select"));
    setWindowTitle(QCoreApplication::translate("ItemDialog", "取消赞助"));
    setFont(tahoma(11));
    // The system button face behind everything.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(kClientWidth, kClientHeight);
    buildLayout();
}

ItemDialog::~ItemDialog() = default;

QString ItemDialog::boxHint(const QCheckBox* box)
{
    return box ? box->property(kHintProperty).toString() : QString();
}

int ItemDialog::boxTag(const QCheckBox* box)
{
    return box ? box->property(kTagProperty).toInt() : 0;
}

template <typename F>
void ItemDialog::guarded(F&& f)
{
    // An error ends the handler that raised it; it is shown and the dialog
    // stays as it is.
    try {
        f();
    } catch (const std::exception& e) {
        dlg::messageBox(this, QString::fromLocal8Bit(e.what()), QCoreApplication::translate("ItemDialog", "自定义背景图片"), dlg::Icon::Error,
                        dlg::Ok);
    }
}

void ItemDialog::buildLayout()
{
    // Panels carry their caption as designed; the pictures cover it.
    m_topPanel = new QLabel(QStringLiteral("pnl_Top"), this);
    m_topPanel->setObjectName(QStringLiteral("pnl_Top"));
    m_topPanel->setAlignment(Qt::AlignCenter);
    m_topPicture = new EventLabel(m_topPanel);
    m_topPicture->setObjectName(QStringLiteral("img_Top"));
    m_topPicture->setScaledContents(true);
    m_topPicture->setPicture(chromePicture(QStringLiteral("seltop")));

    m_closeButton = new EventLabel(m_topPanel);
    m_closeButton->setObjectName(QStringLiteral("img_Close"));
    m_closeButton->setGeometry(449, 1, 30, 20);
    m_closeButton->setAutoSize(true);

    m_centerPicture = new EventLabel(this);
    m_centerPicture->setObjectName(QStringLiteral("img_Center"));
    m_centerPicture->setScaledContents(true);
    m_centerPicture->setPicture(chromePicture(QStringLiteral("selcenter")));

    // The items lie over the centre picture, which shows through.
    m_itemsScrollArea = new QScrollArea(this);
    m_itemsScrollArea->setObjectName(QStringLiteral("scr_Items"));
    m_itemsScrollArea->setFrameShape(QFrame::NoFrame);
    m_itemsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_itemsScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_itemsScrollArea->setWidgetResizable(false);
    m_itemsScrollArea->viewport()->setAutoFillBackground(false);
    m_itemsScrollArea->setAutoFillBackground(false);
    m_itemsPanel = new QWidget;
    m_itemsPanel->setObjectName(QStringLiteral("pnl_Items"));
    m_itemsPanel->setAutoFillBackground(false);
    m_itemsPanel->resize(kClientWidth, 0);
    m_itemsScrollArea->setWidget(m_itemsPanel);
    m_note = new QLabel(m_itemsPanel);
    m_note->setObjectName(QStringLiteral("lbl_Note"));
    m_note->setWordWrap(true);
    m_note->hide();

    m_bottomPanel = new QLabel(QStringLiteral("pnl_Bottom"), this);
    m_bottomPanel->setObjectName(QStringLiteral("pnl_Bottom"));
    m_bottomPanel->setAlignment(Qt::AlignCenter);
    m_bottomPicture = new EventLabel(m_bottomPanel);
    m_bottomPicture->setObjectName(QStringLiteral("img_Bottom"));
    m_bottomPicture->setScaledContents(true);
    m_bottomPicture->setPicture(chromePicture(QStringLiteral("selbottom")));

    m_continueButton = new EventLabel(m_bottomPanel);
    m_continueButton->setObjectName(QStringLiteral("img_ContinueSupport"));
    m_continueButton->setGeometry(182, 9, 120, 22);
    m_continueButton->setAutoSize(true);

    m_cancelSupportButton = new EventLabel(m_bottomPanel);
    m_cancelSupportButton->setObjectName(QStringLiteral("img_CancelSupport"));
    m_cancelSupportButton->setGeometry(308, 9, 130, 22);
    m_cancelSupportButton->setAutoSize(true);

    // The hover rule of the main window's picture buttons.
    attachHoverPictures(m_closeButton, QStringLiteral("close21"), QStringLiteral("close22"));
    attachHoverPictures(m_continueButton, QStringLiteral("tip11"), QStringLiteral("tip12"));
    attachHoverPictures(m_cancelSupportButton, QStringLiteral("tip21"), QStringLiteral("tip22"));

    connect(m_closeButton, &EventLabel::clicked, this, [this] { guarded([this] { closeWithoutApplying(); }); });
    connect(m_continueButton, &EventLabel::clicked, this, [this] { guarded([this] { closeWithoutApplying(); }); });
    connect(m_cancelSupportButton, &EventLabel::clicked, this, [this] { guarded([this] { applyAndClose(); }); });
    // The title picture moves the dialog as a title bar would.
    connect(m_topPicture, &EventLabel::mousePressed, this,
            [this](Qt::MouseButton, QPoint global) { moveWindowWithMouse(this, global); });

    // Place the aligned controls for the designed size.
    QResizeEvent e(size(), size());
    resizeEvent(&e);
}

void ItemDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // pnl_Top aligned to the top, pnl_Bottom to the bottom, img_Center fills
    // what lies between; the pictures fill their panels.
    const int w = width();
    const int h = height();
    m_topPanel->setGeometry(0, 0, w, kTopHeight);
    m_topPicture->setGeometry(0, 0, w, kTopHeight);
    m_bottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    m_bottomPicture->setGeometry(0, 0, w, kBottomHeight);
    m_centerPicture->setGeometry(0, kTopHeight, w, qMax(0, h - kTopHeight - kBottomHeight));
    m_itemsScrollArea->setGeometry(m_centerPicture->geometry());
}

void ItemDialog::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        guarded([this] { prepareItems(); });
        centerOverMainWindow();
    }
    QDialog::showEvent(e);
}

void ItemDialog::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (e->spontaneous())
        return;
    // The mouse no longer lies over any of the picture buttons: they show
    // their normal pictures and the hand cursor they set goes away, as a leave
    // would do.
    const std::pair<EventLabel*, const char*> buttons[] = {
        {m_closeButton, "close21"}, {m_continueButton, "tip11"}, {m_cancelSupportButton, "tip21"}};
    bool hovered = false;
    for (const auto& [button, normal] : buttons) {
        if (button->testAttribute(Qt::WA_UnderMouse)) {
            hovered = true;
            button->setPicture(chromePicture(QString::fromLatin1(normal)));
        }
    }
    if (hovered)
        resetCursor();
}

void ItemDialog::centerOverMainWindow()
{
    QRect area;
    if (m_mainWindow)
        area = m_mainWindow->window()->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (!area.isValid())
        return;
    const QSize own = frameGeometry().size();
    QPoint at(area.x() + (area.width() - own.width()) / 2, area.y() + (area.height() - own.height()) / 2);
    // Never above or below the screen's free area: the title at the top and
    // the buttons at the bottom stay reachable.
    if (const QRect free = freeScreenArea(); free.isValid())
        at.setY(qBound(free.top(), at.y(), qMax(free.top(), free.bottom() + 1 - own.height())));
    move(at);
}

QRect ItemDialog::freeScreenArea() const
{
    QScreen* s = nullptr;
    if (m_mainWindow)
        s = m_mainWindow->window()->screen();
    if (!s)
        s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void ItemDialog::prepareItems()
{
    // 1. Build step: only while no box exists, and only when the catalogue
    //    can be unpacked. The unpacked folder is removed when it ends.
    ItemCatalogue* catalogue = m_catalogue ? m_catalogue() : nullptr;
    if (m_checkBoxes.empty() && catalogue && catalogue->unpack()) {
        const UnpackedFolderGuard end(*catalogue);
        buildItems(*catalogue);
    }
    // 2. Marking step, at every showing.
    markBoxes();
}

void ItemDialog::buildItems(ItemCatalogue& catalogue)
{
    if (!catalogue.loadItems())
        return;
    CatalogueItems& items = catalogue.items();
    const int n = int(items.size());
    const int rows = n / 2 + n % 2;

    // Items left out, said above the boxes.
    QStringList notes;
    QStringList unstorable;
    for (const CatalogueItem& item : items) {
        if (!isStorableItemName(item.name) && catalogue.visible(item.name)) {
            QString shown = item.name;
            shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            unstorable << QStringLiteral("“%1”").arg(shown);
        }
    }
    if (!unstorable.isEmpty())
        notes << QCoreApplication::translate("ItemDialog", "以下项目的名称含有“=”、换行或其他无法保存到 MYSET "
                                                            "的字符，未列出，它们的选择保持不变：%1")
                     .arg(unstorable.join(QStringLiteral("、")));
    if (catalogue.totalSections() > catalogue.sectionCount())
        notes << QCoreApplication::translate("ItemDialog", "附加组件目录共有 %1 节，只能读取前 %2 节，"
                                                            "其余项目未列出。")
                     .arg(catalogue.totalSections())
                     .arg(catalogue.sectionCount());
    int noteHeight = 0;
    if (!notes.isEmpty()) {
        m_note->setText(notes.join(QLatin1Char('\n')));
        const int noteWidth = kClientWidth - 2 * kFirstLeft;
        const int textHeight = m_note->heightForWidth(noteWidth);
        m_note->setGeometry(kFirstLeft, 6, noteWidth, textHeight);
        m_note->show();
        noteHeight = textHeight + 6;
    }

    // Hidden items count too: the height follows the catalogue, not the boxes.
    // The dialog grows no taller than the screen's free area; what does not
    // fit scrolls between the panels.
    const int itemsHeight = noteHeight + rows * kRowStep + 12;
    int height = m_topPanel->height() + m_bottomPanel->height() + itemsHeight;
    if (const QRect free = freeScreenArea(); free.isValid())
        height = qMin(height, free.height());
    setFixedHeight(height);
    m_itemsPanel->resize(kClientWidth, itemsHeight);
    // With a scroll bar the items keep their places; the bar covers the
    // right margin.
    if (itemsHeight > height - kTopHeight - kBottomHeight)
        m_itemsPanel->resize(kClientWidth - m_itemsScrollArea->verticalScrollBar()->sizeHint().width(), itemsHeight);

    int k = 0;
    for (CatalogueItem& item : items) {
        item.selected = catalogue.selected(item.name);
        if (!catalogue.visible(item.name) || !isStorableItemName(item.name))
            continue;

        auto* box = new QCheckBox(m_itemsPanel);
        box->setObjectName(QStringLiteral("chk_Item%1").arg(k));
        box->setProperty(kHintProperty, item.name);
        box->setProperty(kTagProperty, int(item.exclusive));
        box->setAccessibleName(item.name);
        // Designed places in the dialog: the scroll area starts below pnl_Top.
        const int left = (k % 2) * kColumnStep + kFirstLeft;
        const int top = (k / 2) * kRowStep + kFirstTop - kTopHeight + noteHeight;
        box->setGeometry(left, top, kBoxSize, kBoxSize);
        box->show();
        connectBox(box);
        m_checkBoxes.push_back(box);

        const QString file = itemPictureFile(catalogue.tempPath(), item.picture);
        if (!file.isEmpty() && isPngFile(file)) {
            // The picture is kept in memory: the unpacked folder goes away
            // when the build step ends.
            const platform::Result<QImage> loaded = loadPicture(file);
            if (loaded && !loaded->isNull()) {
                const QImage& picture = *loaded;
                auto* pic = new QLabel(m_itemsPanel);
                pic->setObjectName(QStringLiteral("img_Item%1").arg(k));
                pic->setPixmap(QPixmap::fromImage(picture));
                const int h = picture.height();
                pic->setGeometry(left + box->height() + kPictureGap, top + (box->height() - h) / 2, picture.width(), h);
                pic->show();
            } else {
                qCDebug(lcTrace) << "item picture not shown:" << loaded.error();
            }
        }
        ++k;
    }
}

void ItemDialog::connectBox(QCheckBox* box)
{
    // A change of the box's state, by the user or by the program, runs the
    // click handler.
    connect(box, &QCheckBox::toggled, this, [this, box] { guarded([this, box] { itemBoxClicked(box); }); });
}

void ItemDialog::markBoxes()
{
    ItemCatalogue* catalogue = m_catalogue ? m_catalogue() : nullptr;
    if (!catalogue)
        return;
    for (QCheckBox* box : m_checkBoxes)
        if (const CatalogueItem* item = findItem(catalogue->items(), boxHint(box)))
            box->setChecked(item->selected);
}

void ItemDialog::itemBoxClicked(QObject* sender)
{
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!box || boxTag(box) == 0)
        return;
    // Checking a box unchecks the other boxes of its group; their own
    // handlers do not run for that.
    const QSignalBlocker senderBlocked(box);
    if (!box->isChecked())
        return;
    for (QCheckBox* other : m_checkBoxes) {
        if (other == box || boxTag(other) != boxTag(box))
            continue;
        const QSignalBlocker otherBlocked(other);
        other->setChecked(false);
    }
}

void ItemDialog::applyAndClose()
{
    if (ItemCatalogue* catalogue = m_catalogue ? m_catalogue() : nullptr) {
        for (QCheckBox* box : m_checkBoxes)
            if (CatalogueItem* item = findItem(catalogue->items(), boxHint(box)))
                item->selected = box->isChecked();
    }
    accept();
}

void ItemDialog::closeWithoutApplying()
{
    reject();
}
