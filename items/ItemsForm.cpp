// The add-on button opens the item dialog (placeholder until the dialog lands).
#include "app/MainDiy.h"

void TForm5::ImageButton1Click() {}
