// Restore defaults: the working copy and the pictures made since the window
// was shown are thrown away, the factory desktop picture and the factory item
// selection come back, and the window is prepared again as when first shown.
// The reference copy, MENU.LST, gfba and the results in Custom stay.
#include "gui/window/MainDiy.h"
#include "gui/save/SaveController.h"

platform::Result<void> TForm5::img_recoveryDefaultClick()
{
    if (FSave->Running())
        return {};
    if (platform::Result<void> restored = FSession->restore(); !restored)
        return restored;
    return FormShow();
}
