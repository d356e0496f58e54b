// Title and menu font choice (placeholder until the feature lands).
#include "app/MainDiy.h"

void TForm5::img_TitleFontClick() {}
void TForm5::img_MenuFontClick() {}
