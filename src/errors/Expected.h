// What crosses a room's edge when it can fail: a value, or the Reason why
// not. A room may throw inside itself; where what it does is handed on as a
// value, its edge catches and hands on this. The one exception that crosses
// rooms is a UserError that ends a window's handler at a failed file step
// (ErrorReport shows it); a room that hands values on catches it into this.
#pragma once

#include "errors/Reason.h"

#include <QString>

#include <optional>
#include <utility>

// The value of an operation that gives none.
struct Done {};

template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : m_value(std::move(value)) {}
    static Expected failure(Reason reason)
    {
        Expected failed;
        failed.m_reason = std::move(reason);
        return failed;
    }
    // Words that are already the user's sentence, the same in every
    // language.
    static Expected failure(QString problem)
    {
        return failure(Reason::verbatim(std::move(problem)));
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    // Why it failed; none when it did not.
    const Reason& reason() const { return m_reason; }

private:
    Expected() = default;
    std::optional<T> m_value;
    Reason m_reason;
};
