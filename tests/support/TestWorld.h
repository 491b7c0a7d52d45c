// The world of a run as a test holds it: tool starts that the test ends when
// it likes, waits that end when the test lets their time pass, and the time
// of day of a FakeClock. Nothing is started and nothing sleeps.
#pragma once

#include "run/RunWorld.h"
#include "support/FakeClock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <functional>

class TestWorld : public RunWorld {
public:
    // The time of day; the waits do not move it, the test does.
    FakeClock clock;

    // Every start, in order, and how to tell each one's end (in start order;
    // a test may empty an entry it has called).
    QList<QStringList> starts;
    QList<Moment> startedAt; // on the steady clock, which stands at Moment{} at first
    QList<std::function<void(const ToolEnd&)>> endings;
    // Why a start fails, or no reason: it starts. Unset, every start starts.
    std::function<Reason(const QStringList& arguments)> refuse;
    // How long each start takes on the steady clock, as on a busy machine:
    // the first start the first entry, and so on; none after the last.
    QList<std::chrono::milliseconds> startTakes;
    // When set, each start and wait is written here as it is asked for,
    // among the test's own lines: "start -f|-k|\\lab01", "pause 100".
    QStringList* journal = nullptr;

    Expected<Done> startTool(const QStringList& arguments,
                             std::function<void(const ToolEnd&)> ended) override
    {
        if (journal)
            *journal << QStringLiteral("start ") + arguments.join(u'|');
        starts << arguments;
        const std::chrono::milliseconds takes = startTakes.value(startedAt.size());
        startedAt << m_now;
        m_now += takes;
        if (refuse) {
            if (Reason reason = refuse(arguments))
                return Expected<Done>::failure(std::move(reason));
        }
        endings << std::move(ended);
        return Done{};
    }

    void waitUntil(Moment deadline, std::function<void()> then) override
    {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - m_now).count();
        if (journal)
            *journal << QStringLiteral("pause %1").arg(std::max<decltype(ms)>(ms, 0));
        m_waits.append(Wait{deadline, m_made++, std::move(then)});
    }
    Moment steadyNow() const override { return m_now; }
    QDateTime nowUtc() const override { return clock.now().toUTC(); }

    // Waits not yet over.
    int waiting() const { return int(m_waits.size()); }

    // Ends the wait that ends first (of two that end together, the one made
    // first), with the steady clock moved on to its end; false when nothing
    // waits.
    bool next()
    {
        if (m_waits.isEmpty())
            return false;
        const auto first =
            std::min_element(m_waits.begin(), m_waits.end(), [](const Wait& a, const Wait& b) {
                return a.deadline != b.deadline ? a.deadline < b.deadline : a.made < b.made;
            });
        Wait wait = std::move(*first);
        m_waits.erase(first);
        m_now = std::max(m_now, wait.deadline);
        wait.then();
        return true;
    }

    // Lets milliseconds pass on the steady clock: every wait that ends in
    // them is over, in the order of its end, also those that they make.
    void pass(qint64 milliseconds)
    {
        const Moment until = m_now + std::chrono::milliseconds(milliseconds);
        while (!m_waits.isEmpty() &&
               std::any_of(m_waits.begin(), m_waits.end(),
                           [until](const Wait& w) { return w.deadline <= until; }))
            next();
        m_now = until;
    }

    // Ends every wait, and those they make, until nothing waits.
    void drain()
    {
        while (next()) {
        }
    }

private:
    struct Wait {
        Moment deadline;
        int made;
        std::function<void()> then;
    };
    QList<Wait> m_waits;
    int m_made = 0;
    Moment m_now{};
};
