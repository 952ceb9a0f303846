/*
 * Runs a type-erased handler and turns any exception into the default error display, then returns
 * normally.
 */
#include "guard.h"
#include "dialogs.h"

#include <exception>

namespace ui {

void runGuarded(void (*call)(void *), void *context)
{
    try {
        call(context);
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("未知错误"));
    }
}

} // namespace ui
