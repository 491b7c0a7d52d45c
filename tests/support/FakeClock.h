// A clock the test sets, for the clock watch: every copy of clock() reads the
// one time the test holds.
#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

class FakeClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 18), QTime(9, 0)))
        : m_now(std::make_shared<QDateTime>(std::move(start)))
    {
    }

    QDateTime now() const { return *m_now; }
    void set(const QDateTime& moment) { *m_now = moment; }
    void advanceSeconds(qint64 seconds) { *m_now = m_now->addSecs(seconds); }

    // For ClockWatch::setClock(); stays valid when the FakeClock is gone.
    std::function<QDateTime()> clock() const
    {
        return [now = m_now] { return *now; };
    }

private:
    std::shared_ptr<QDateTime> m_now;
};
