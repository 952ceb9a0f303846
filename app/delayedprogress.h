#pragma once
#include "readerchild.h"
#include "schema.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace app {

// Shows that a long step that cannot be cancelled is at work, once it has
// taken longer than half a second; the step calls it now and then. The
// window takes no input meanwhile.
class DelayedProgress {
public:
    explicit DelayedProgress(QString text);
    ~DelayedProgress();
    DelayedProgress(const DelayedProgress &) = delete;
    DelayedProgress &operator=(const DelayedProgress &) = delete;

    void operator()();
    // A callback for the store that calls this object.
    store::Progress callback() { return [this] { (*this)(); }; }

private:
    QString text_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
};

// A progress dialog for a long step that can be cancelled, shown at once:
// while it runs, the window takes no other command. It is cancelled by its
// button or Esc only, so that an Enter meant for an earlier dialog cannot end it.
std::unique_ptr<QProgressDialog> cancellableProgress(const QString &text, QWidget *parent);
// Polled by the step: keeps the window painting, shows done (when not
// negative) and says whether to go on.
store::KeepGoing keepGoingWith(QProgressDialog &progress);

} // namespace app
