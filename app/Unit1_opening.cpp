// The opening balance settings sub-page.
#include "Unit1.h"
#include "ui_Unit1.h"

void TForm1::connectOpeningBalancePage() {}

void TForm1::loadOpeningBalance() {}
