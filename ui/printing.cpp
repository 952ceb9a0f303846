/*
 * Opens print previews and sends their print command through a replaceable PrintDialogSeam, by
 * default a modal QPrintDialog. openPrintPreview creates a self-deleting preview and wires its
 * paint request to the caller's painter function. It then replaces the handler of Qt's print
 * action with one that asks the seam first, prints the previewed pages and closes the preview.
 */
#include "printing.h"

#include <QAction>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace ui {

namespace {

class RealPrintDialog : public PrintDialogSeam {
public:
    bool confirm(QPrinter &printer, QWidget *parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

RealPrintDialog realPrintDialog;
PrintDialogSeam *currentSeam = &realPrintDialog;

} // namespace

// A null argument restores the real dialog, so currentSeam never becomes null.
void setPrintDialogSeam(PrintDialogSeam *seam) { currentSeam = seam ? seam : &realPrintDialog; }

bool confirmPrint(QPrinter &printer, QWidget *parent) { return currentSeam->confirm(printer, parent); }

// Qt names the action with this very translation, whatever the language.
QAction *printAction(QPrintPreviewDialog *preview)
{
    // The action is matched by the text it has in the current translation. When nothing matches,
    // the preview keeps Qt's own print behaviour.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction *action : preview->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

QPrintPreviewDialog *openPrintPreview(QWidget *parent, const QString &title, const QString &document,
                                      const QPageLayout &page, const std::function<void(QPrinter &)> &paint)
{
    auto *preview = new QPrintPreviewDialog(parent);
    // With WA_DeleteOnClose and open(), the preview is window-modal and deletes itself, so the
    // returned pointer becomes invalid once it closes.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(title);
    preview->printer()->setDocName(document);
    preview->printer()->setPageLayout(page);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [paint](QPrinter *printer) { paint(*printer); });
    // Qt's own print action opens the print dialog directly; it is sent
    // through the seam instead, so that tests can answer it.
    if (QAction *print = printAction(preview)) {
        // Drops every connection from triggered to the preview before the seam path is connected.
        QObject::disconnect(print, &QAction::triggered, preview, nullptr);
        QObject::connect(print, &QAction::triggered, preview, [preview] {
            if (!confirmPrint(*preview->printer(), preview))
                return;
            if (auto *pages = preview->findChild<QPrintPreviewWidget *>())
                pages->print();
            // accept closes the preview, which then deletes itself.
            preview->accept();
        });
    }
    preview->open();
    return preview;
}

} // namespace ui
