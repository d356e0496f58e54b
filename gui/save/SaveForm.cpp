// The save: the window hands the theme values and its two menu fields to the
// save controller (gui/save/SaveController.h), which runs the save pipeline
// on a worker thread and takes up its outcome.
#include "gui/window/MainDiy.h"
#include "core/session/PreviewFont.h"

#include "gui/save/SaveController.h"

#include <QLineEdit>

void TForm5::img_SaveSettingClick()
{
    if (FSave->Running())
        return;
    SaveRequest request = FSession->saveRequest(edt_defaultItem->text(), edt_timeout->text());
    request.previewFontFolder = PreviewFonts()->folder();
    FSave->Start(*FSession, std::move(request));
}
