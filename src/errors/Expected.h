// What crosses a room's edge when it can fail: a value, or the problem the
// user is shown, one sentence for a status line or standard error ("it was
// deleted again and again while it was being written"). Exceptions stay
// inside the store and the error report; this is what the other rooms hand
// each other.
#pragma once

#include <QString>

#include <optional>
#include <utility>

// The value of an operation that gives none.
struct Done {};

template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : m_value(std::move(value)) {}
    static Expected failure(QString problem)
    {
        Expected failed;
        failed.m_problem = std::move(problem);
        return failed;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    // Why it failed; empty when it did not.
    const QString& problem() const { return m_problem; }

private:
    Expected() = default;
    std::optional<T> m_value;
    QString m_problem;
};
