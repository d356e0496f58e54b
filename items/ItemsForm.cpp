// The add-on button opens the item dialog modally; its result is not used.
#include "app/MainDiy.h"

#include "items/Select.h"

void TForm5::ImageButton1Click()
{
    if (FSelect)
        FSelect->exec();
}
