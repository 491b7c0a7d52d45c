// The console's run host.
#include "console/ConsoleHost.h"

#include "errors/ErrorReport.h"
#include "run/ShutdownTool.h"
#include "run/TimeText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

bool ConsoleHost::startTool(const QStringList& arguments, QString* reason,
                            std::function<void(const ToolEnd&)> ended)
{
    return startShutdownTool(arguments, reason, std::move(ended));
}

// As in the window: a pause is a wait on the event loop, and a failure in
// the step after it goes to the error report.
void ConsoleHost::pause(int milliseconds, std::function<void()> then)
{
    QTimer::singleShot(milliseconds, QCoreApplication::instance(),
                       ErrorReport::guarded(std::move(then)));
}

QString ConsoleHost::dateTimeText() const
{
    return TimeText::dateTimeText(QDateTime::currentDateTime());
}
