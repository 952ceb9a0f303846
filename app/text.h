#pragma once
#include <QString>

namespace app {

// Removes leading and trailing characters of code 32 or below (blanks and
// control characters). Emptiness tests look at the untrimmed text.
QString trimmed(const QString &text);

} // namespace app
