// How a failure reaches the user: every slot of every window runs through
// guarded() or run(), which hands a UserError to the installed handler (the
// error box, the console's standard error, a test's recorder) and returns to
// the event loop. Exceptions never cross Qt's event loop; what crosses a
// room's edge otherwise is a value or an Expected with its Reason.
#pragma once

#include "errors/UserError.h"

#include <functional>
#include <utility>

namespace ErrorReport {

// Shows one error: the application's error box, or a test's recorder.
using Handler = std::function<void(const UserError& error)>;

// Installs the handler and returns the one it replaces.
Handler setHandler(Handler handler);

// Passes the error to the installed handler (without one, writes it to the
// debug output).
void show(const UserError& error);
// The same for a failure handed on as a value (UserError::withFile()).
void show(const Reason& failure);

// Runs a handler body; a UserError it throws goes to show().
template <class F> void run(F&& body)
{
    try {
        std::forward<F>(body)();
    } catch (const UserError& error) {
        show(error);
    }
}

// A slot that runs body through run(); for connect() to any signal.
template <class F> auto guarded(F body)
{
    return [body = std::move(body)]() mutable { run(body); };
}

} // namespace ErrorReport
