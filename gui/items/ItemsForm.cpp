// The add-on button opens the item dialog modally; its result is not used.
#include "gui/window/MainDiy.h"

#include "gui/items/Select.h"

#include <QPointer>

Tfrm_Select* TForm5::CreateSelectDialog()
{
    auto* dialog = new Tfrm_Select(
        [form = QPointer<TForm5>(this)]() -> TCustomDiyClass* { return form ? form->CustomDiyClass() : nullptr; }, this);
    setSelectDialog(dialog);
    return dialog;
}

void TForm5::ImageButton1Click()
{
    if (FSelect)
        FSelect->exec();
}
