#pragma once
#include <QEvent>
#include <QObject>
#include <functional>

namespace ui {

// Calls handler, inside the guard, whenever watched receives an event of
// type; the event then goes on as usual. Used for on-show actions of pages
// and for mouse enter, leave and move on labels.
void onEvent(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler);

} // namespace ui
