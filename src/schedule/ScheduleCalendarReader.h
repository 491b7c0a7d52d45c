// The calendar import in a thread of its own, so that the window that asks
// for it goes on while a large file is read; the result comes back as a
// signal in the reader's thread.
#pragma once

#include "schedule/ScheduleCalendar.h"

#include <QObject>

#include <memory>

class ScheduleCalendarReader : public QObject {
    Q_OBJECT
public:
    explicit ScheduleCalendarReader(QObject* parent = nullptr);
    // Stops every read under way and waits for its thread.
    ~ScheduleCalendarReader() override;

    // Reads path as ScheduleCalendar::readFile does. A read under way is
    // stopped first; its result never comes.
    void start(const QString& path, const QDate& from, const QDate& to);
    // The read under way ends without a result.
    void stop();
    bool busy() const { return m_job != nullptr; }

signals:
    void finished(const QString& path, const CalendarImport& imported);

private:
    struct Job;
    std::shared_ptr<Job> m_job;
};
