#pragma once
#include <QColor>
#include <QFont>

class QApplication;
class QWidget;

namespace ui {

// One fixed look for the whole program: the Fusion style (with "*" as the
// password character), a fixed palette and the desktop's sans font with CJK
// coverage.
void applyLook(QApplication &application);

// The window font, character height 11 pixels.
QFont windowFont();
// The bold 16-pixel font of the password and amount boxes; fixed height.
void useBoldBoxFont(QWidget *box);

// Lifts the one-line boxes' default length limit (32767) in window, so that
// a longer remark, search text or password is kept whole, not cut silently.
// A limit a form sets on purpose stays.
void keepWholeTexts(QWidget *window);

// The selection colour of the record grids.
QColor selectionColor();
// A plain colour given as 0x00BBGGRR.
QColor fromBgr(quint32 bgr);

} // namespace ui
