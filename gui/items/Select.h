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
class TCustomDiyClass;

using TArrCheckBox = std::vector<QCheckBox*>;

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
// cannot be a MYSET key (IsStorableItemName) get no box; the note lbl_Note
// above the items names them, and says so when the catalogue holds more
// items than its 255 sections allow.
class Tfrm_Select final : public QDialog {
    Q_OBJECT
public:
    // The catalogue is asked for at every showing, so the dialog can be made
    // before the catalogue exists and never outlives its use of it. A null
    // catalogue shows the dialog without items.
    using CatalogueSource = std::function<TCustomDiyClass*()>;

    Tfrm_Select(CatalogueSource catalogue, QWidget* mainWindow);
    ~Tfrm_Select() override;

    const TArrCheckBox& CheckBoxs() const { return FCheckBoxs; }

    // Event handlers.
    void FormShow();
    void img_CancelSupportClick();
    void img_CloseClick();
    void ItemCheckBoxClick(QObject* sender);

    // Designed controls (public so tests can drive them as a person would).
    QLabel* pnl_Top = nullptr;
    EventLabel* img_Top = nullptr;
    EventLabel* img_Close = nullptr;
    EventLabel* img_Center = nullptr;
    QLabel* pnl_Bottom = nullptr;
    EventLabel* img_Bottom = nullptr;
    EventLabel* img_ContinueSupport = nullptr;
    EventLabel* img_CancelSupport = nullptr;
    QScrollArea* scr_Items = nullptr; // the item boxes and pictures scroll in it
    QWidget* pnl_Items = nullptr;     // their parent inside scr_Items
    QLabel* lbl_Note = nullptr;       // items left out, and why; hidden when none

    // The hint and tag of an item check box.
    static QString BoxHint(const QCheckBox* box);
    static int BoxTag(const QCheckBox* box);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildLayout();
    void BuildItems(TCustomDiyClass& catalogue);
    void MarkBoxes();
    void CenterOverMainWindow();
    QRect FreeScreenArea() const;
    void ConnectBox(QCheckBox* box);
    template <typename F>
    void Guarded(F&& f);

    CatalogueSource FCatalogue;
    QPointer<QWidget> FMainWindow;
    TArrCheckBox FCheckBoxs;
};
