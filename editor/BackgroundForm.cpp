// Background picture selection (placeholder until the feature lands).
#include "app/MainDiy.h"

void TForm5::img_SelectImageClick() {}
bool TForm5::AdoptBootBackground(const QString&) { return false; }
void TForm5::AdoptDesktopBackground(const QString&) {}
