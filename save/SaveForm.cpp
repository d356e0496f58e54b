// The save pipeline (placeholder until the feature lands).
#include "app/MainDiy.h"

void TForm5::img_SaveSettingClick() {}
void TForm5::CommitItemSelection() {}
