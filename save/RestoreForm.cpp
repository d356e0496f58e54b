// Restore defaults (placeholder until the feature lands).
#include "app/MainDiy.h"

void TForm5::img_recoveryDefaultClick() {}
