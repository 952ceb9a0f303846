#include "delayedprogress.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace app {

DelayedProgress::DelayedProgress(QString text) : text_(std::move(text)) { clock_.start(); }

DelayedProgress::~DelayedProgress() = default;

void DelayedProgress::operator()()
{
    if (!dialog_ && clock_.elapsed() < 500)
        return;
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(text_, QString(), 0, 0);
        dialog_->setWindowTitle(ui::applicationTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace app
