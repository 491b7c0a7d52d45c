// The installed error handler.
#include "errors/ErrorReport.h"

#include <QDebug>

namespace ErrorReport {

namespace {
Handler& installed()
{
    // Built on the first call, so setHandler() also works while other files' static objects are
    // being initialised.
    static Handler handler;
    return handler;
}
} // namespace

Handler setHandler(Handler handler)
{
    return std::exchange(installed(), std::move(handler));
}

void show(const Reason& failure)
{
    show(HandedOnError(failure));
}

void show(const UserError& error)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    if (installed())
        installed()(error);
    else
        qWarning().noquote() << errorBoxText(error);
}

} // namespace ErrorReport
