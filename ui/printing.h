#pragma once
#include <QString>
#include <functional>

class QAction;
class QPageLayout;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace ui {

// The system print dialog, behind a seam that tests replace: it may set up
// the printer (which printer, pages, copies, or a file) and says whether to print.
class PrintDialogSeam {
public:
    virtual ~PrintDialogSeam() = default;
    virtual bool confirm(QPrinter &printer, QWidget *parent) = 0;
};

// Installs a seam; nullptr brings back the real dialog.
void setPrintDialogSeam(PrintDialogSeam *seam);

// Asks through the seam; true when the user chose to print.
bool confirmPrint(QPrinter &printer, QWidget *parent);

// Opens a window-modal print preview with that title, deleted when closed,
// of a document of that name and page layout; paint draws every page onto
// the printer it is given. Its print action asks through the seam and, when
// confirmed, prints and closes the window.
QPrintPreviewDialog *openPrintPreview(QWidget *parent, const QString &title, const QString &document,
                                      const QPageLayout &page, const std::function<void(QPrinter &)> &paint);

// The preview's own print action.
QAction *printAction(QPrintPreviewDialog *preview);

} // namespace ui
