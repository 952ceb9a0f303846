/*
 * Progress dialogs for long steps. DelayedProgress shows a busy dialog only after its clock,
 * started at construction, passes 500 ms. cancellableProgress shows a dialog at once, and
 * keepGoingWith wraps that dialog in a callback that updates it and reports cancellation.
 */
#include "delayedprogress.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace app {

DelayedProgress::DelayedProgress(QString text) : text_(std::move(text)) { clock_.start(); }

DelayedProgress::~DelayedProgress() = default;

void DelayedProgress::operator()()
{
    // Until the dialog exists, calls in the first 500 ms do nothing; once it is shown, every call
    // repaints whatever the time.
    if (!dialog_ && clock_.elapsed() < 500)
        return;
    if (!dialog_) {
        // A minimum and maximum of 0 give a busy indicator, and the empty cancel text leaves it
        // without a cancel button.
        dialog_ = std::make_unique<QProgressDialog>(text_, QString(), 0, 0);
        dialog_->setWindowTitle(ui::applicationTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::unique_ptr<QProgressDialog> cancellableProgress(const QString &text, QWidget *parent)
{
    auto progress = std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent);
    auto *cancel = new QPushButton(QStringLiteral("取消"), progress.get());
    cancel->setAutoDefault(false);
    progress->setCancelButton(cancel);
    progress->setWindowTitle(ui::applicationTitle());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->show();
    return progress;
}

store::KeepGoing keepGoingWith(QProgressDialog &progress)
{
    return [&progress](qint64 done) {
        if (done >= 0)
            progress.setValue(int(done));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
}

} // namespace app
