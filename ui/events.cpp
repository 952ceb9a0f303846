#include "events.h"
#include "guard.h"

#include <QKeyEvent>

namespace ui {

namespace {
class EventHook : public QObject {
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler)
        : QObject(watched), type_(type), handler_(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            guarded([&] { handler_(event); });
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QEvent *)> handler_;
};
} // namespace

void onEvent(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler)
{
    new EventHook(watched, type, std::move(handler));
}

void onKeyDown(QObject *watched, std::function<void(int &key, Qt::KeyboardModifiers shift)> handler)
{
    onEvent(watched, QEvent::KeyPress, [handler = std::move(handler)](QEvent *event) {
        const auto *press = static_cast<QKeyEvent *>(event);
        int key = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter ? 13 : press->key();
        handler(key, press->modifiers());
    });
}

} // namespace ui
