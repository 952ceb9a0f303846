#pragma once
#include <type_traits>
#include <utility>

namespace ui {

// Runs a handler; an error it does not catch goes to the default error
// display and the program goes on with the next event.
void runGuarded(void (*call)(void *), void *context);

template <typename Handler> void guarded(Handler &&handler)
{
    using Callable = std::remove_reference_t<Handler>;
    runGuarded([](void *h) { (*static_cast<Callable *>(h))(); },
               const_cast<void *>(static_cast<const void *>(&handler)));
}

// A slot that runs handler inside the guard.
template <typename Handler> auto guard(Handler handler)
{
    return [handler = std::move(handler)]() mutable { guarded(handler); };
}

} // namespace ui
