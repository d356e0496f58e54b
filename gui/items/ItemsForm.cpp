// The add-on button opens the item dialog modally; its result is not used.
#include "gui/window/MainWindow.h"

#include "gui/items/ItemDialog.h"

#include <QPointer>

ItemDialog* MainWindow::createItemDialog()
{
    auto* dialog = new ItemDialog(
        [form = QPointer<MainWindow>(this)]() -> ItemCatalogue* { return form ? form->catalogue() : nullptr; }, this);
    setItemDialog(dialog);
    return dialog;
}

void MainWindow::showItemDialog()
{
    if (m_itemDialog)
        m_itemDialog->exec();
}
