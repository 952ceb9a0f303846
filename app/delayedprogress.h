#pragma once
#include "schema.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;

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

} // namespace app
