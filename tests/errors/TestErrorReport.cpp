// Tests of ErrorReport: a failing handler ends at its failing step, its error
// reaches the installed handler, and the program goes on.
#include "errors/ErrorReport.h"

#include <QTest>

#include <cerrno>

// Follows a thrown UserError from failing work to the installed handler, through run(), through a
// slot wrapped by guarded() and through show(). The handler is shared by the whole program and
// captures a test's locals by reference, so cleanup(), which Qt Test calls after each test,
// replaces it with an empty one.
class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ErrorReport::setHandler({}); }
    void runStopsAtTheFailingStep();
    void guardedSlotReportsAndReturns();
    void setHandlerReturnsTheOneReplaced();
};

void TestErrorReport::runStopsAtTheFailingStep()
{
    QStringList shown;
    ErrorReport::setHandler([&](const UserError& error) { shown << errorBoxText(error); });
    QStringList steps;
    ErrorReport::run([&] {
        steps << "before";
        throw IoError(ENOENT, "data/timer.ini");
        steps << "after";
    });
    // Reached only because run() lets no UserError out to its caller.
    ErrorReport::run([&] { steps << "next handler"; });
    QCOMPARE(steps, (QStringList{"before", "next handler"}));
    QCOMPARE(shown, QStringList{"File not found."});
}

void TestErrorReport::guardedSlotReportsAndReturns()
{
    QStringList shown;
    ErrorReport::setHandler([&](const UserError& error) { shown << errorBoxText(error); });
    QObject sender;
    int calls = 0;
    // Qt does not support exceptions leaving a slot through the signal that called it, hence the
    // wrapper.
    QObject::connect(&sender, &QObject::objectNameChanged, ErrorReport::guarded([&] {
        ++calls;
        if (calls == 1)
            throw ConvertError("x");
    }));
    sender.setObjectName("a");
    // The name must differ, as objectNameChanged is emitted only on a change; the second call
    // shows the connection outlived the failure.
    sender.setObjectName("b");
    QCOMPARE(calls, 2);
    QCOMPARE(shown, QStringList{"'x' is not a valid integer value."});
}

void TestErrorReport::setHandlerReturnsTheOneReplaced()
{
    int first = 0;
    int second = 0;
    ErrorReport::setHandler([&](const UserError&) { ++first; });
    const ErrorReport::Handler previous =
        ErrorReport::setHandler([&](const UserError&) { ++second; });
    previous(IoError(EACCES, "x"));
    ErrorReport::show(IoError(EACCES, "x"));
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "TestErrorReport.moc"
