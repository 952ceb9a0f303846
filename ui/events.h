#pragma once
#include <QEvent>
#include <QObject>
#include <functional>

class QComboBox;

namespace ui {

// Calls handler, inside the guard, whenever watched receives an event of
// type; the event then goes on as usual. Used for on-show actions of pages
// and for mouse enter, leave and move on labels.
void onEvent(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler);

// Calls handler, inside the guard, for every key pressed in watched, with the
// key's code (Enter as 13) and the modifier keys; the key then goes on.
void onKeyDown(QObject *watched, std::function<void(int &key, Qt::KeyboardModifiers shift)> handler);

// Hands every character typed into watched to handler, inside the guard,
// before the box sees it (Enter as 13, back-space as 8); a character the
// handler sets to null is discarded. Keys that type nothing (Tab, Delete, the
// cursor keys) are not characters and edit as usual.
void onKeyPress(QObject *watched, std::function<void(QChar &key)> handler);

// Takes every handler off form's controls: the hooks above and the signal
// connections made with form as context. A window calls it first thing in its
// destructor, as its handlers read parts that are about to go while taking
// the controls apart still sends focus and mouse events.
void detachHandlers(QObject *form);
// Calls handler, inside the guard, when the focus enters (onEnter) or leaves
// (onExit) box by the user's focus moves only: its own dropped list, or
// another window taking the focus for a while, is neither.
void onEnter(QComboBox *box, std::function<void()> handler);
void onExit(QComboBox *box, std::function<void()> handler);

} // namespace ui
