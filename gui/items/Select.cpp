// The add-on item dialog: layout, building the item boxes from the
// catalogue, marking them with the current choice, exclusivity groups,
// applying and closing.
#include "gui/items/Select.h"

#include "gui/controls/EventLabel.h"
#include "gui/controls/ResourcePictures.h"
#include "core/pictures/Pictures.h"
#include "core/session/uCustomDiyClass.h"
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

TItemRec* findItem(TArrItem& items, const QString& name)
{
    for (TItemRec& item : items)
        if (sameNameAsciiCi(item.Name, name))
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
class EndToGetResGuard final {
public:
    explicit EndToGetResGuard(TCustomDiyClass& catalogue)
        : m_catalogue(catalogue)
    {
    }
    ~EndToGetResGuard() { m_catalogue.EndToGetRes(); }
    EndToGetResGuard(const EndToGetResGuard&) = delete;
    EndToGetResGuard& operator=(const EndToGetResGuard&) = delete;

private:
    TCustomDiyClass& m_catalogue;
};

} // namespace

Tfrm_Select::Tfrm_Select(CatalogueSource catalogue, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint)
    , FCatalogue(std::move(catalogue))
    , FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frm_Select"));
    setWindowTitle(tr("取消赞助"));
    setFont(tahoma(11));
    // The system button face behind everything.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(kClientWidth, kClientHeight);
    BuildLayout();
}

Tfrm_Select::~Tfrm_Select() = default;

QString Tfrm_Select::BoxHint(const QCheckBox* box)
{
    return box ? box->property(kHintProperty).toString() : QString();
}

int Tfrm_Select::BoxTag(const QCheckBox* box)
{
    return box ? box->property(kTagProperty).toInt() : 0;
}

template <typename F>
void Tfrm_Select::Guarded(F&& f)
{
    // An error ends the handler that raised it; it is shown and the dialog
    // stays as it is.
    try {
        f();
    } catch (const std::exception& e) {
        dlg::messageBox(this, QString::fromLocal8Bit(e.what()), tr("自定义背景图片"), dlg::Icon::Error,
                        dlg::Ok);
    }
}

void Tfrm_Select::BuildLayout()
{
    // Panels carry their caption as designed; the pictures cover it.
    pnl_Top = new QLabel(QStringLiteral("pnl_Top"), this);
    pnl_Top->setObjectName(QStringLiteral("pnl_Top"));
    pnl_Top->setAlignment(Qt::AlignCenter);
    img_Top = new EventLabel(pnl_Top);
    img_Top->setObjectName(QStringLiteral("img_Top"));
    img_Top->setScaledContents(true);
    img_Top->setPicture(ChromePicture(QStringLiteral("seltop")));

    img_Close = new EventLabel(pnl_Top);
    img_Close->setObjectName(QStringLiteral("img_Close"));
    img_Close->setGeometry(449, 1, 30, 20);
    img_Close->setAutoSize(true);

    img_Center = new EventLabel(this);
    img_Center->setObjectName(QStringLiteral("img_Center"));
    img_Center->setScaledContents(true);
    img_Center->setPicture(ChromePicture(QStringLiteral("selcenter")));

    // The items lie over the centre picture, which shows through.
    scr_Items = new QScrollArea(this);
    scr_Items->setObjectName(QStringLiteral("scr_Items"));
    scr_Items->setFrameShape(QFrame::NoFrame);
    scr_Items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scr_Items->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scr_Items->setWidgetResizable(false);
    scr_Items->viewport()->setAutoFillBackground(false);
    scr_Items->setAutoFillBackground(false);
    pnl_Items = new QWidget;
    pnl_Items->setObjectName(QStringLiteral("pnl_Items"));
    pnl_Items->setAutoFillBackground(false);
    pnl_Items->resize(kClientWidth, 0);
    scr_Items->setWidget(pnl_Items);
    lbl_Note = new QLabel(pnl_Items);
    lbl_Note->setObjectName(QStringLiteral("lbl_Note"));
    lbl_Note->setWordWrap(true);
    lbl_Note->hide();

    pnl_Bottom = new QLabel(QStringLiteral("pnl_Bottom"), this);
    pnl_Bottom->setObjectName(QStringLiteral("pnl_Bottom"));
    pnl_Bottom->setAlignment(Qt::AlignCenter);
    img_Bottom = new EventLabel(pnl_Bottom);
    img_Bottom->setObjectName(QStringLiteral("img_Bottom"));
    img_Bottom->setScaledContents(true);
    img_Bottom->setPicture(ChromePicture(QStringLiteral("selbottom")));

    img_ContinueSupport = new EventLabel(pnl_Bottom);
    img_ContinueSupport->setObjectName(QStringLiteral("img_ContinueSupport"));
    img_ContinueSupport->setGeometry(182, 9, 120, 22);
    img_ContinueSupport->setAutoSize(true);

    img_CancelSupport = new EventLabel(pnl_Bottom);
    img_CancelSupport->setObjectName(QStringLiteral("img_CancelSupport"));
    img_CancelSupport->setGeometry(308, 9, 130, 22);
    img_CancelSupport->setAutoSize(true);

    // The hover rule of the main window's picture buttons.
    AttachHoverPictures(img_Close, QStringLiteral("close21"), QStringLiteral("close22"));
    AttachHoverPictures(img_ContinueSupport, QStringLiteral("tip11"), QStringLiteral("tip12"));
    AttachHoverPictures(img_CancelSupport, QStringLiteral("tip21"), QStringLiteral("tip22"));

    connect(img_Close, &EventLabel::clicked, this, [this] { Guarded([this] { img_CloseClick(); }); });
    connect(img_ContinueSupport, &EventLabel::clicked, this, [this] { Guarded([this] { img_CloseClick(); }); });
    connect(img_CancelSupport, &EventLabel::clicked, this, [this] { Guarded([this] { img_CancelSupportClick(); }); });
    // The title picture moves the dialog as a title bar would.
    connect(img_Top, &EventLabel::mousePressed, this,
            [this](Qt::MouseButton, QPoint global) { MoveWindowWithMouse(this, global); });

    // Place the aligned controls for the designed size.
    QResizeEvent e(size(), size());
    resizeEvent(&e);
}

void Tfrm_Select::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // pnl_Top aligned to the top, pnl_Bottom to the bottom, img_Center fills
    // what lies between; the pictures fill their panels.
    const int w = width();
    const int h = height();
    pnl_Top->setGeometry(0, 0, w, kTopHeight);
    img_Top->setGeometry(0, 0, w, kTopHeight);
    pnl_Bottom->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    img_Bottom->setGeometry(0, 0, w, kBottomHeight);
    img_Center->setGeometry(0, kTopHeight, w, qMax(0, h - kTopHeight - kBottomHeight));
    scr_Items->setGeometry(img_Center->geometry());
}

void Tfrm_Select::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        Guarded([this] { FormShow(); });
        CenterOverMainWindow();
    }
    QDialog::showEvent(e);
}

void Tfrm_Select::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (e->spontaneous())
        return;
    // The mouse no longer lies over any of the picture buttons: they show
    // their normal pictures and the hand cursor they set goes away, as a leave
    // would do.
    const std::pair<EventLabel*, const char*> buttons[] = {
        {img_Close, "close21"}, {img_ContinueSupport, "tip11"}, {img_CancelSupport, "tip21"}};
    bool hovered = false;
    for (const auto& [button, normal] : buttons) {
        if (button->testAttribute(Qt::WA_UnderMouse)) {
            hovered = true;
            button->setPicture(ChromePicture(QString::fromLatin1(normal)));
        }
    }
    if (hovered)
        ResetCursor();
}

void Tfrm_Select::CenterOverMainWindow()
{
    QRect area;
    if (FMainWindow)
        area = FMainWindow->window()->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (!area.isValid())
        return;
    const QSize own = frameGeometry().size();
    QPoint at(area.x() + (area.width() - own.width()) / 2, area.y() + (area.height() - own.height()) / 2);
    // Never above or below the screen's free area: the title at the top and
    // the buttons at the bottom stay reachable.
    if (const QRect free = FreeScreenArea(); free.isValid())
        at.setY(qBound(free.top(), at.y(), qMax(free.top(), free.bottom() + 1 - own.height())));
    move(at);
}

QRect Tfrm_Select::FreeScreenArea() const
{
    QScreen* s = nullptr;
    if (FMainWindow)
        s = FMainWindow->window()->screen();
    if (!s)
        s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void Tfrm_Select::FormShow()
{
    // 1. Build step: only while no box exists, and only when the catalogue
    //    can be unpacked. The unpacked folder is removed when it ends.
    TCustomDiyClass* catalogue = FCatalogue ? FCatalogue() : nullptr;
    if (FCheckBoxs.empty() && catalogue && catalogue->BeginToGetRes()) {
        const EndToGetResGuard end(*catalogue);
        BuildItems(*catalogue);
    }
    // 2. Marking step, at every showing.
    MarkBoxes();
}

void Tfrm_Select::BuildItems(TCustomDiyClass& catalogue)
{
    if (!catalogue.GetItems())
        return;
    TArrItem& items = catalogue.Items();
    const int n = int(items.size());
    const int rows = n / 2 + n % 2;

    // Items left out, said above the boxes.
    QStringList notes;
    QStringList unstorable;
    for (const TItemRec& item : items) {
        if (!IsStorableItemName(item.Name) && catalogue.Visible(item.Name)) {
            QString shown = item.Name;
            shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            unstorable << QStringLiteral("“%1”").arg(shown);
        }
    }
    if (!unstorable.isEmpty())
        notes << QCoreApplication::translate("Tfrm_Select", "以下项目的名称含有“=”、换行或其他无法保存到 MYSET "
                                                            "的字符，未列出，它们的选择保持不变：%1")
                     .arg(unstorable.join(QStringLiteral("、")));
    if (catalogue.TotalSections() > catalogue.Count())
        notes << QCoreApplication::translate("Tfrm_Select", "附加组件目录共有 %1 节，只能读取前 %2 节，"
                                                            "其余项目未列出。")
                     .arg(catalogue.TotalSections())
                     .arg(catalogue.Count());
    int noteHeight = 0;
    if (!notes.isEmpty()) {
        lbl_Note->setText(notes.join(QLatin1Char('\n')));
        const int noteWidth = kClientWidth - 2 * kFirstLeft;
        const int textHeight = lbl_Note->heightForWidth(noteWidth);
        lbl_Note->setGeometry(kFirstLeft, 6, noteWidth, textHeight);
        lbl_Note->show();
        noteHeight = textHeight + 6;
    }

    // Hidden items count too: the height follows the catalogue, not the boxes.
    // The dialog grows no taller than the screen's free area; what does not
    // fit scrolls between the panels.
    const int itemsHeight = noteHeight + rows * kRowStep + 12;
    int height = pnl_Top->height() + pnl_Bottom->height() + itemsHeight;
    if (const QRect free = FreeScreenArea(); free.isValid())
        height = qMin(height, free.height());
    setFixedHeight(height);
    pnl_Items->resize(kClientWidth, itemsHeight);
    // With a scroll bar the items keep their places; the bar covers the
    // right margin.
    if (itemsHeight > height - kTopHeight - kBottomHeight)
        pnl_Items->resize(kClientWidth - scr_Items->verticalScrollBar()->sizeHint().width(), itemsHeight);

    int k = 0;
    for (TItemRec& item : items) {
        item.Selected = catalogue.Selected(item.Name);
        if (!catalogue.Visible(item.Name) || !IsStorableItemName(item.Name))
            continue;

        auto* box = new QCheckBox(pnl_Items);
        box->setObjectName(QStringLiteral("chk_Item%1").arg(k));
        box->setProperty(kHintProperty, item.Name);
        box->setProperty(kTagProperty, int(item.Exclusive));
        box->setAccessibleName(item.Name);
        // Designed places in the dialog: the scroll area starts below pnl_Top.
        const int left = (k % 2) * kColumnStep + kFirstLeft;
        const int top = (k / 2) * kRowStep + kFirstTop - kTopHeight + noteHeight;
        box->setGeometry(left, top, kBoxSize, kBoxSize);
        box->show();
        ConnectBox(box);
        FCheckBoxs.push_back(box);

        const QString file = itemPictureFile(catalogue.TempPath(), item.Pic);
        if (!file.isEmpty() && IsPngFile(file)) {
            // The picture is kept in memory: the unpacked folder goes away
            // when the build step ends.
            const platform::Result<QImage> loaded = LoadPicture(file);
            if (loaded && !loaded->isNull()) {
                const QImage& picture = *loaded;
                auto* pic = new QLabel(pnl_Items);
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

void Tfrm_Select::ConnectBox(QCheckBox* box)
{
    // A change of the box's state, by the user or by the program, runs the
    // click handler.
    connect(box, &QCheckBox::toggled, this, [this, box] { Guarded([this, box] { ItemCheckBoxClick(box); }); });
}

void Tfrm_Select::MarkBoxes()
{
    TCustomDiyClass* catalogue = FCatalogue ? FCatalogue() : nullptr;
    if (!catalogue)
        return;
    for (QCheckBox* box : FCheckBoxs)
        if (const TItemRec* item = findItem(catalogue->Items(), BoxHint(box)))
            box->setChecked(item->Selected);
}

void Tfrm_Select::ItemCheckBoxClick(QObject* sender)
{
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!box || BoxTag(box) == 0)
        return;
    // Checking a box unchecks the other boxes of its group; their own
    // handlers do not run for that.
    const QSignalBlocker senderBlocked(box);
    if (!box->isChecked())
        return;
    for (QCheckBox* other : FCheckBoxs) {
        if (other == box || BoxTag(other) != BoxTag(box))
            continue;
        const QSignalBlocker otherBlocked(other);
        other->setChecked(false);
    }
}

void Tfrm_Select::img_CancelSupportClick()
{
    if (TCustomDiyClass* catalogue = FCatalogue ? FCatalogue() : nullptr) {
        for (QCheckBox* box : FCheckBoxs)
            if (TItemRec* item = findItem(catalogue->Items(), BoxHint(box)))
                item->Selected = box->isChecked();
    }
    accept();
}

void Tfrm_Select::img_CloseClick()
{
    reject();
}
