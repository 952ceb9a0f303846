#pragma once
#include <QString>
#include <stdexcept>

namespace store {

// Every failure of the store carries a readable text; callers either show
// their own message or let the default error display show this one.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

} // namespace store
