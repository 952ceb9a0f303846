// The query page.
#include "Unit1.h"
#include "ui_Unit1.h"

void TForm1::connectQueryPage() {}
