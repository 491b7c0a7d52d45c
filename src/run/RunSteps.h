// A walk written as plain sequential code that stops at every pause: a
// coroutine that yields the length of each pause (co_yield Pause{100}) or a
// nested walk (co_yield walkGroup(name)), so that the run waits on the event
// loop and its steps read as they always have. A file step of the walk that
// fails throws a UserError, which ends the walk there: the steps hand it on
// as a value.
#pragma once

#include "errors/UserError.h"

#include <coroutine>
#include <optional>
#include <utility>
#include <vector>

struct Pause {
    int milliseconds;
};

class RunSteps {
public:
    struct promise_type {
        int pause = 0;
        std::coroutine_handle<promise_type> nested;
        Reason failure; // UserError::withFile()

        RunSteps get_return_object()
        {
            return RunSteps(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Pause p) noexcept
        {
            pause = p.milliseconds;
            return {};
        }
        std::suspend_always yield_value(RunSteps&& walk) noexcept
        {
            nested = std::exchange(walk.m_handle, {});
            return {};
        }
        void return_void() noexcept {}
        // A UserError is the walk's failure; anything else is no failure of
        // a step, and goes on to the caller of advance().
        void unhandled_exception()
        {
            try {
                throw;
            } catch (const UserError& error) {
                failure = error.withFile();
            }
        }
    };

    RunSteps() = default;
    RunSteps(RunSteps&& other) noexcept
        : m_stack(std::move(other.m_stack)), m_failure(std::move(other.m_failure))
    {
        m_handle = std::exchange(other.m_handle, {});
    }
    RunSteps& operator=(RunSteps&& other) noexcept
    {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
            m_stack = std::move(other.m_stack);
            m_failure = std::move(other.m_failure);
        }
        return *this;
    }
    RunSteps(const RunSteps&) = delete;
    RunSteps& operator=(const RunSteps&) = delete;
    ~RunSteps() { destroy(); }

    // Runs the walk up to its next pause and returns its length, or nothing
    // when the walk has ended: at its end, or at a step that failed
    // (failure() says why; the walk is over then).
    std::optional<int> advance()
    {
        if (m_handle) {
            m_stack.push_back(std::exchange(m_handle, {}));
        }
        while (!m_stack.empty()) {
            const auto top = m_stack.back();
            try {
                top.resume();
            } catch (...) {
                destroy();
                throw;
            }
            if (Reason failed = std::exchange(top.promise().failure, {})) {
                destroy();
                m_failure = std::move(failed);
                return std::nullopt;
            }
            if (top.done()) {
                top.destroy();
                m_stack.pop_back();
                continue;
            }
            if (const auto nested = std::exchange(top.promise().nested, {})) {
                m_stack.push_back(nested);
                continue;
            }
            return top.promise().pause;
        }
        return std::nullopt;
    }

    bool finished() const { return !m_handle && m_stack.empty(); }
    // The failure that ended the walk at a step, or none.
    const Reason& failure() const { return m_failure; }

private:
    explicit RunSteps(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}

    void destroy()
    {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
        while (!m_stack.empty()) {
            m_stack.back().destroy();
            m_stack.pop_back();
        }
    }

    // The walk before its first step, then the walks in progress, innermost last.
    std::coroutine_handle<promise_type> m_handle;
    std::vector<std::coroutine_handle<promise_type>> m_stack;
    Reason m_failure;
};
