/*
 * Attaches handlers to Qt objects as event-filter objects parented to the watched object, and runs
 * every handler through guarded, which reports an uncaught error instead of letting it leave the
 * event loop. EventHook lets each event pass untouched. KeyPressHook turns a key press into one
 * character, lets the handler change it, and swallows the press when the handler nulls it. The
 * combo-box helpers filter focus events by their reason and by where the focus lands.
 * detachHandlers deletes these hooks and cuts the signal connections whose receiver is the form.
 */
#include "events.h"
#include "guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

namespace {
// Every hook is a child of the object it watches, so detachHandlers finds it.
class Hook : public QObject {
public:
    // Parenting to watched makes Qt delete the hook along with it and lets findChildren reach it.
    // Installing the filter here means constructing a hook is all it takes to attach it.
    explicit Hook(QObject *watched) : QObject(watched) { watched->installEventFilter(this); }
};

class EventHook : public Hook {
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler)
        : Hook(watched), type_(type), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            guarded([&] { handler_(event); });
        // Always false: the handler only observes, and the event still reaches watched.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QEvent *)> handler_;
};

// Turns key presses into the characters they type.
class KeyPressHook : public Hook {
public:
    KeyPressHook(QObject *watched, std::function<void(QChar &)> handler)
        : Hook(watched), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        QChar typed;
        if (!typedCharacter(static_cast<QKeyEvent *>(event), typed))
            return false;
        bool discarded = false;
        guarded([&] {
            handler_(typed);
            // The null check runs inside the guard; if the handler throws, discarded stays false
            // and the key goes through.
            discarded = typed.isNull();
        });
        return discarded;
    }

private:
    static bool typedCharacter(const QKeyEvent *key, QChar &typed)
    {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            typed = QChar(13);
            return true;
        case Qt::Key_Backspace:
            typed = QChar(8);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            // These keys yield no character even when Qt gives them text, so they keep their usual
            // editing and focus behaviour.
            return false;
        default:
            if (key->text().isEmpty())
                return false;
            // The handler sees only the first character of the key's text.
            typed = key->text().front();
            return true;
        }
    }

    std::function<void(QChar &)> handler_;
};

bool isFocusMove(const QComboBox *box, const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    // A focus change caused by the box's own popup, or by another window becoming active, does not
    // count.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
    const QWidget *now = QApplication::focusWidget();
    // A new focus widget in the same window as the dropped list means the focus went into that
    // list. No focus widget at all counts as a move.
    return !(now && now->window() == box->view()->window());
}

void onFocusMove(QComboBox *box, QEvent::Type type, std::function<void()> handler)
{
    onEvent(box, type, [box, handler = std::move(handler)](QEvent *event) {
        if (isFocusMove(box, event))
            handler();
    });
}
} // namespace

void onEvent(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler)
{
    new EventHook(watched, type, std::move(handler));
}

void onKeyDown(QObject *watched, std::function<void(int &key, Qt::KeyboardModifiers shift)> handler)
{
    onEvent(watched, QEvent::KeyPress, [handler = std::move(handler)](QEvent *event) {
        const auto *press = static_cast<QKeyEvent *>(event);
        // Return and Enter both reach the handler as 13. A change the handler makes to key is not
        // written back to the event.
        int key = press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter ? 13 : press->key();
        handler(key, press->modifiers());
    });
}

void onKeyPress(QObject *watched, std::function<void(QChar &key)> handler)
{
    new KeyPressHook(watched, std::move(handler));
}

void detachHandlers(QObject *form)
{
    // findChildren is recursive, so controls nested at any depth are covered. Only connections
    // whose receiver or context is form are cut.
    const QList<QObject *> parts = form->findChildren<QObject *>();
    for (QObject *part : parts)
        QObject::disconnect(part, nullptr, form, nullptr);
    for (QObject *part : parts)
        if (dynamic_cast<Hook *>(part))
            delete part;
}

void onEnter(QComboBox *box, std::function<void()> handler)
{
    onFocusMove(box, QEvent::FocusIn, std::move(handler));
}

void onExit(QComboBox *box, std::function<void()> handler)
{
    onFocusMove(box, QEvent::FocusOut, std::move(handler));
}

} // namespace ui
