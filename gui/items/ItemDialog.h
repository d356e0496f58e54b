#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class EventLabel;
class QCheckBox;
class QLabel;
class QScrollArea;
class ItemCatalogue;

using ItemCheckBoxes = std::vector<QCheckBox*>;

// The add-on item dialog: one check box and one picture per visible item of
// the catalogue, in two columns. "我要狠心取消" (img_CancelSupport) copies the
// ticks into the catalogue's in-memory item list and closes; "继续支持我们"
// (img_ContinueSupport) and the close picture close without applying. Nothing
// is written to disk here: the main window's save stores the item list.
//
// The dialog is made once at start and lives until the program ends. Its
// first successful showing unpacks the catalogue and builds the boxes; from
// then on every showing only marks the boxes with the items' current choice.
//
// Each item check box carries the item's Name in its dynamic property "hint"
// (never shown as a tooltip) and the item's Exclusive group in "tag".
//
// The boxes and pictures lie in the scroll area scr_Items between the two
// panels, at their designed places in the dialog while everything fits. With
// more items than fit, the dialog grows no taller than the screen's free
// area, its buttons stay visible and the items scroll. Items whose name
// cannot be a MYSET key (isStorableItemName) get no box; the note lbl_Note
// above the items names them, and says so when the catalogue holds more
// items than its 255 sections allow.
class ItemDialog final : public QDialog {
    Q_OBJECT
public:
    // The catalogue is asked for at every showing, so the dialog can be made
    // before the catalogue exists and never outlives its use of it. A null
    // catalogue shows the dialog without items.
    using CatalogueSource = std::function<ItemCatalogue*()>;

    ItemDialog(CatalogueSource catalogue, QWidget* mainWindow);
    ~ItemDialog() override;

    const ItemCheckBoxes& checkBoxes() const { return m_checkBoxes; }

    // Event handlers.
    void prepareItems();
    void applyAndClose();
    void closeWithoutApplying();
    void itemBoxClicked(QObject* sender);

    // Designed controls (public so tests can drive them as a person would).
    QLabel* m_topPanel = nullptr;
    EventLabel* m_topPicture = nullptr;
    EventLabel* m_closeButton = nullptr;
    EventLabel* m_centerPicture = nullptr;
    QLabel* m_bottomPanel = nullptr;
    EventLabel* m_bottomPicture = nullptr;
    EventLabel* m_continueButton = nullptr;
    EventLabel* m_cancelSupportButton = nullptr;
    QScrollArea* m_itemsScrollArea = nullptr; // the item boxes and pictures scroll in it
    QWidget* m_itemsPanel = nullptr;     // their parent inside scr_Items
    QLabel* m_note = nullptr;       // items left out, and why; hidden when none

    // The hint and tag of an item check box.
    static QString boxHint(const QCheckBox* box);
    static int boxTag(const QCheckBox* box);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildLayout();
    void buildItems(ItemCatalogue& catalogue);
    void markBoxes();
    void centerOverMainWindow();
    QRect freeScreenArea() const;
    void connectBox(QCheckBox* box);
    template <typename F>
    void guarded(F&& f);

    CatalogueSource m_catalogue;
    QPointer<QWidget> m_mainWindow;
    ItemCheckBoxes m_checkBoxes;
};
